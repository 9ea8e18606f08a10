// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the application's file choosers share: how they are shown, and the question asked before
// a file that exists is replaced. Message thread only.
namespace FileChoosers
{
// Shows the chooser as launchAsync does, painted before the window manager has framed it. The
// framework asks the window system again for the position it believes at a window's first
// paint; a window manager that frames a window in a new frame at the screen's top-left corner
// and then moves the frame (openbox) could be heard from in between, and the chooser then opened
// at (0, 0).
// A chooser for saving gives the keys its window gets to its name field, not to itself.
void launch (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> chosen);

// The name field of the framework's chooser for saving; nothing for any other window.
juce::TextEditor* nameFieldOf (juce::Component& dialog);

inline const juce::String replaceTitle { "Replace File" };

// Asynchronous: whether the file may be replaced: "Replace" clicked, or "Cancel" (also Escape and
// closing the question). Return answers nothing: a Return held from the chooser that closed as
// the question opened would replace the file unasked.
void askToReplace (const juce::File& file, std::function<void (bool replace)> answered);
} // namespace FileChoosers
