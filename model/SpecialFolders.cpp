// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpecialFolders.h"

namespace SpecialFolders
{
juce::File userApplicationData() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
juce::File commonApplicationData() { return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory); }
juce::File userDocuments() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

juce::File companyFolder (const juce::File& base)
{
    // A failed look-up gives an empty base; the folder then sits at the root of the drive.
    const auto root = base == juce::File() ? juce::File ("/") : base;
    return root.getChildFile ("Brenwick").getChildFile ("Trelin");
}

juce::File settingsFolder() { return companyFolder (userApplicationData()); }
} // namespace SpecialFolders
