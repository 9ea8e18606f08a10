// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

// An open file chooser's hold on the folder it starts in, which it makes, with the missing
// folders above it, if missing. The folders made are shared by every chooser of the process:
// tracks of one plugin start theirs in one folder, and where the system's own chooser stands in
// several are open at once. A folder made for any of them goes, if still empty, only once no
// open chooser starts in it or below it. Message thread only.
class ChooserStartFolder
{
public:
    explicit ChooserStartFolder (const juce::File& folder);
    // Held for as long as the chooser is open.
    ~ChooserStartFolder();

private:
    struct Shared;
    static Shared& shared();

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ChooserStartFolder)
};
