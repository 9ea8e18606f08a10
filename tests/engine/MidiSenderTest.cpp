// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MidiPorts.h"
#include "engine/MidiSender.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Records whole messages and notices two deliveries at once.
struct RecordingSink : MidiSender::Sink
{
    void sendMessageNow (const juce::MidiMessage& message) override
    {
        if (inside.exchange (true))
            overlapped = true;
        {
            std::lock_guard<std::mutex> l (lock);
            messages.push_back (message);
        }
        inside = false;
    }

    std::vector<juce::MidiMessage> taken()
    {
        std::lock_guard<std::mutex> l (lock);
        return messages;
    }

    std::mutex lock;
    std::vector<juce::MidiMessage> messages;
    std::atomic<bool> inside { false };
    std::atomic<bool> overlapped { false };
};

// A system-exclusive message whose body encodes its number and a pattern that any mixing with
// other bytes would break.
juce::MidiMessage numberedSysex (int number)
{
    std::vector<juce::uint8> body;
    body.push_back ((juce::uint8) (number & 0x7f));
    body.push_back ((juce::uint8) ((number >> 7) & 0x7f));
    const int length = 16 + (number * 37) % 1500;
    for (int i = 0; i < length; ++i)
        body.push_back ((juce::uint8) ((number + i) & 0x7f));
    return juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
}

int sysexNumber (const juce::MidiMessage& m)
{
    const auto* data = m.getSysExData();
    const int size = m.getSysExDataSize();
    if (size < 2)
        return -1;
    const int number = data[0] | (data[1] << 7);
    if (size != 2 + 16 + (number * 37) % 1500)
        return -1;
    for (int i = 2; i < size; ++i)
        if (data[i] != (juce::uint8) ((number + i - 2) & 0x7f))
            return -1;
    return number;
}
} // namespace

// The audio thread sends clock and short numbered messages while the message thread sends
// system-exclusive messages: each arrives whole, one at a time, in its thread's order.
TEST (MidiSender, MessagesFromBothThreadsArriveWholeAndInOrder)
{
    RecordingSink sink;
    MidiSender sender;
    sender.setSink (&sink);

    constexpr int audioBlocks = 16000; // numbered within a song position's 14 bits
    constexpr int sysexCount = 400;

    std::thread audio ([&]
                       {
                           juce::MidiBuffer block;
                           block.ensureSize (64);
                           for (int i = 0; i < audioBlocks; ++i)
                           {
                               block.clear();
                               block.addEvent (juce::MidiMessage::midiClock(), 0);
                               // A song position pointer carries the block number in 14 bits.
                               block.addEvent (juce::MidiMessage::songPositionPointer (i), 1);
                               sender.sendFromAudioThread (block);
                               std::this_thread::yield();
                           }
                       });

    int sysexAccepted = 0;
    for (int i = 0; i < sysexCount; ++i)
        sysexAccepted += sender.sendFromMessageThread (numberedSysex (i)) ? 1 : 0;
    audio.join();

    ASSERT_TRUE (sender.waitUntilDelivered (20000));
    EXPECT_FALSE (sink.overlapped.load());

    int expectedSysex = 0;
    int lastBlock = -1;
    int clocks = 0, positions = 0;
    for (const auto& m : sink.taken())
    {
        if (m.isSysEx())
        {
            const int number = sysexNumber (m);
            ASSERT_EQ (number, expectedSysex) << "a system-exclusive message arrived broken or out of order";
            ++expectedSysex;
        }
        else if (m.isMidiClock())
        {
            ++clocks;
        }
        else if (m.isSongPositionPointer())
        {
            const int block = m.getSongPositionPointerMidiBeat();
            // Dropped messages leave gaps but never reorder.
            EXPECT_GT (block, lastBlock);
            lastBlock = block;
            ++positions;
        }
        else
        {
            FAIL() << "unexpected message " << m.getDescription();
        }
    }

    EXPECT_EQ (expectedSysex, sysexAccepted);
    EXPECT_EQ (sysexAccepted, sysexCount);
    // The audio thread here sends far faster than a device calls it and may find its queue
    // full: what it could not queue is counted, never half-sent.
    EXPECT_EQ ((std::uint64_t) (2 * audioBlocks - clocks - positions), sender.getNumDropped());
}

TEST (MidiSender, WithoutASinkMessagesAreDroppedAndASwapTakesEffectAtOnce)
{
    RecordingSink first, second;
    MidiSender sender;
    EXPECT_FALSE (sender.hasSink());

    EXPECT_TRUE (sender.sendFromMessageThread (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    ASSERT_TRUE (sender.waitUntilDelivered());

    sender.setSink (&first);
    EXPECT_TRUE (sender.hasSink());
    sender.sendFromAudioThread (juce::MidiMessage::midiStart());
    ASSERT_TRUE (sender.waitUntilDelivered());

    sender.setSink (&second);
    sender.sendFromMessageThread (juce::MidiMessage::midiStop());
    ASSERT_TRUE (sender.waitUntilDelivered());
    sender.setSink (nullptr);

    ASSERT_EQ (first.taken().size(), 1u);
    EXPECT_TRUE (first.taken()[0].isMidiStart());
    ASSERT_EQ (second.taken().size(), 1u);
    EXPECT_TRUE (second.taken()[0].isMidiStop());
}

TEST (MidiSender, AMessageLargerThanItsQueueIsDroppedNotSplit)
{
    RecordingSink sink;
    MidiSender sender;
    sender.setSink (&sink);

    std::vector<juce::uint8> body ((size_t) MidiSender::messageQueueBytes, 0x11);
    EXPECT_FALSE (sender.sendFromMessageThread (juce::MidiMessage::createSysExMessage (body.data(), (int) body.size())));
    EXPECT_EQ (sender.getNumDropped(), 1u);

    std::vector<juce::uint8> large ((size_t) MidiSender::audioQueueBytes, 0x22);
    sender.sendFromAudioThread (juce::MidiMessage::createSysExMessage (large.data(), (int) large.size()));
    EXPECT_EQ (sender.getNumDropped(), 2u);

    ASSERT_TRUE (sender.waitUntilDelivered());
    EXPECT_TRUE (sink.taken().empty());
}

TEST (MidiPorts, ADeviceManagerHasOneSharedLayerUnlessATestInstallsOne)
{
    juce::AudioDeviceManager deviceManager;
    auto a = MidiPorts::forDeviceManager (deviceManager);
    auto b = MidiPorts::forDeviceManager (deviceManager);
    EXPECT_EQ (a, b);
    EXPECT_NE (dynamic_cast<DeviceMidiPorts*> (a.get()), nullptr);

    // Without the system's MIDI ports (no sequencer here) there is no default output, and
    // the block's MIDI is dropped.
    a->setDefaultOutput ("no such port");
    EXPECT_FALSE (a->getSender().hasSink());

    {
        auto virtualPorts = std::make_shared<VirtualMidiPorts>();
        MidiPorts::ScopedOverride installed (virtualPorts);
        EXPECT_EQ (MidiPorts::forDeviceManager (deviceManager), virtualPorts);
    }
    EXPECT_EQ (MidiPorts::forDeviceManager (deviceManager), a);
}
