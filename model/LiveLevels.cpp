// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiveLevels.h"

#include <algorithm>
#include <vector>

namespace
{
struct Entry
{
    juce::ValueTree track;
    const LiveLevels::Source* source;
};

// One list for the process: the views that read it know their TRACK node, not its project.
// Entries are keyed by node, so the tracks of several projects never meet.
std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}
} // namespace

LiveLevels::Registration::Registration (const juce::ValueTree& track, const Source& s)
    : source (s)
{
    JUCE_ASSERT_MESSAGE_THREAD
    entries().push_back ({ track, &source });
}

LiveLevels::Registration::~Registration()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& list = entries();
    list.erase (std::remove_if (list.begin(), list.end(), [this] (const Entry& e) { return e.source == &source; }), list.end());
}

const LiveLevels::Source* LiveLevels::find (const juce::ValueTree& track)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto& list = entries();
    const auto it = std::find_if (list.rbegin(), list.rend(), [&] (const Entry& e) { return e.track == track; });
    return it != list.rend() ? it->source : nullptr;
}
