// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI messages and sequences as short strings, so that tests compare whole sequences in tables.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace MidiText
{
// "time TEXT" for text events, "time b1 b2 b3" in hexadecimal for others.
inline std::string describe (const juce::MidiMessage& message)
{
    std::ostringstream out;
    out << message.getTimeStamp() + 0.0;

    if (message.isTextMetaEvent())
    {
        out << ' ' << message.getTextFromTextMetaEvent();
        return out.str();
    }

    for (int i = 0; i < message.getRawDataSize(); ++i)
    {
        char hex[4];
        std::snprintf (hex, sizeof (hex), " %02x", message.getRawData()[i]);
        out << hex;
    }
    return out.str();
}

inline std::vector<std::string> describe (const juce::MidiMessageSequence& sequence)
{
    std::vector<std::string> result;
    for (const auto* holder : sequence)
        result.push_back (describe (holder->message));
    return result;
}
} // namespace MidiText
