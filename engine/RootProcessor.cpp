// SPDX-License-Identifier: GPL-3.0-or-later
#include "RootProcessor.h"

#include "engine/Track.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
const juce::String controllerPortName ("Trelin");
} // namespace

RootProcessor::RootProcessor (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& dm, SoundList& soundList)
    : tree (root),
      keyboard (tree.getChildWithName (ModelIds::KEYBOARD)),
      playhead (tree.getChildWithName (ModelIds::PLAYHEAD), &trackList, &sceneList),
      metronome (tree.getChildWithName (ModelIds::METRONOME), playhead, dm),
      trackList (tree.getChildWithName (ModelIds::TRACK_LIST), undoManager, playhead, sceneList, soundList, keyboard, chores),
      sceneList (tree.getChildWithName (ModelIds::SCENE_LIST), undoManager, playhead, trackList, chores),
      deviceManager (dm),
      midiPorts (MidiPorts::forDeviceManager (dm))
{
    menu.referTo (tree, ModelIds::menu, nullptr);
    menuFromRemote.referTo (tree, ModelIds::menuFromRemote, nullptr);
    tree.addListener (this);

    deviceManager.addAudioCallback (&player);
    player.setProcessor (this);

    // The first poll treats every listed device as new.
    startTimer (pollIntervalMs);
}

RootProcessor::~RootProcessor()
{
    stopTimer();

    for (const auto& input : knownMidiInputs)
        midiPorts->removeInputCallback (input.identifier, &player);

    midiPorts->setDefaultOutput ({});
    deviceManager.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    tree.removeListener (this);
}

void RootProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    playhead.prepareToPlay (sampleRate, maximumBlockSize);
    trackList.prepareToPlay (sampleRate, maximumBlockSize);
    // Blocks may come from now on, however late: the message thread keeps out of their way.
    playhead.setDeviceRunning (true);
}

void RootProcessor::releaseResources()
{
    // No block comes until the next prepare: the message thread does the audio side's work.
    playhead.setDeviceRunning (false);
}

void RootProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Each stage reads the playhead window that the playhead set at the end of the previous
    // block, sized first to this block's own length.
    playhead.beginBlock (buffer.getNumSamples());
    metronome.processBlock (buffer, midi);
    sceneList.processBlock (buffer, midi);
    // Replaces the incoming MIDI by the tracks' own, empty, MIDI output: incoming notes are
    // never echoed to the output.
    trackList.processBlock (buffer, midi);
    playhead.processBlock (buffer, midi);

    // Without a default output the messages are dropped.
    auto& sender = midiPorts->getSender();
    if (sender.hasSink())
        sender.sendFromAudioThread (midi);
}

bool RootProcessor::contains (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier)
{
    return std::any_of (devices.begin(), devices.end(), [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
}

void RootProcessor::timerCallback()
{
    for (const auto& input : midiPorts->getAvailableInputs())
    {
        if (contains (knownMidiInputs, input.identifier))
            continue;

        if (input.name == controllerPortName)
        {
            midiPorts->setInputEnabled (input.identifier, true);
            midiPorts->addInputCallback (input.identifier, &player);
        }
        else if (midiPorts->isInputEnabled (input.identifier))
        {
            midiPorts->addInputCallback (input.identifier, &player);
        }
    }

    knownMidiInputs = midiPorts->getAvailableInputs();

    for (const auto& output : midiPorts->getAvailableOutputs())
        if (! contains (knownMidiOutputs, output.identifier) && output.name == controllerPortName)
            midiPorts->setDefaultOutput (output.identifier);

    knownMidiOutputs = midiPorts->getAvailableOutputs();
}

void RootProcessor::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != tree)
        return;

    // Page policy lives in the engine because the engine is the one part that exists for the
    // whole project, with or without a window on screen: the controller's page must become the
    // window's page, and the sound page must open on the armed track's sound, even while no
    // editor is built, and only the engine can reach the tracks to ask for the selection.
    if (property == ModelIds::menu)
    {
        menu.forceUpdateOfCachedValue();
        if (const auto* shown = findPage (menu.get()); shown != nullptr && shown->selectsArmedTrackSound)
            if (auto* armed = trackList.getArmedTrack())
                armed->selectSound();
    }
    else if (property == ModelIds::menuFromRemote)
    {
        menuFromRemote.forceUpdateOfCachedValue();
        menu = menuFromRemote.get();
    }
}
