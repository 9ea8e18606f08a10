// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where a view that draws a track's levels reads them while they move. TRACK levelL and levelR
// are properties of the track, so each write reaches every listener of the track, the track
// list and the root; written at the meters' rate they would wake the whole tree about a hundred
// times a second per track. So the engine's meter writes the tree only at a slow rate (see
// TrackLevelMeter), and registers its live levels here, under its TRACK node, for the views
// that ask: they read them on their own repaint tick, and nobody else hears them.
// Registration and lookup belong to the message thread; the levels are read there too.
class LiveLevels
{
public:
    // What a meter offers; any thread may call these.
    struct Source
    {
        virtual ~Source() = default;
        virtual float getLevelL() const noexcept = 0;
        virtual float getLevelR() const noexcept = 0;
    };

    // A source's registration under a TRACK node, ended with its owner.
    class Registration
    {
    public:
        Registration (const juce::ValueTree& track, const Source& source);
        ~Registration();

    private:
        const Source& source;

        JUCE_DECLARE_NON_COPYABLE (Registration)
    };

    // The source registered last under the node (a track built anew for a node that came back by
    // undo, while its old self may still live), or nullptr when there is none.
    static const Source* find (const juce::ValueTree& track);
};
