// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

// Whether the calling thread is the message thread, without the lock that the framework's own
// check takes: the audio thread asks this too. The message manager and its thread are set
// once at start-up, before any audio thread runs.
inline bool isMessageThread() noexcept
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
