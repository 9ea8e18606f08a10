// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelDefaults.h"

#include "ColourConverter.h"
#include "ModelIds.h"

namespace ModelDefaults
{
namespace
{
// Transparent black, stored as "0".
const juce::var defaultColour { juce::VariantConverter<juce::Colour>::toVar (juce::Colour()) };

juce::ValueTree listOf (const juce::Identifier& type, int count, juce::ValueTree (*makeChild)())
{
    juce::ValueTree list (type);
    for (int i = 0; i < count; ++i)
        list.appendChild (makeChild(), nullptr);
    return list;
}
} // namespace

// Builds a complete default project tree. Each property is set without an undo manager, so
// building defaults records nothing undoable. Children are appended in a fixed order: playhead,
// metronome, track list, scene list, sound list, remote, keyboard.
juce::ValueTree createRoot()
{
    juce::ValueTree root (ModelIds::ROOT);
    // Menu 0 is the starting page, and it is set the same whether the page change came from the
    // editor or the controller.
    root.setProperty (ModelIds::menu, 0, nullptr);
    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
    root.setProperty (ModelIds::remoteConnected, false, nullptr);
    root.appendChild (createPlayhead(), nullptr);
    root.appendChild (createMetronome(), nullptr);
    root.appendChild (createTrackList(), nullptr);
    root.appendChild (createSceneList(), nullptr);
    root.appendChild (createSoundList(), nullptr);
    root.appendChild (createRemote(), nullptr);
    root.appendChild (createKeyboard(), nullptr);
    return root;
}

// The tempo is stored as an int. The tick positions and sample rate are written as 0.0 so their
// vars are doubles from the start.
juce::ValueTree createPlayhead()
{
    juce::ValueTree t (ModelIds::PLAYHEAD);
    t.setProperty (ModelIds::bpm, 120, nullptr);
    t.setProperty (ModelIds::play, false, nullptr);
    t.setProperty (ModelIds::record, false, nullptr);
    t.setProperty (ModelIds::waitForFirstNoteOn, false, nullptr);
    t.setProperty (ModelIds::recordEnable, false, nullptr);
    t.setProperty (ModelIds::ticks, 0.0, nullptr);
    t.setProperty (ModelIds::ticksFreerun, 0.0, nullptr);
    t.setProperty (ModelIds::sampleRate, 0.0, nullptr);
    // The playhead's TIME_SIG child is the one clips later copy from when createClip is handed it.
    t.appendChild (createTimeSig(), nullptr);
    return t;
}

// Writes all seven properties the TimeSig view binds to, so none of its cached values falls back
// to a default. A TimeSig assignment of equal values then writes nothing. The default is 4/4, with
// each tuplet field 2.
juce::ValueTree createTimeSig()
{
    juce::ValueTree t (ModelIds::TIME_SIG);
    t.setProperty (ModelIds::numerator, 4, nullptr);
    t.setProperty (ModelIds::denominator, 4, nullptr);
    t.setProperty (ModelIds::halfNoteTup, 2, nullptr);
    t.setProperty (ModelIds::quarterNoteTup, 2, nullptr);
    t.setProperty (ModelIds::eighthNoteTup, 2, nullptr);
    t.setProperty (ModelIds::sixteenthNoteTup, 2, nullptr);
    t.setProperty (ModelIds::thirtySecondNoteTup, 2, nullptr);
    return t;
}

juce::ValueTree createMetronome()
{
    juce::ValueTree t (ModelIds::METRONOME);
    t.setProperty (ModelIds::play, false, nullptr);
    return t;
}

// Tracks are added later as children through createTrack. The list carries the project-wide
// quantization, panic flag and gain.
juce::ValueTree createTrackList()
{
    juce::ValueTree t (ModelIds::TRACK_LIST);
    t.setProperty (ModelIds::quantization, 10, nullptr);
    t.setProperty (ModelIds::panic, false, nullptr);
    t.setProperty (ModelIds::gain, 0.0, nullptr);
    return t;
}

// An empty SCENE_LIST; scenes are built one at a time by createScene.
juce::ValueTree createSceneList() { return juce::ValueTree (ModelIds::SCENE_LIST); }

// Builds the sound browser's root: a bank list, then a format list.
juce::ValueTree createSoundList()
{
    juce::ValueTree t (ModelIds::SOUND_LIST);
    t.appendChild (createBankList(), nullptr);
    t.appendChild (createFormatList(), nullptr);
    return t;
}

juce::ValueTree createBankList() { return juce::ValueTree (ModelIds::BANK_LIST); }

// Two FORMAT children named VST and VST3, each with its own empty PLUGIN_LIST.
juce::ValueTree createFormatList()
{
    juce::ValueTree t (ModelIds::FORMAT_LIST);
    t.appendChild (createFormat ("VST"), nullptr);
    t.appendChild (createFormat ("VST3"), nullptr);
    return t;
}

juce::ValueTree createFormat (const juce::String& name)
{
    juce::ValueTree t (ModelIds::FORMAT);
    t.setProperty (ModelIds::name, name, nullptr);
    t.setProperty (ModelIds::select, false, nullptr);
    t.appendChild (createPluginList(), nullptr);
    return t;
}

juce::ValueTree createPluginList() { return juce::ValueTree (ModelIds::PLUGIN_LIST); }

// Returns a detached node; the caller appends it, presumably to a format's plugin list.
juce::ValueTree createPlugin (const juce::String& name, const juce::String& format)
{
    juce::ValueTree t (ModelIds::PLUGIN);
    t.setProperty (ModelIds::name, name, nullptr);
    t.setProperty (ModelIds::format, format, nullptr);
    t.setProperty (ModelIds::select, false, nullptr);
    return t;
}

// Each bank owns a CATEGORY_LIST, each category a PRESET_LIST, giving bank, category, then preset.
juce::ValueTree createBank (const juce::String& name)
{
    juce::ValueTree t (ModelIds::BANK);
    t.setProperty (ModelIds::name, name, nullptr);
    t.setProperty (ModelIds::select, false, nullptr);
    t.appendChild (createCategoryList(), nullptr);
    return t;
}

juce::ValueTree createCategoryList() { return juce::ValueTree (ModelIds::CATEGORY_LIST); }

juce::ValueTree createCategory (const juce::String& name)
{
    juce::ValueTree t (ModelIds::CATEGORY);
    t.setProperty (ModelIds::name, name, nullptr);
    t.setProperty (ModelIds::select, false, nullptr);
    t.appendChild (createPresetList(), nullptr);
    return t;
}

juce::ValueTree createPresetList() { return juce::ValueTree (ModelIds::PRESET_LIST); }

// The plugin state is stored as a binary MemoryBlock var. Selection starts off, as with every
// browsable item built here.
juce::ValueTree createPreset (const juce::String& name,
                              const juce::String& category,
                              const juce::String& bank,
                              const juce::String& pluginName,
                              const juce::String& pluginFormat,
                              const juce::MemoryBlock& pluginState)
{
    juce::ValueTree t (ModelIds::PRESET);
    t.setProperty (ModelIds::name, name, nullptr);
    t.setProperty (ModelIds::category, category, nullptr);
    t.setProperty (ModelIds::bank, bank, nullptr);
    t.setProperty (ModelIds::pluginName, pluginName, nullptr);
    t.setProperty (ModelIds::pluginFormat, pluginFormat, nullptr);
    t.setProperty (ModelIds::pluginState, juce::var (pluginState), nullptr);
    t.setProperty (ModelIds::select, false, nullptr);
    return t;
}

// Sets an empty name but no category or bank, so those two properties are absent on this node
// rather than empty.
juce::ValueTree createPresetFromPlugin (const juce::String& pluginName,
                                        const juce::String& pluginFormat,
                                        const juce::MemoryBlock& pluginState)
{
    juce::ValueTree t (ModelIds::PRESET);
    t.setProperty (ModelIds::name, juce::String(), nullptr);
    t.setProperty (ModelIds::pluginName, pluginName, nullptr);
    t.setProperty (ModelIds::pluginFormat, pluginFormat, nullptr);
    t.setProperty (ModelIds::pluginState, juce::var (pluginState), nullptr);
    t.setProperty (ModelIds::select, false, nullptr);
    return t;
}

// The controller's four parts in child order: pads, buttons, slider, knobs.
juce::ValueTree createRemote()
{
    juce::ValueTree t (ModelIds::REMOTE);
    t.appendChild (createPadList(), nullptr);
    t.appendChild (createButtonList(), nullptr);
    t.appendChild (createSlider(), nullptr);
    t.appendChild (createKnobList(), nullptr);
    return t;
}

// Pads, buttons, slider zones and knobs all start transparent black (stored as "0") and released
// or at 0, so the controller shows nothing until a page colours them.
juce::ValueTree createPadList() { return listOf (ModelIds::PAD_LIST, numPads, createPad); }

juce::ValueTree createPad()
{
    juce::ValueTree t (ModelIds::PAD);
    t.setProperty (ModelIds::colour, defaultColour, nullptr);
    t.setProperty (ModelIds::down, false, nullptr);
    return t;
}

juce::ValueTree createButtonList() { return listOf (ModelIds::BUTTON_LIST, numButtons, createButton); }

juce::ValueTree createButton()
{
    juce::ValueTree t (ModelIds::BUTTON);
    t.setProperty (ModelIds::colour, defaultColour, nullptr);
    t.setProperty (ModelIds::down, false, nullptr);
    return t;
}

// The SLIDER node is itself the list of zones, with position as its own property. RemoteSlider
// picks out only the SLIDER_ZONE children.
juce::ValueTree createSlider()
{
    auto t = listOf (ModelIds::SLIDER, numSliderZones, createSliderZone);
    t.setProperty (ModelIds::position, 0, nullptr);
    return t;
}

juce::ValueTree createSliderZone()
{
    juce::ValueTree t (ModelIds::SLIDER_ZONE);
    t.setProperty (ModelIds::colour, defaultColour, nullptr);
    return t;
}

juce::ValueTree createKnobList() { return listOf (ModelIds::KNOB_LIST, numKnobs, createKnob); }

juce::ValueTree createKnob()
{
    juce::ValueTree t (ModelIds::KNOB);
    t.setProperty (ModelIds::colour, defaultColour, nullptr);
    t.setProperty (ModelIds::value, 0, nullptr);
    return t;
}

// Root 0 indexes noteNames and rootColours, so the key starts at C, shown red. Scale 0 is "Major",
// in family 0 (0 / 7), also red.
juce::ValueTree createKeyboard()
{
    juce::ValueTree t (ModelIds::KEYBOARD);
    t.setProperty (ModelIds::root, 0, nullptr);
    t.setProperty (ModelIds::scale, 0, nullptr);
    t.setProperty (ModelIds::octave, 2, nullptr);
    t.setProperty (ModelIds::transpose, 0, nullptr);
    t.setProperty (ModelIds::luminosity, 20, nullptr);
    t.setProperty (ModelIds::arpMode, 1, nullptr);
    t.setProperty (ModelIds::mode, 0, nullptr);
    t.appendChild (createNoteList(), nullptr);
    return t;
}

// Every NOTE starts at note number 0 with transparent black until the keyboard fills it in.
juce::ValueTree createNoteList() { return listOf (ModelIds::NOTE_LIST, numNotes, createNote); }

juce::ValueTree createNote()
{
    juce::ValueTree t (ModelIds::NOTE);
    t.setProperty (ModelIds::noteNumber, 0, nullptr);
    t.setProperty (ModelIds::colour, defaultColour, nullptr);
    return t;
}

// A new track starts armed, with empty preset fields and an empty plugin state. Its children are:
// input and output channel filters, recorder, clip list, macros, snapshots.
juce::ValueTree createTrack (const juce::String& pluginName, const juce::String& pluginFormat)
{
    juce::ValueTree t (ModelIds::TRACK);
    t.setProperty (ModelIds::arm, true, nullptr);
    t.setProperty (ModelIds::presetName, juce::String(), nullptr);
    t.setProperty (ModelIds::presetCategory, juce::String(), nullptr);
    t.setProperty (ModelIds::presetBank, juce::String(), nullptr);
    t.setProperty (ModelIds::pluginName, pluginName, nullptr);
    t.setProperty (ModelIds::pluginFormat, pluginFormat, nullptr);
    t.setProperty (ModelIds::pluginState, juce::var (juce::MemoryBlock()), nullptr);
    // An object var that holds no object yet: the track's processor puts its plugin node here.
    t.setProperty (ModelIds::pluginNode, juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr)), nullptr);
    t.setProperty (ModelIds::mode, 0, nullptr);
    t.setProperty (ModelIds::gain, 0.0, nullptr);
    t.setProperty (ModelIds::pan, 0.0, nullptr);
    // These are kept in the tree only at a slow rate; views that animate levels read LiveLevels
    // instead.
    t.setProperty (ModelIds::levelL, 0.0, nullptr);
    t.setProperty (ModelIds::levelR, 0.0, nullptr);
    t.setProperty (ModelIds::panic, false, nullptr);
    t.appendChild (createChannelFilterIn(), nullptr);
    t.appendChild (createChannelFilterOut(), nullptr);
    t.appendChild (createRecorder(), nullptr);
    t.appendChild (createClipList(), nullptr);
    t.appendChild (createMacroList(), nullptr);
    t.appendChild (createTrackSnapList(), nullptr);
    return t;
}

// Builds a plain track for the plugin, then overwrites the three preset fields and the plugin
// state. The name and format arrive through createTrack.
juce::ValueTree createTrackWithPreset (const juce::String& presetName,
                                       const juce::String& presetCategory,
                                       const juce::String& presetBank,
                                       const juce::String& pluginName,
                                       const juce::String& pluginFormat,
                                       const juce::MemoryBlock& pluginState)
{
    auto t = createTrack (pluginName, pluginFormat);
    t.setProperty (ModelIds::presetName, presetName, nullptr);
    t.setProperty (ModelIds::presetCategory, presetCategory, nullptr);
    t.setProperty (ModelIds::presetBank, presetBank, nullptr);
    t.setProperty (ModelIds::pluginState, juce::var (pluginState), nullptr);
    return t;
}

// Channel 0 on both the input and output filters.
juce::ValueTree createChannelFilterIn()
{
    juce::ValueTree t (ModelIds::CHANNEL_FILTER_IN);
    t.setProperty (ModelIds::channelNumber, 0, nullptr);
    return t;
}

juce::ValueTree createChannelFilterOut()
{
    juce::ValueTree t (ModelIds::CHANNEL_FILTER_OUT);
    t.setProperty (ModelIds::channelNumber, 0, nullptr);
    return t;
}

// A recorder starts idle. Start mode 0 and stop mode 1 differ, while all three quantizations start
// at 4. The length one uses the identifier lenghtQuantization as it stands.
juce::ValueTree createRecorder()
{
    juce::ValueTree t (ModelIds::RECORDER);
    t.setProperty (ModelIds::record, false, nullptr);
    t.setProperty (ModelIds::waitForFirstNoteOn, false, nullptr);
    t.setProperty (ModelIds::startMode, 0, nullptr);
    t.setProperty (ModelIds::stopMode, 1, nullptr);
    t.setProperty (ModelIds::startQuantization, 4, nullptr);
    t.setProperty (ModelIds::stopQuantization, 4, nullptr);
    t.setProperty (ModelIds::lenghtQuantization, 4, nullptr);
    return t;
}

juce::ValueTree createClipList() { return juce::ValueTree (ModelIds::CLIP_LIST); }

// Each track gets numMacros macros, each at value 0.
juce::ValueTree createMacroList() { return listOf (ModelIds::MACRO_LIST, numMacros, createMacro); }

juce::ValueTree createMacro()
{
    juce::ValueTree t (ModelIds::MACRO);
    t.setProperty (ModelIds::value, 0, nullptr);
    return t;
}

// Track snapshots and each clip's snapshots both use numSnapshots, so index i refers to the same
// snapshot in both lists.
juce::ValueTree createTrackSnapList() { return listOf (ModelIds::TRACK_SNAP_LIST, numSnapshots, createTrackSnap); }

juce::ValueTree createTrackSnap()
{
    juce::ValueTree t (ModelIds::TRACK_SNAP);
    t.setProperty (ModelIds::arm, false, nullptr);
    return t;
}

// The loop and time signature are deep copies, so later edits to the nodes passed in, such as the
// playhead's TIME_SIG, never reach the clip. Children are: loop, time signature, quantizer,
// snapshots.
juce::ValueTree createClip (const juce::ValueTree& loop, const juce::ValueTree& timeSig, int quantization)
{
    juce::ValueTree t (ModelIds::CLIP);
    t.appendChild (loop.createCopy(), nullptr);
    t.appendChild (timeSig.createCopy(), nullptr);
    t.setProperty (ModelIds::launchFromRemote, false, nullptr);
    t.setProperty (ModelIds::launch, false, nullptr);
    t.setProperty (ModelIds::launchQuantization, 0, nullptr);
    t.setProperty (ModelIds::play, false, nullptr);
    t.setProperty (ModelIds::startTicks, 0.0, nullptr);
    t.setProperty (ModelIds::syncTicks, 0.0, nullptr);
    t.appendChild (createQuantizer (quantization), nullptr);
    t.appendChild (createClipSnapList(), nullptr);
    return t;
}

// The quantization comes from the caller. Note starts and expression are adjusted by default but
// note ends are not, and the amount starts at 100.
juce::ValueTree createQuantizer (int quantization)
{
    juce::ValueTree t (ModelIds::QUANTIZER);
    t.setProperty (ModelIds::quantization, quantization, nullptr);
    t.setProperty (ModelIds::adjustNoteStart, true, nullptr);
    t.setProperty (ModelIds::adjustNoteEnd, false, nullptr);
    t.setProperty (ModelIds::adjustNoteExpression, true, nullptr);
    t.setProperty (ModelIds::amount, 100, nullptr);
    return t;
}

juce::ValueTree createClipSnapList() { return listOf (ModelIds::CLIP_SNAP_LIST, numSnapshots, createClipSnap); }

juce::ValueTree createClipSnap()
{
    juce::ValueTree t (ModelIds::CLIP_SNAP);
    t.setProperty (ModelIds::launch, false, nullptr);
    return t;
}

// Each event of the sequence becomes a MIDI_MESSAGE child, in sequence order, inside a loop that
// starts at tick 0 and ends at endTicks.
juce::ValueTree createMidiMessageLoop (juce::MidiMessageSequence sequence, double endTicks, double syncTicks)
{
    juce::ValueTree t (ModelIds::MIDI_MESSAGE_LOOP);
    t.setProperty (ModelIds::startTicks, 0.0, nullptr);
    t.setProperty (ModelIds::endTicks, endTicks, nullptr);
    t.setProperty (ModelIds::syncTicks, syncTicks, nullptr);
    for (auto* event : sequence)
        t.appendChild (createMidiMessage (event->message), nullptr);
    return t;
}

// Stores at most the first three raw bytes, each as an int from 0 to 255. A one-byte message gets
// only byte1, leaving byte2 and byte3 absent. The timestamp is stored as a double.
juce::ValueTree createMidiMessage (juce::MidiMessage message)
{
    juce::ValueTree t (ModelIds::MIDI_MESSAGE);
    const auto size = message.getRawDataSize();
    const auto* data = message.getRawData();
    if (size >= 1)
        t.setProperty (ModelIds::byte1, (int) data[0], nullptr);
    if (size >= 2)
        t.setProperty (ModelIds::byte2, (int) data[1], nullptr);
    if (size >= 3)
        t.setProperty (ModelIds::byte3, (int) data[2], nullptr);
    t.setProperty (ModelIds::timestamp, message.getTimeStamp(), nullptr);
    return t;
}

// A scene starts stopped, with no launch pending and follow settings at zero. Snap starts on,
// unlike the track and clip snapshots, whose flags start off.
juce::ValueTree createScene()
{
    juce::ValueTree t (ModelIds::SCENE);
    t.setProperty (ModelIds::launchFromRemote, false, nullptr);
    t.setProperty (ModelIds::launch, false, nullptr);
    t.setProperty (ModelIds::launchQuantization, 0, nullptr);
    t.setProperty (ModelIds::followTarget, 0, nullptr);
    t.setProperty (ModelIds::followRepeat, 0, nullptr);
    t.setProperty (ModelIds::followTicks, 0.0, nullptr);
    t.setProperty (ModelIds::play, false, nullptr);
    t.setProperty (ModelIds::startTicks, 0.0, nullptr);
    t.setProperty (ModelIds::snap, true, nullptr);
    return t;
}
} // namespace ModelDefaults
