// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiSender.h"

#include <cerrno>

MidiSender::MidiSender()
{
    sem_init (&wakeUp, 0, 0);
    thread = std::thread ([this] { run(); });
}

MidiSender::~MidiSender()
{
    quit.store (true);
    sem_post (&wakeUp);
    thread.join();
    sem_destroy (&wakeUp);
}

void MidiSender::setSink (Sink* newSink)
{
    std::lock_guard<std::mutex> lock (sinkLock);
    sink = newSink;
    sinkPresent.store (newSink != nullptr);
}

void MidiSender::queueFromAudioThread (const std::uint8_t* data, int size) noexcept
{
    if (audioQueue.push (data, size))
        queuedFromAudio.fetch_add (1);
    else
        dropped.fetch_add (1);
}

void MidiSender::sendFromAudioThread (const juce::MidiBuffer& messages) noexcept
{
    bool any = false;
    for (const auto metadata : messages)
    {
        queueFromAudioThread (metadata.data, metadata.numBytes);
        any = true;
    }

    if (any)
        sem_post (&wakeUp);
}

void MidiSender::sendFromAudioThread (const juce::MidiMessage& message) noexcept
{
    queueFromAudioThread (message.getRawData(), message.getRawDataSize());
    sem_post (&wakeUp);
}

bool MidiSender::sendFromMessageThread (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;

    for (;;)
    {
        if (messageQueue.push (data, size))
        {
            queuedFromMessage.fetch_add (1);
            sem_post (&wakeUp);
            return true;
        }

        const auto now = juce::Time::getMillisecondCounter();
        if (size > messageQueueBytes / 2 || now >= deadline)
        {
            dropped.fetch_add (1);
            return false;
        }

        progress.wait ((int) (deadline - now));
    }
}

bool MidiSender::waitUntilDelivered (int timeoutMs)
{
    const auto fromAudio = queuedFromAudio.load();
    const auto fromMessage = queuedFromMessage.load();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (handledFromAudio.load() < fromAudio || handledFromMessage.load() < fromMessage)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;
        sem_post (&wakeUp);
        progress.wait ((int) juce::jmin<juce::uint32> (deadline - now, 100));
    }
    return true;
}

void MidiSender::deliver (const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock (sinkLock);
    if (sink != nullptr)
        sink->sendMessageNow (juce::MidiMessage (bytes.data(), (int) bytes.size()));
}

void MidiSender::waitForWakeUp()
{
    while (sem_wait (&wakeUp) != 0 && errno == EINTR)
    {
    }

    // The round that follows delivers what every send so far queued, so the posts of sends
    // made while this thread was busy need no round of their own. A send after this point
    // posts again and is met by the next wait.
    while (sem_trywait (&wakeUp) == 0)
    {
    }
}

void MidiSender::run()
{
    std::vector<std::uint8_t> message;
    message.reserve (256);

    while (! quit.load())
    {
        waitForWakeUp();

        for (bool any = true; any && ! quit.load();)
        {
            any = false;

            // The audio thread's clock is time-critical: all of it goes first, and the message
            // thread's messages follow one at a time, so that a long dump delays it by no more
            // than one message.
            while (audioQueue.pop (message))
            {
                deliver (message);
                handledFromAudio.fetch_add (1);
                any = true;
            }

            if (messageQueue.pop (message))
            {
                deliver (message);
                handledFromMessage.fetch_add (1);
                any = true;
            }

            if (any)
                progress.signal();
        }

        progress.signal();
    }
}
