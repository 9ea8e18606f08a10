// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooserStartFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

struct ChooserStartFolder::Shared
{
    // Made for a chooser and not removed yet.
    juce::Array<juce::File> made;
    // The start folders of the open choosers, once for each.
    juce::Array<juce::File> held;
};

ChooserStartFolder::Shared& ChooserStartFolder::shared()
{
    static Shared s;
    return s;
}

ChooserStartFolder::ChooserStartFolder (const juce::File& f) : folder (f)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& s = shared();
    s.held.add (folder);

    juce::Array<juce::File> missing;
    for (auto level = folder; ! level.exists() && level.getParentDirectory() != level; level = level.getParentDirectory())
        missing.insert (0, level);
    for (const auto& level : missing)
    {
        // Only a folder this call itself created counts as made: one that came meanwhile is not
        // ours. No folder is created over a link whose target is missing (a drive not mounted
        // yet), so the making stops there.
        std::error_code error;
        if (std::filesystem::create_directory (level.getFullPathName().toStdString(), error))
            s.made.addIfNotAlreadyThere (level);
        else if (! level.isDirectory())
            break;
    }
}

ChooserStartFolder::~ChooserStartFolder()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& s = shared();
    s.held.removeFirstMatchingValue (folder);

    const auto stillUsed = [&s] (const juce::File& made)
    {
        return std::any_of (s.held.begin(), s.held.end(), [&made] (const juce::File& start) { return start == made || start.isAChildOf (made); });
    };
    juce::Array<juce::File> unused;
    for (const auto& made : s.made)
        if (! stillUsed (made))
            unused.add (made);
    // Deepest first, so that a folder is empty once the folders made inside it have gone.
    std::sort (unused.begin(), unused.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().length() > b.getFullPathName().length(); });
    for (const auto& made : unused)
    {
        s.made.removeFirstMatchingValue (made);
        // Removing a folder removes only an empty one; a link put in its place meanwhile stays.
        if (! made.isSymbolicLink() && made.isDirectory())
            made.deleteFile();
    }
}
