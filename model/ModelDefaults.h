// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

// Builders of default model trees. Each returns a new tree that no other tree holds yet;
// none takes an undo manager, so whether a new node is undoable is the caller's choice.
namespace ModelDefaults
{
juce::ValueTree createRoot();
juce::ValueTree createPlayhead();
juce::ValueTree createTimeSig();
juce::ValueTree createMetronome();
juce::ValueTree createTrackList();
juce::ValueTree createSceneList();

juce::ValueTree createSoundList();
juce::ValueTree createBankList();
juce::ValueTree createFormatList();
juce::ValueTree createFormat (const juce::String& name);
juce::ValueTree createPluginList();
juce::ValueTree createPlugin (const juce::String& name, const juce::String& format);
juce::ValueTree createBank (const juce::String& name);
juce::ValueTree createCategoryList();
juce::ValueTree createCategory (const juce::String& name);
juce::ValueTree createPresetList();
juce::ValueTree createPreset (const juce::String& name,
                              const juce::String& category,
                              const juce::String& bank,
                              const juce::String& pluginName,
                              const juce::String& pluginFormat,
                              const juce::MemoryBlock& pluginState);
juce::ValueTree createPresetFromPlugin (const juce::String& pluginName,
                                        const juce::String& pluginFormat,
                                        const juce::MemoryBlock& pluginState);

juce::ValueTree createRemote();
juce::ValueTree createPadList();
juce::ValueTree createPad();
juce::ValueTree createButtonList();
juce::ValueTree createButton();
juce::ValueTree createSlider();
juce::ValueTree createSliderZone();
juce::ValueTree createKnobList();
juce::ValueTree createKnob();

juce::ValueTree createKeyboard();
juce::ValueTree createNoteList();
juce::ValueTree createNote();

juce::ValueTree createTrack (const juce::String& pluginName, const juce::String& pluginFormat);
juce::ValueTree createTrackWithPreset (const juce::String& presetName,
                                       const juce::String& presetCategory,
                                       const juce::String& presetBank,
                                       const juce::String& pluginName,
                                       const juce::String& pluginFormat,
                                       const juce::MemoryBlock& pluginState);
juce::ValueTree createChannelFilterIn();
juce::ValueTree createChannelFilterOut();
juce::ValueTree createRecorder();
juce::ValueTree createClipList();
juce::ValueTree createMacroList();
juce::ValueTree createMacro();
juce::ValueTree createTrackSnapList();
juce::ValueTree createTrackSnap();

juce::ValueTree createClip (const juce::ValueTree& loop, const juce::ValueTree& timeSig, int quantization);
juce::ValueTree createQuantizer (int quantization);
juce::ValueTree createClipSnapList();
juce::ValueTree createClipSnap();
juce::ValueTree createMidiMessageLoop (juce::MidiMessageSequence sequence, double endTicks, double syncTicks);
juce::ValueTree createMidiMessage (juce::MidiMessage message);

juce::ValueTree createScene();

// Fixed child counts of the schema, shared by the builders and the project check.
constexpr int numPads = 61;
constexpr int numNotes = 61;
constexpr int numButtons = 14;
constexpr int numSliderZones = 6;
constexpr int numKnobs = 4;
constexpr int numMacros = 4;
constexpr int numSnapshots = 11;

// What the program makes at most: tracks (the editor and the controller add one only while
// there are fewer), clips a track records (a take starts only while it holds fewer), and the
// events a take keeps (later ones are dropped; each note-on still held at its end gets a
// closing note-off besides).
constexpr int maxTracks = 11;
constexpr int maxClipsPerTrack = 4;
constexpr int maxTakeEvents = 16384;
} // namespace ModelDefaults
