// SPDX-License-Identifier: GPL-3.0-or-later
// The window-system chores that speak to X. Built on its own, outside the folder's one-unit
// build: the framework's X declarations come only with its first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowSystemChores.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace juce
{
// The framework's hidden window for its own messages: what arrives for it is read and dropped.
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace
{
// The framework's connection to the X server, locked against its other threads while this
// lives; display is null when the framework has none.
struct LockedDisplay
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Display* const display = [] {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }();
    juce::X11Symbols& x = *juce::X11Symbols::getInstance();
};

int ignoreError (::Display*, XErrorEvent*) { return 0; }

// The top-level window the window manager put the window in (the window itself if none).
::Window frameOf (::Display* display, ::Window root, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    for (;;)
    {
        ::Window rootReturn = 0, parent = 0, * children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (display, window, &rootReturn, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x->xFree (children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

// A shown, window-manager-placed window of the application, or null.
juce::ComponentPeer* placedPeerOf (juce::Component* c)
{
    auto* peer = c != nullptr ? c->getPeer() : nullptr;
    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0
        || ! peer->getComponent().isShowing())
        return nullptr;
    return peer;
}
} // namespace

bool WindowSystemChores::wakeIfEventsWait()
{
    LockedDisplay locked;
    auto* display = locked.display;
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return false;
    auto& x = locked.x;
    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return false;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = XA_INTEGER;
    wake.xclient.format = 32;
    x.xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x.xFlush (display);
    return true;
}

bool WindowSystemChores::keepModalWindowsOnTop()
{
    // Top first: the last-opened modal window, then the earlier ones, then what they block.
    std::vector<juce::ComponentPeer*> modal, blocked;
    auto& manager = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager.getNumModalComponents(); ++i)
        if (auto* peer = placedPeerOf (manager.getModalComponent (i)); peer != nullptr && std::find (modal.begin(), modal.end(), peer) == modal.end())
            modal.push_back (peer);
    if (modal.empty())
        return false;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = placedPeerOf (&juce::ComponentPeer::getPeer (i)->getComponent());
            peer != nullptr && std::find (modal.begin(), modal.end(), peer) == modal.end()
            && peer->getComponent().isCurrentlyBlockedByAnotherModalComponent())
            blocked.push_back (peer);

    LockedDisplay locked;
    auto* display = locked.display;
    if (display == nullptr)
        return false;
    auto& x = locked.x;
    // A window manager's frame may go at any moment; what fails then is tried again next time.
    const auto oldHandler = x.xSetErrorHandler (ignoreError);
    const auto root = x.xRootWindow (display, x.xDefaultScreen (display));

    // The frames in the wanted order, top first, with their places in X's stacking order.
    std::vector<::Window> wanted;
    for (const auto* list : { &modal, &blocked })
        for (auto* peer : *list)
            if (const auto frame = frameOf (display, root, (::Window) (juce::pointer_sized_int) peer->getNativeHandle()); frame != 0)
                wanted.push_back (frame);
    const auto numModal = std::min (wanted.size(), modal.size());

    ::Window rootReturn = 0, parent = 0, * stack = nullptr;
    unsigned int count = 0;
    bool restacked = false;
    if (x.xQueryTree (display, root, &rootReturn, &parent, &stack, &count) != 0 && stack != nullptr)
    {
        const auto place = [&] (::Window w) { return (int) (std::find (stack, stack + count, w) - stack); };
        // The blocked windows keep their order among themselves, under the modal ones.
        std::stable_sort (wanted.begin() + (long) numModal, wanted.end(), [&] (auto a, auto b) { return place (a) > place (b); });
        bool inOrder = true;
        for (size_t i = 1; i < wanted.size(); ++i)
            inOrder = inOrder && place (wanted[i - 1]) > place (wanted[i]);

        if (! inOrder)
        {
            // Restacking keeps the first window where it is and puts the others under it: the
            // group keeps the place of its topmost window, then that window goes to its own.
            const auto top = *std::max_element (wanted.begin(), wanted.end(), [&] (auto a, auto b) { return place (a) < place (b); });
            std::vector<::Window> order { top };
            for (auto w : wanted)
                if (w != top)
                    order.push_back (w);
            x.xRestackWindows (display, order.data(), (int) order.size());
            if (const auto at = std::find (wanted.begin(), wanted.end(), top); at != wanted.begin())
            {
                ::Window pair[] = { *(at - 1), top };
                x.xRestackWindows (display, pair, 2);
            }
            restacked = true;
        }
        x.xFree (stack);
    }
    x.xSync (display, False);
    x.xSetErrorHandler (oldHandler);
    return restacked;
}

std::optional<WindowSystemChores::OnScreen> WindowSystemChores::onScreen (juce::ComponentPeer& peer)
{
    LockedDisplay locked;
    auto* display = locked.display;
    if (display == nullptr)
        return {};
    auto& x = locked.x;
    const auto oldHandler = x.xSetErrorHandler (ignoreError);
    const auto window = (::Window) (juce::pointer_sized_int) peer.getNativeHandle();
    const auto root = x.xRootWindow (display, x.xDefaultScreen (display));

    std::optional<OnScreen> seen;
    XWindowAttributes attributes {};
    if (x.xGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        const auto frame = frameOf (display, root, window);
        ::Window rootReturn = 0, child = 0;
        int fx = 0, fy = 0, cx = 0, cy = 0;
        unsigned int fw = 0, fh = 0, border = 0, depth = 0;
        if (frame != 0 && x.xGetGeometry (display, frame, &rootReturn, &fx, &fy, &fw, &fh, &border, &depth) != 0
            && x.xTranslateCoordinates (display, window, root, 0, 0, &cx, &cy, &child) != 0)
        {
            // The frame's position is its border's outer corner; its size is inside the border.
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            seen = OnScreen { displays.physicalToLogical (juce::Rectangle<int> (fx, fy, (int) (fw + 2 * border), (int) (fh + 2 * border))),
                              displays.physicalToLogical (juce::Rectangle<int> (cx, cy, attributes.width, attributes.height)) };
        }
    }
    x.xSync (display, False);
    x.xSetErrorHandler (oldHandler);
    return seen;
}
