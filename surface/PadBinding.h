// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// A page's object for one model node (a track, a clip, a scene, a preset...) that its page
// lays out on a controller pad: it colours the pad while attached and hears the pad's press
// and release edges. It also follows its model node for its whole life and recolours the pad
// when the node changes. Detached, it holds no pad: a second object on one PAD would answer
// its presses too. Message thread only.
class PadBinding : private juce::ValueTree::Listener
{
public:
    ~PadBinding() override;

    // Attached to another pad, it lets go of its own first; attached again to the one it
    // holds, it only recolours it, and a press there goes on.
    void attachToPad (const juce::ValueTree& padNode);
    void detach();
    bool isAttached() const noexcept { return pad != nullptr; }
    // The PAD it is attached to, or an invalid tree.
    juce::ValueTree getPad() const { return pad != nullptr ? pad->tree : juce::ValueTree(); }
    const juce::ValueTree& getNode() const noexcept { return node; }

protected:
    explicit PadBinding (juce::ValueTree modelNode);

    // The pad's colour for the node's present state.
    virtual juce::Colour padColour() = 0;
    // The node's property changed; answers whether the pad's colour depends on it.
    virtual bool showsProperty (const juce::Identifier& property) const = 0;
    // The PAD's down became true (pressed) or false (released), while attached.
    virtual void padDownChanged (bool pressed) = 0;
    // Called when the pad is let go of.
    virtual void detached() {}
    // Called when a pad has been taken and coloured.
    virtual void attached() {}

    // Writes padColour() to the pad when attached.
    void refreshColour();
    // Writes a colour other than padColour() (a blink's phase) to the pad when attached.
    void writeColour (juce::Colour colour);

    juce::ValueTree node;

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;

    std::unique_ptr<RemotePad> pad;
    ScopedListener nodeListener { *this }, padListener { *this };

    JUCE_DECLARE_NON_COPYABLE (PadBinding)
};
