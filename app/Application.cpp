// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "MainComponent.h"
#include "WindowFit.h"

const juce::String orbinApplication::getApplicationName() { return "Trelin"; }
const juce::String orbinApplication::getApplicationVersion() { return "1.0.1"; }
bool orbinApplication::moreThanOneInstanceAllowed() { return true; }

void orbinApplication::initialise (const juce::String&)
{
    // The desktop object, made first, may fork a settings command to learn the theme; made
    // here, before the audio device and the plugins start their threads, the fork finds no
    // other thread that could hold a lock the child needs before it execs.
    juce::Desktop::getInstance();
    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void orbinApplication::shutdown() { mainWindow.reset(); }

void orbinApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->quitWhenSaved();
    else
        quit();
}

void orbinApplication::anotherInstanceStarted (const juce::String&) {}

orbinApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent(), true);
    setResizable (true, true);
    // Centred in the work area. No window manager has framed the window yet, and one that has
    // not reported its frame takes the position for the frame's: first the assumed frame is
    // centred, then the real one, once the window system shows it.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto area = display->userArea;
        const auto assumed = WindowFit::assumedFrame();
        windowSystemChores.centreFrame (*this, area,
                                        WindowFit::centredFrameOrigin (area, { getWidth() + assumed.getLeftAndRight(),
                                                                               getHeight() + assumed.getTopAndBottom() }));
    }

    // The frame size may not be known yet (some window managers report it only once the
    // window is mapped); the content then stays constrained by the unbordered bounds.
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            constrainer.setAdditionalBorder (*frame);
    setConstrainer (&constrainer);

    setVisible (true);
    // The framework asks for the window's position again at its first paint, with what it then
    // believes of the window and its frame. Painted now, before any event can change that, it
    // asks for the same place again, and the frame placing's moves are the only asks after it.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

orbinApplication::MainWindow::~MainWindow()
{
    // The content goes first, while the window and its constrainer are still whole.
    clearContentComponent();
    setConstrainer (nullptr);
}

void orbinApplication::MainWindow::closeButtonPressed()
{
    quitWhenSaved();
}

void orbinApplication::MainWindow::quitWhenSaved()
{
    // Asked first when the project has changed; the answer may come after the window is gone.
    if (auto* main = dynamic_cast<MainComponent*> (getContentComponent()))
        main->whenChangesAreSaved ([safe = juce::Component::SafePointer<MainWindow> (this)]
                                   {
                                       if (safe != nullptr)
                                           safe->quit();
                                   });
    else
        quit();
}
