// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiMessageLoop.h"

#include "model/ModelIds.h"

#include <cmath>
#include <cstring>

MidiMessageNode::MidiMessageNode (const juce::ValueTree& node)
    : tree (node)
{
    // Missing properties read as 0 and 0.0, so a message without bytes has status 0 and is later
    // skipped.
    byte1.referTo (tree, ModelIds::byte1, nullptr, 0);
    byte2.referTo (tree, ModelIds::byte2, nullptr, 0);
    byte3.referTo (tree, ModelIds::byte3, nullptr, 0);
    timestamp.referTo (tree, ModelIds::timestamp, nullptr, 0.0);
}

MidiMessageLoop::MidiMessageLoop (const juce::ValueTree& node)
    : tree (node)
{
    startTicks.referTo (tree, ModelIds::startTicks, nullptr, 0.0);
    endTicks.referTo (tree, ModelIds::endTicks, nullptr, 0.0);
    syncTicks.referTo (tree, ModelIds::syncTicks, nullptr, 0.0);

    // One node per child, in child order; the order fixes the order of events at equal times.
    messages.reserve (static_cast<size_t> (tree.getNumChildren()));

    for (const auto& child : tree)
        messages.push_back (std::make_unique<MidiMessageNode> (child));
}

namespace
{
bool canPlace (double start, double end, double sync) noexcept
{
    // Start and sync only need to be finite, while end must also reach minimumLength: an end of
    // 0.5 or NaN makes the loop unplayable.
    return std::isfinite (start) && std::isfinite (end) && std::isfinite (sync) && end >= MidiMessageLoop::minimumLength;
}

// A lone byte that opens or closes a system-exclusive message has no defined length.
bool isSysExFraming (int status) noexcept
{
    return status == 0xf0 || status == 0xf7;
}
} // namespace

bool MidiMessageLoop::isPlayable() const noexcept
{
    return canPlace (startTicks.get(), endTicks.get(), syncTicks.get());
}

double MidiMessageLoop::getLength() const noexcept
{
    const double end = endTicks.get();
    // For example, an end of 96 gives 96, while an end of 0.5, a negative end or NaN gives 1.0.
    return std::isfinite (end) && end >= minimumLength ? end : minimumLength;
}

juce::MidiMessageSequence MidiMessageLoop::toSequence() const
{
    juce::MidiMessageSequence sequence;

    // One load per marker, so that the check and the placement agree.
    const double start = startTicks.get();
    const double end = endTicks.get();
    const double sync = syncTicks.get();

    if (! canPlace (start, end, sync))
        return sequence;

    // The markers are added before the messages, so at equal times they come first, and each is a
    // text meta event of type 1.
    sequence.addEvent (juce::MidiMessage::textMetaEvent (1, startText), start);
    sequence.addEvent (juce::MidiMessage::textMetaEvent (1, endText), end);
    sequence.addEvent (juce::MidiMessage::textMetaEvent (1, syncText), sync);

    for (const auto& node : messages)
    {
        const int status = node->byte1.get();
        const double time = node->timestamp.get();

        // Status bytes run from 0x80 to 0xFF; anything below is a data byte and cannot start a
        // message.
        if (status < 0x80 || status > 0xff || isSysExFraming (status) || ! std::isfinite (time))
            continue;

        // Masking keeps the data bytes legal, so a stored byte2 of 200 is sent as 72.
        const int data1 = static_cast<int> (node->byte2.get()) & 0x7f;
        const int data2 = static_cast<int> (node->byte3.get()) & 0x7f;

        // The length follows from the status. For example, 0xC0 (program change) takes the
        // two-byte form, and 0x90 (note-on) takes the three-byte default.
        switch (juce::MidiMessage::getMessageLengthFromFirstByte (static_cast<juce::uint8> (status)))
        {
            case 1:  sequence.addEvent (juce::MidiMessage (status, time)); break;
            case 2:  sequence.addEvent (juce::MidiMessage (status, data1, time)); break;
            default: sequence.addEvent (juce::MidiMessage (status, data1, data2, time)); break;
        }
    }

    // This pairs each note-on with its note-off, so the player can find where a note ends.
    sequence.updateMatchedPairs();
    return sequence;
}

MidiMessageLoop::Marker MidiMessageLoop::markerOf (const juce::MidiMessage& message) noexcept
{
    if (! message.isTextMetaEvent())
        return Marker::none;

    // Compared in place: the audio thread calls this for every marker it passes.
    const auto* text = reinterpret_cast<const char*> (message.getMetaEventData());
    const auto length = static_cast<size_t> (message.getMetaEventLength());
    const auto is = [text, length] (const char* expected)
    { return std::strlen (expected) == length && std::memcmp (text, expected, length) == 0; };

    if (is (startText))
        return Marker::start;
    if (is (endText))
        return Marker::end;
    if (is (syncText))
        return Marker::sync;
    // A text that matches none of the three markers is a plain text event the player can pass
    // over.
    return Marker::otherText;
}
