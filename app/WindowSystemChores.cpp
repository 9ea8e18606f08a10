// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystemChores.h"

#include "WindowFit.h"
#include "editor/FileChoosers.h"

#include <algorithm>

// The chores that speak to X live in WindowSystemChoresX11.cpp.

namespace
{
// The frame the framework knows of (none until the window manager reports it).
juce::BorderSize<int> knownFrameOf (const juce::ComponentPeer* peer)
{
    if (peer != nullptr)
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}
} // namespace

WindowSystemChores::WindowSystemChores()
{
    paintBuffers.start();
    alertFields.start (focusAlertFieldsMs / ChoreTimer::periodMs);
    queuedEvents.start (wakeIfEventsWaitMs / ChoreTimer::periodMs);
    modalWindows.start (keepModalWindowsOnTopMs / ChoreTimer::periodMs);
}

WindowSystemChores::BufferKeeper::BufferKeeper (juce::ComponentPeer& p)
    : peer (&p), peerId (p.getUniqueID()), keptAt (juce::Time::getMillisecondCounter())
{
    peer->addVBlankListener (this);
}

WindowSystemChores::BufferKeeper::~BufferKeeper()
{
    if (keepsAlive())
        peer->removeVBlankListener (this);
}

bool WindowSystemChores::BufferKeeper::keepsAlive() const
{
    return juce::ComponentPeer::isValidPeer (peer) && peer->getUniqueID() == peerId;
}

void WindowSystemChores::BufferKeeper::onVBlank()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (now - keptAt < (juce::uint32) keepBuffersMs)
        return;
    keptAt = now;
    if (const auto frame = peer->getFrameSizeIfPresent(); frame && ! frame->isEmpty())
        return;
    peer->repaint ({ 0, 0, 1, 1 });
}

void WindowSystemChores::keepBuffers()
{
    bufferKeepers.erase (std::remove_if (bufferKeepers.begin(), bufferKeepers.end(), [] (const auto& k) { return ! k->keepsAlive(); }),
                         bufferKeepers.end());
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        // A menu's window is placed by the application alone: no window manager moves it.
        if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            continue;
        if (std::none_of (bufferKeepers.begin(), bufferKeepers.end(), [&] (const auto& k) { return k->keeps (*peer); }))
            bufferKeepers.push_back (std::make_unique<BufferKeeper> (*peer));
    }
}

void WindowSystemChores::centreFrame (juce::Component& window, juce::Rectangle<int> area, juce::Point<int> firstPosition)
{
    placing = &window;
    placingArea = area;
    lastAsked = firstPosition;
    frameKnownWhenAsked = knownFrameOf (window.getPeer());
    lastSeen.reset();
    framedSize.reset();
    wasInPlace = false;
    placeRunsLeft = placeFrameForMs / placeFrameMs;
    unchangedRuns = 0;
    frameMoves = 0;
    window.setTopLeftPosition (firstPosition);
    framePlacing.start (placeFrameMs / ChoreTimer::periodMs);
}

bool WindowSystemChores::placeFrame()
{
    auto* peer = placing != nullptr ? placing->getPeer() : nullptr;
    if (peer == nullptr || --placeRunsLeft < 0 || frameMoves >= maxFrameMoves)
    {
        framePlacing.stop();
        return false;
    }
    const auto shown = onScreen (*peer);
    if (! shown)
    {
        lastSeen.reset();
        return false;
    }
    const Seen seen { *shown, peer->getBounds(), knownFrameOf (peer) };
    unchangedRuns = lastSeen && *lastSeen == seen ? unchangedRuns + 1 : 0;
    lastSeen = seen;
    if (unchangedRuns < frameStillMs / placeFrameMs)
        return false;

    // A size other than the framed window's, or a frame moved from its place, was set by someone
    // else (the user, the window manager, a resize the application asked for): theirs to keep.
    const juce::Point<int> frameSize { shown->frame.getWidth(), shown->frame.getHeight() };
    if (! framedSize)
        framedSize = frameSize;
    const auto wanted = WindowFit::centredFrameOrigin (placingArea, frameSize);
    const auto inPlace = shown->frame.getPosition() == wanted;
    if (frameSize != *framedSize || (wasInPlace && ! inPlace) || (inPlace && unchangedRuns >= frameSettledMs / placeFrameMs))
    {
        framePlacing.stop();
        return false;
    }
    wasInPlace = inPlace;
    // A move asks for the size the framework knows too: not before it has heard of the window's.
    if (inPlace || seen.believed != shown->content)
        return false;

    // A window manager that reports its frame may, as it first shows the window, put the content
    // where the frame was asked for: that landing tells nothing of how it answers an ask.
    const auto last = frameMoves == 0 && ! seen.knownFrame.isEmpty() ? std::nullopt
                                                                     : std::optional<WindowFit::Ask> ({ lastAsked, frameKnownWhenAsked });
    const auto position = WindowFit::positionForFrameAt (wanted, last, shown->frame.getPosition(),
                                                         shown->content.getPosition() - shown->frame.getPosition(), seen.knownFrame);
    if (! position)
    {
        framePlacing.stop();
        return false;
    }
    // The framework asks the window system only for a position other than the one it believes
    // the window has: that one is asked for by way of the pixel beside it.
    if (*position == seen.believed.getPosition())
        placing->setTopLeftPosition (position->translated (0, 1));
    placing->setTopLeftPosition (*position);
    lastAsked = *position;
    frameKnownWhenAsked = seen.knownFrame;
    lastSeen.reset();
    ++frameMoves;
    return true;
}

bool WindowSystemChores::focusAlertField()
{
    // The X server is asked only while a dialog's field waits for the keys (isShowing() would ask
    // it every time, isVisible() does not): a round trip reads the events that have arrived into
    // the queue, which the wake run next then takes.
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    if (dialog == nullptr || ! dialog->isVisible())
        return false;
    // Once its field has had the keys, a dialog is left alone unless the keys are with the
    // dialog itself, where nothing takes them: the framework puts them there when its window
    // gets the X focus again (the chooser's window, brought to the front as the window it
    // blocks got the focus).
    const bool served = dialog == alertWithFocusedField.getComponent();
    if (served && ! dialog->hasKeyboardFocus (false))
        return false;
    auto* field = fieldToFocusIn (*dialog);
    auto* peer = dialog->getPeer();
    if (field == nullptr || peer == nullptr)
        return false;
    // The chooser's Cancel button hears Escape only when no text field takes it first.
    if (auto* chooser = dynamic_cast<juce::FileChooserDialogBox*> (dialog); chooser != nullptr && ! field->onEscapeKey)
        field->onEscapeKey = [safe = juce::Component::SafePointer<juce::Component> (chooser)]
        {
            if (safe != nullptr)
                safe->setVisible (false); // as Cancel does
        };
    if (field->hasKeyboardFocus (false)) // the user clicked into it first
    {
        alertWithFocusedField = dialog;
        return false;
    }
    // Refused until the window manager has mapped the window: tried again next time. Once the
    // framework hears that its window has the X focus, it gives the keys to the window itself,
    // taking them from a field that had them already.
    if (! served)
    {
        peer->grabFocus();
        if (! peer->isFocused() || ! dialog->hasKeyboardFocus (true))
            return false;
    }
    field->grabKeyboardFocus();
    if (! field->hasKeyboardFocus (false))
        return false;
    alertWithFocusedField = dialog;
    return true;
}

juce::TextEditor* WindowSystemChores::fieldToFocusIn (juce::Component& dialog)
{
    // An alert's read-only text blocks are text editors too.
    const auto firstField = [] (juce::Component& parent) -> juce::TextEditor*
    {
        for (auto* child : parent.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child);
                editor != nullptr && ! editor->isReadOnly() && editor->isVisible() && editor->getWantsKeyboardFocus())
                return editor;
        return nullptr;
    };
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (&dialog))
        return firstField (*alert);
    return FileChoosers::nameFieldOf (dialog);
}
