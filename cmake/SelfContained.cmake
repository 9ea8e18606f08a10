# SPDX-License-Identifier: GPL-3.0-or-later
# trelin_self_contained: checks that every header and source file of the system's folders
# compiles on its own, as a build without TRELIN_QUICK_BUILD compiles them (the quick builds
# compile each folder as one translation unit, where an earlier file can bring in what a
# later one forgot). Built by the test command, not by default.
#
# Each file is one clang syntax-only run (gcc has no cheap way to load the framework's headers
# once: its precompiled headers take seconds to load). The framework's headers come from one
# precompiled header, so the check sees every project include a file leaves out; a file that
# leaves out a framework module which no include of it brings in is not seen.

find_program(TRELIN_CLANGXX NAMES clang++ clang++-14)
# The depfiles name their outputs relative to the build folder, as Ninja does: no cmake run
# per file to rewrite them (a third of the check's time).
cmake_policy(SET CMP0116 OLD)

set(check_dir ${CMAKE_BINARY_DIR}/self-contained)
file(GLOB_RECURSE checked_files CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
    ${CMAKE_SOURCE_DIR}/model/*.h ${CMAKE_SOURCE_DIR}/model/*.cpp
    ${CMAKE_SOURCE_DIR}/engine/*.h ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/surface/*.h ${CMAKE_SOURCE_DIR}/surface/*.cpp
    ${CMAKE_SOURCE_DIR}/editor/*.h ${CMAKE_SOURCE_DIR}/editor/*.cpp)
# The file that asks for the framework's X declarations compiles as a unit of its own in every
# build already, and the precompiled framework above, made without them, cannot serve it.
list(REMOVE_ITEM checked_files app/WindowSystemChoresX11.cpp)

if(NOT TRELIN_CLANGXX)
    add_custom_target(trelin_self_contained
        COMMAND ${CMAKE_COMMAND} -E echo "The self-contained check needs clang++ (Debian package clang)"
        COMMAND ${CMAKE_COMMAND} -E false)
    return()
endif()

# The definitions and include folders of the application's code, as its build sees them.
set(usage_target trelin_app)
set(flags
    -std=c++17 -w
    "-D$<JOIN:$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${usage_target},COMPILE_DEFINITIONS>>,$<SEMICOLON>-D>"
    "-I$<JOIN:$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${usage_target},INCLUDE_DIRECTORIES>>,$<SEMICOLON>-I>")
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
separate_arguments(config_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
foreach(flag IN LISTS config_flags)
    if(flag MATCHES "^-[DU]")
        list(APPEND flags ${flag})
    endif()
endforeach()

# Templates are instantiated once in the precompiled header, not again in every file's run.
set(pch_header ${check_dir}/framework.h)
set(pch ${check_dir}/framework.h.pch)
set(framework_modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_dsp)
set(pch_text "")
foreach(module IN LISTS framework_modules)
    string(APPEND pch_text "#include <${module}/${module}.h>\n")
endforeach()
file(CONFIGURE OUTPUT ${pch_header} CONTENT "${pch_text}")
add_custom_command(OUTPUT ${pch}
    COMMAND ${TRELIN_CLANGXX} ${flags} -fpch-instantiate-templates -x c++-header ${pch_header}
            -o ${pch} -MD -MF ${pch}.d -MT self-contained/framework.h.pch
    DEPENDS ${pch_header}
    DEPFILE ${pch}.d
    COMMENT "Precompiling the framework's headers for the self-contained check"
    COMMAND_EXPAND_LISTS VERBATIM)

set(stamps "")
foreach(file IN LISTS checked_files)
    string(MAKE_C_IDENTIFIER "${file}" name)
    set(stamp ${check_dir}/${name}.ok)
    if(file MATCHES "\\.h$")
        set(source ${check_dir}/${name}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${file}\"\n")
    else()
        set(source ${CMAKE_SOURCE_DIR}/${file})
    endif()
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${TRELIN_CLANGXX} ${flags} -include-pch ${pch} -fsyntax-only ${source}
                -MD -MF ${stamp}.d -MT self-contained/${name}.ok
        COMMAND touch ${stamp}
        DEPENDS ${source} ${pch}
        DEPFILE ${stamp}.d
        COMMENT "Compiles on its own: ${file}"
        COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND stamps ${stamp})
endforeach()

# The generated BinaryData.h must exist before any file that includes it is checked.
add_custom_target(trelin_self_contained DEPENDS ${stamps})
add_dependencies(trelin_self_contained trelin_resources)
