// SPDX-License-Identifier: GPL-3.0-or-later
#include "Track.h"

#include "engine/GainStage.h"
#include "engine/GraphNodes.h"
#include "engine/Keyboard.h"
#include "engine/Playhead.h"
#include "engine/TrackList.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"

#include <cmath>

namespace
{
const juce::String drumPluginName ("Speedrum Lite");
const juce::String macroPluginName ("Surge XT");
const juce::String unnamedMacro ("M1: -");

using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using Node = juce::AudioProcessorGraph::Node;

using GraphNodes::connect;
using GraphNodes::nodeOf;

// What TRACK pluginNode holds without a plugin: an object var without an object.
juce::var noNode()
{
    return juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr));
}

float clampedPan (float pan) noexcept
{
    return std::isfinite (pan) ? juce::jlimit (-1.0f, 1.0f, pan) : 0.0f;
}
} // namespace

Track::Track (juce::ValueTree trackTree,
              juce::UndoManager& undoManager,
              Playhead& ph,
              TrackList& tl,
              SoundList& sl,
              Keyboard& kb,
              ChoreTimer& chores)
    : tree (std::move (trackTree)),
      arm (tree, ModelIds::arm, this),
      recorder (tree.getChildWithName (ModelIds::RECORDER), &undoManager, ph, clipList, chores),
      clipList (tree.getChildWithName (ModelIds::CLIP_LIST), &undoManager, ph, *this, chores),
      trackSnapList (tree.getChildWithName (ModelIds::TRACK_SNAP_LIST), &undoManager),
      playhead (ph),
      trackList (tl),
      soundList (sl),
      keyboard (kb),
      levelMeter (tree, chores),
      macroList (tree, chores),
      hangingNotes (ph),
      stateRefresh (chores, [this] { offerStoredState(); })
{
    presetName.referTo (tree, ModelIds::presetName, nullptr);
    presetCategory.referTo (tree, ModelIds::presetCategory, nullptr);
    presetBank.referTo (tree, ModelIds::presetBank, nullptr);
    pluginName.referTo (tree, ModelIds::pluginName, nullptr);
    pluginFormat.referTo (tree, ModelIds::pluginFormat, nullptr);
    pluginNode.referTo (tree, ModelIds::pluginNode, nullptr);
    mode.referTo (tree, ModelIds::mode, nullptr, AtomicWrapper<TrackMode> (TrackMode::exclusiveClips));
    gain.referTo (tree, ModelIds::gain, nullptr, AtomicWrapper<float> (0.0f));
    pan.referTo (tree, ModelIds::pan, nullptr, AtomicWrapper<float> (0.0f));
    panic.referTo (tree, ModelIds::panic, nullptr);
    tree.addListener (this);
    tree.addListener (&armFollower);

    if (arm.get())
        disarmOthers();

    graph.setPlayHead (&playhead);
    auto source = std::make_unique<TrackMidiSource>();
    midiSource = source.get();
    midiSource->reserve (maxBlockMidiBytes);
    midiInputNode = graph.addNode (std::move (source));
    audioOutputNode = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode));
    audioOutputNode->getProcessor()->enableAllBuses();

    if (pluginName.get().isNotEmpty() && pluginFormat.get().isNotEmpty() && soundList.hasPlugin (pluginName.get(), pluginFormat.get()))
        loadPlugin();

    if (getPlugin() != nullptr && getStoredState().getSize() > 0)
        applyStoredState();

    gainProcessor.setRampDurationSeconds (0.03);
    appliedGainDb = gain.get();
    gainProcessor.setGainLinear (gainFromDecibels (appliedGainDb));
    appliedPan = clampedPan (pan.get());
    panner.setPan (appliedPan);
    panRampSamplesLeft = panRampLength;

    startStateRefresh();
}

Track::~Track()
{
    stateRefresh.stop();
    tree.removeListener (&armFollower);
    tree.removeListener (this);

    if (auto* plugin = getPlugin())
        deleteEditorOf (*plugin);
}

void Track::deleteEditorOf (juce::AudioProcessor& plugin)
{
    // The editor's destructor tells the plugin, so getActiveEditor() is null afterwards.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.getActiveEditor());
}

float Track::gainFromDecibels (float decibels) noexcept
{
    return decibels > -60.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
}

juce::AudioProcessor* Track::getPlugin() const
{
    if (auto node = nodeOf (pluginNode.get()))
        return node->getProcessor();
    return nullptr;
}

juce::MemoryBlock Track::getStoredState() const
{
    if (const auto* state = tree[ModelIds::pluginState].getBinaryData())
        return *state;
    return {};
}

void Track::applyStoredState()
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return;

    // Some plugins (amsynth) read their state as a C string, past the length they are given.
    // A zero byte after the data keeps such a read inside the buffer; the length passed is the
    // state's own.
    const auto state = getStoredState();
    juce::MemoryBlock terminated (state);
    terminated.append ("", 1);
    plugin->setStateInformation (terminated.getData(), (int) state.getSize());
    pluginStateWatch.takeBaseline();
}

void Track::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    graph.setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
    graph.prepareToPlay (sampleRate, maximumBlockSize);

    // Preparing makes the ramps jump to the current targets.
    applyGainAndPanTargets();
    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 };
    gainProcessor.prepare (processSpec);
    panner.prepare (processSpec);
    panRampLength = (int) std::floor (sampleRate * 0.05) + 1;
    panRampSamplesLeft = 0;
}

void Track::reset()
{
    gainProcessor.reset();
    panner.reset();
    panRampSamplesLeft = 0;
}

void Track::applyGainAndPanTargets() noexcept
{
    // The message thread only changes the atomics; the smoothers' targets are set here, on the
    // thread that runs the ramps.
    const float decibels = gain.get();
    if (decibels != appliedGainDb)
    {
        appliedGainDb = decibels;
        gainProcessor.setGainLinear (gainFromDecibels (decibels));
    }

    const auto position = clampedPan (pan.get());
    if (position != appliedPan)
    {
        appliedPan = position;
        panner.setPan (position);
        panRampSamplesLeft = panRampLength;
    }
}

void Track::applyGainAndPan (juce::AudioBuffer<float>& buffer) noexcept
{
    applyGainStage (gainProcessor, buffer);

    // The panner acts on stereo buffers only, and only they advance its ramp. At rest in the
    // centre (both sides 1 under the balanced rule) it changes no sample.
    if (buffer.getNumChannels() != 2)
        return;

    const bool panRamping = panRampSamplesLeft > 0;
    panRampSamplesLeft = juce::jmax (0, panRampSamplesLeft - buffer.getNumSamples());

    if (panRamping || appliedPan != 0.0f)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        panner.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void Track::addRpnMessages (juce::MidiBuffer& midi) const
{
    // Pitch-bend range of one semitone on channels 2 to 16: the bytes of the framework's RPN
    // generator for (channel, parameter 0, value 1, RPN, 7-bit value), built here because the
    // generator allocates a buffer of its own.
    for (int channel = 2; channel <= 16; ++channel)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 100, 0), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 101, 0), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 6, 1), 0);
    }
}

void Track::addPanicMessages (juce::MidiBuffer& midi) const
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0); // all sound off
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0); // all notes off
    }
}

void Track::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& incoming)
{
    // The block's MIDI is built in the track's own buffer, which has room for it; the graph's
    // buffer that brought the live input has not. Only the armed track hears the live input.
    auto& midi = midiSource->getBlockMidi();
    midi.clear();
    const bool armed = arm.get();
    if (armed)
        midi.addEvents (incoming, 0, -1, 0);
    // The track emits no MIDI.
    incoming.clear();

    // The notes held so far are released before this block's live notes are noted, so that a
    // flush asked for while the track is (again) armed cannot forget a note struck in this
    // block. A disarm is released here whichever way it came: the scene player's write
    // through the mirror calls no listener, and a message-thread disarm can land after the
    // gate of a block whose notes are noted.
    if (flushRequested.exchange (false) || (armedInLastBlock && ! armed))
        hangingNotes.flush (buffer, midi, playhead.getWindowStart());
    armedInLastBlock = armed;

    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 3)
            continue;

        // A key struck again while it sounds (two sources playing it) is owed one note-off,
        // which ends it; so the record never holds more than one entry per key.
        const auto message = metadata.getMessage();
        if (message.isNoteOn())
        {
            if (! hangingNotes.isSounding (message))
                hangingNotes.noteOn (message);
        }
        else if (message.isNoteOff())
        {
            hangingNotes.noteOff (message);
        }
    }

    recorder.processBlock (buffer, midi);
    clipList.processBlock (buffer, midi);

    if (rpnRequested.exchange (false))
        addRpnMessages (midi);

    if (panicRequested.exchange (false))
        addPanicMessages (midi);

    // The graph's own MIDI argument stays empty: the plugin reads the block's MIDI from the
    // track's source node.
    graph.processBlock (buffer, incoming);
    midiSource->takeBack();
    midi.clear();

    applyGainAndPanTargets();
    applyGainAndPan (buffer);

    levelMeter.process (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void Track::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != tree)
        return;

    // The order in which the node's listeners are called is not fixed: the cached values
    // about to be used are read again.
    for (auto* value : { &presetName, &presetCategory, &presetBank, &pluginName, &pluginFormat })
        value->forceUpdateOfCachedValue();
    pluginNode.forceUpdateOfCachedValue();

    if (property == ModelIds::arm)
    {
        if (arm.refresh())
        {
            disarmOthers();
            selectSound();
        }
        else
        {
            requestFlush();
        }
        // The note layout follows through armFollower, which hears every write of arm.
    }
    else if (property == ModelIds::pluginName || property == ModelIds::pluginFormat)
    {
        loadPlugin();
        startStateRefresh();
    }
    else if (property == ModelIds::pluginState)
    {
        // The drum plugin takes a new state only as a fresh instance.
        if (pluginName.get() == drumPluginName)
            loadPlugin();

        if (getPlugin() != nullptr)
            applyStoredState();

        startStateRefresh();
    }
    else if (property == ModelIds::gain)
    {
        gain.forceUpdateOfCachedValue();
    }
    else if (property == ModelIds::pan)
    {
        pan.forceUpdateOfCachedValue();
    }
    else if (property == ModelIds::panic)
    {
        panic.forceUpdateOfCachedValue();

        if (panic.get())
        {
            requestPanic();
            panic = false;
        }
    }
}

void Track::loadPlugin()
{
    if (auto old = nodeOf (pluginNode.get()))
    {
        pluginStateWatch.watch (nullptr);
        deleteEditorOf (*old->getProcessor());

        // The node may come from another graph (a TRACK brought back by undo still names the
        // plugin of its former track): only a node of this graph is removed from it.
        if (graph.getNodeForId (old->nodeID) == old.get())
            graph.removeNode (old.get());
    }

    auto instance = soundList.createPluginInstance (pluginName.get(), pluginFormat.get());
    Node::Ptr node;

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        node = graph.addNode (std::move (instance));
    }

    if (node != nullptr)
    {
        pluginNode = juce::var (node.get());
        connect (graph, *midiInputNode, juce::AudioProcessorGraph::midiChannelIndex, *node, juce::AudioProcessorGraph::midiChannelIndex);
        connect (graph, *node, 0, *audioOutputNode, 0);
        connect (graph, *node, 1, *audioOutputNode, 1);
        rpnRequested.store (true);
    }
    else
    {
        // The old plugin is gone from the graph: the tree must not go on naming it, or the
        // project would store its state under the new plugin's name.
        pluginNode = noNode();
    }

    pluginStateWatch.watch (getPlugin());
    updateKeyboardMode();
}

void Track::updateKeyboardMode()
{
    const auto drums = getPlugin() != nullptr && pluginName.get() == drumPluginName;
    mode = AtomicWrapper<TrackMode> (drums ? TrackMode::independentClips : TrackMode::exclusiveClips);

    // The note layout follows the armed track. A track that is not armed has no say in it,
    // unless no track is armed at all, when the keyboard falls back to the note layout.
    // The tree's arm, not the mirror's: this runs for every write of arm, and the mirror may
    // hear of a write after this track does.
    if ((bool) tree[ModelIds::arm])
        keyboard.setMode (drums ? KeyboardMode::drumBlock : KeyboardMode::noteLayout);
    else if (! isAnotherTrackArmed())
        keyboard.setMode (KeyboardMode::noteLayout);
}

bool Track::isAnotherTrackArmed() const
{
    for (int i = 0; i < trackList.getNumTracks(); ++i)
        if (auto* other = trackList.getTrack (i); other != nullptr && other->getTree() != tree && other->isArmed())
            return true;
    return false;
}

void Track::ArmFollower::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (property == ModelIds::arm && changedTree == track.getTree())
        track.updateKeyboardMode();
}

void Track::disarmOthers()
{
    for (int i = 0; i < trackList.getNumTracks(); ++i)
    {
        auto* other = trackList.getTrack (i);
        if (other == nullptr || other->getTree() == tree)
            continue;

        other->setArm (false);
        other->requestFlush();
    }
}

void Track::selectSound()
{
    if (presetName.get().isNotEmpty())
        soundList.selectPreset (presetName.get(), presetCategory.get(), presetBank.get());
    else
        soundList.selectPlugin (pluginName.get(), pluginFormat.get());
}

bool Track::wantsStateRefresh() const
{
    return getPlugin() != nullptr && pluginName.get() == macroPluginName && presetName.get().isNotEmpty()
           && getStoredState().getSize() > 0;
}

void Track::startStateRefresh()
{
    stateRefreshOffers = 0;

    if (wantsStateRefresh())
        stateRefresh.start();
    else
        stateRefresh.stop();
}

void Track::offerStoredState()
{
    // The plugin may not take a state before it has finished starting; until its first macro
    // carries the preset's name, the state is offered again. A preset whose first macro has no
    // name never shows one: after a second of offers the plugin has long taken the state, and
    // offering it for ever would undo every change made to the plugin within 10 ms.
    if (wantsStateRefresh() && stateRefreshOffers < maxStateRefreshOffers)
    {
        if (auto* first = getPlugin()->getParameters()[0])
        {
            if (first->getName (100) == unnamedMacro)
            {
                ++stateRefreshOffers;
                applyStoredState();
                return;
            }
        }
    }

    stateRefresh.stop();
}

void Track::detachFromModel()
{
    stateRefresh.stop();
    tree.removeListener (&armFollower);
    tree.removeListener (this);
    macroList.detachFromModel();
}
