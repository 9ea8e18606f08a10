// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

// The application's mends of the framework's behaviour on the window system (X11), for its
// main window and the dialogs shown over it, run as chores of one timer:
//
// - Paint buffers. The framework lets a window's paint buffer go after three seconds without a
//   paint, and when it makes a new one it sets the window's position again. A window manager
//   that reports no frame size (_NET_FRAME_EXTENTS; twm, for one) takes that position for its
//   frame's and puts the window a title bar lower: after each pause, the next click moved the
//   window down (and was lost). One pixel of each such window painted again every second keeps
//   its buffer in use: every second by the clock, as the framework counts its three, and asked
//   for in the framework's own vertical-blank call, just before it looks whether to let the
//   buffer go. A timer of ours could come too late: on a loaded machine ticks come far less
//   often than asked, and after the message thread was held up for seconds at once that look
//   may come before any other timer's turn.
// - Queued events. The framework takes window-system events from the X connection when its
//   socket has data. The round trips it makes at other times (while painting, or bringing a
//   window to the front) read whatever else has arrived into Xlib's queue, where it then waits
//   unseen for the next event on the socket: a dialog's clicks and the exposures of its closing
//   waited so for the pointer to move, and a closed dialog's image stayed over the windows
//   beneath. The queue is looked at often and, when events wait in it, the application is sent
//   one event of its own that nothing handles, so that the framework's reading wakes and takes
//   the whole queue.
// - Modal windows. The framework restacks the application's windows under modal ones when a
//   blocked window gets the focus or a click, when a modal window closes, or when a blocked one
//   is brought to the front; on X its placing of one window behind another does the reverse,
//   and its bringing to the front asks the window manager, which twm ignores. A modal dialog
//   then went under the window it blocks, and the user could reach neither. Whether each modal
//   window is over the windows it blocks and over the modal ones before it is looked at often,
//   and if not they are raised in modal order.
// - The first place. A window's position is its content's to the framework, which asks the
//   window system for it less the frame it knows; until the window manager reports its frame
//   (twm never does), the window manager takes the position for the frame's. The framework
//   asks again at the window's first paint, for the position it then believes in, which under
//   load could come after the window manager had framed the window: a title bar too high, off
//   the screen, or too low. The main window is painted at once as it is shown, so that ask
//   repeats the first. Once the window manager has framed the window and what the window
//   system shows has stayed as it is for a moment, the frame as the X server has it is centred
//   in the work area: the window is asked again, as often as it takes, from where the last ask
//   put the frame; never where no window manager would have put it for that ask (another ask
//   placed it), and never before the framework has heard of the window's size, which a move
//   asks for too. A size other than the framed window's, or a frame moved from its centred
//   place, is someone else's doing (the user, the window manager, the application) and ends
//   the placing.
// - Dialog fields. The framework's alert window and file chooser ask for the keyboard focus as
//   they are shown, before the window manager has mapped their window, which cannot take the X
//   focus then; twm, whose focus follows the pointer, leaves it with the window under the
//   pointer, and where the window does get it later the framework gives the keys to the alert's
//   buttons, first in its focus order, or keeps them in the chooser's own window. A name typed at
//   once into the file choosers' "New Folder" dialog, or into a chooser for saving, went nowhere.
//   The modal dialog, if it is an alert with a text field or a chooser for saving (its name
//   field), is looked at often, and once its window can take the X focus, that field gets the
//   keys: once for each dialog, so that they may go elsewhere afterwards, and again whenever the
//   framework leaves them with the dialog's window itself, where nothing takes them. Escape in
//   the chooser's field cancels the chooser, as its Cancel button would have heard it.
//
// They serve the application's windows whatever project is open, so they have a chore timer of
// their own: the project's goes with its project. Message thread only.
class WindowSystemChores
{
public:
    static constexpr int keepBuffersMs = 1000;
    static constexpr int wakeIfEventsWaitMs = 20;
    static constexpr int keepModalWindowsOnTopMs = 50;
    static constexpr int placeFrameMs = 20;
    // The window system's picture is taken as final once it has stayed the same this long. The
    // frame is left alone once it has stayed in place this long, or after this long in all, or
    // after this many moves: never a fight with a window manager or a user.
    static constexpr int frameStillMs = 60;
    static constexpr int frameSettledMs = 200;
    static constexpr int placeFrameForMs = 5000;
    static constexpr int maxFrameMoves = 4;
    static constexpr int focusAlertFieldsMs = wakeIfEventsWaitMs;

    WindowSystemChores();

    // Each chore as the timer runs it.

    // Has each window of the application (menus aside) ask, while its frame size is unknown, for
    // a one-pixel paint once a second by the clock, as its vertical blank comes.
    void keepBuffers();
    // Wakes the framework's reading of events if some wait in the queue; true if it did.
    bool wakeIfEventsWait();
    // Raises the modal windows, the first-opened lowest, if a window they block or an earlier
    // modal one is over any of them; true if it did.
    bool keepModalWindowsOnTop();
    // One step of placing the frame that centreFrame started; true if it moved the window.
    bool placeFrame();

    // Puts the window at this position, then its frame centred in the area once the window
    // manager has framed it.
    void centreFrame (juce::Component& window, juce::Rectangle<int> area, juce::Point<int> firstPosition);

    // Gives the keys to the first text field of the modal alert, or to the name field of the modal
    // chooser for saving, with the X focus to its window, unless that dialog had them already
    // and does not hold them itself now; true if it did.
    bool focusAlertField();

private:
    // Where the window system has a shown window's frame (border included) and content, in the
    // framework's coordinates; nothing while the window is not shown.
    struct OnScreen
    {
        juce::Rectangle<int> frame, content;
    };
    static std::optional<OnScreen> onScreen (juce::ComponentPeer& peer);
    // The field of a dialog that focusAlertField gives the keys to, if it has one.
    static juce::TextEditor* fieldToFocusIn (juce::Component& dialog);

    // What one step of the placing sees: the window system's side and the framework's.
    struct Seen
    {
        OnScreen shown;
        juce::Rectangle<int> believed;
        juce::BorderSize<int> knownFrame;

        bool operator== (const Seen& o) const
        {
            return shown.frame == o.shown.frame && shown.content == o.shown.content && believed == o.believed && knownFrame == o.knownFrame;
        }
    };

    juce::Component::SafePointer<juce::Component> placing;
    juce::Rectangle<int> placingArea;
    juce::Point<int> lastAsked;
    juce::BorderSize<int> frameKnownWhenAsked;
    std::optional<Seen> lastSeen;
    // The frame's size once the window manager had framed the window, and whether the frame was
    // in its centred place when last seen still.
    std::optional<juce::Point<int>> framedSize;
    bool wasInPlace = false;
    int placeRunsLeft = 0, unchangedRuns = 0, frameMoves = 0;

    // Keeps one window's paint buffer in use from the window's vertical-blank call.
    class BufferKeeper : public juce::ComponentPeer::VBlankListener
    {
    public:
        explicit BufferKeeper (juce::ComponentPeer& p);
        ~BufferKeeper() override;

        // Whether it keeps this live window: a window made later may have a gone one's address.
        bool keeps (const juce::ComponentPeer& p) const { return &p == peer && p.getUniqueID() == peerId; }
        bool keepsAlive() const;
        void onVBlank() override;

    private:
        juce::ComponentPeer* const peer;
        const juce::uint32 peerId;
        // When it last asked for a paint (the millisecond counter).
        juce::uint32 keptAt;
    };
    std::vector<std::unique_ptr<BufferKeeper>> bufferKeepers;

    ChoreTimer timer;
    // The last dialog whose field got the keys.
    juce::Component::SafePointer<juce::Component> alertWithFocusedField;

    // Run in this order in a tick: the wake takes the events that the alert fields' and the
    // frame placing's round trips to the X server read into the queue.
    ChoreTimer::Chore paintBuffers { timer, [this] { keepBuffers(); } };
    ChoreTimer::Chore alertFields { timer, [this] { focusAlertField(); } };
    ChoreTimer::Chore framePlacing { timer, [this] { placeFrame(); } };
    ChoreTimer::Chore queuedEvents { timer, [this] { wakeIfEventsWait(); } };
    ChoreTimer::Chore modalWindows { timer, [this] { keepModalWindowsOnTop(); } };

    static_assert (wakeIfEventsWaitMs % ChoreTimer::periodMs == 0
                   && keepModalWindowsOnTopMs % ChoreTimer::periodMs == 0 && placeFrameMs % ChoreTimer::periodMs == 0
                   && focusAlertFieldsMs % ChoreTimer::periodMs == 0);

    JUCE_DECLARE_NON_COPYABLE (WindowSystemChores)
};
