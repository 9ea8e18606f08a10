# SPDX-License-Identifier: GPL-3.0-or-later
# The JUCE modules, compiled once into one static library that the application, the
# tests, the benchmarks and the tools all link.

add_library(trelin_juce STATIC)

target_link_libraries(trelin_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::TRELIN_SYSTEM_LIBS)

target_compile_definitions(trelin_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_APPLICATION_NAME_STRING="Trelin"
        JUCE_APPLICATION_VERSION_STRING="1.0.1"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_LV2=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_AU=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1)

# Hand the modules' include paths and definitions on to every consumer, so that
# every translation unit sees the same JUCE configuration.
target_include_directories(trelin_juce INTERFACE
    $<TARGET_PROPERTY:trelin_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(trelin_juce INTERFACE
    $<TARGET_PROPERTY:trelin_juce,COMPILE_DEFINITIONS>)

# The VST host compiles against the corrected forwarding headers of the free VST2 ABI.
target_include_directories(trelin_juce BEFORE PRIVATE ${TRELIN_VST2_INCLUDE_DIR})
