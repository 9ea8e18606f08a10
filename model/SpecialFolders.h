// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

// The machine folders the application keeps its files in. Each is the platform's own
// location as JUCE reports it; on a machine without one the text is empty and the
// folders below it resolve against the current drive, as the shell look-up would.
namespace SpecialFolders
{
juce::File userApplicationData();   // per-user settings (application data)
juce::File commonApplicationData(); // shared by all users
juce::File userDocuments();         // the user's documents

// "Brenwick/Trelin" below a base folder.
juce::File companyFolder (const juce::File& base);

// The settings folder: "Brenwick/Trelin" below the user's application data.
juce::File settingsFolder();
} // namespace SpecialFolders
