// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiSender.h"

#include <cerrno>
#include <cstring>

MidiSender::Queue::Queue (int capacityBytes)
    : fifo (capacityBytes), storage ((size_t) capacityBytes)
{
}

void MidiSender::Queue::write (int start1, int size1, int start2, int size2, const std::uint8_t* src) noexcept
{
    if (size1 > 0)
        std::memcpy (storage.data() + start1, src, (size_t) size1);
    if (size2 > 0)
        std::memcpy (storage.data() + start2, src + size1, (size_t) size2);
}

void MidiSender::Queue::read (int start1, int size1, int start2, int size2, std::uint8_t* dest) const noexcept
{
    if (size1 > 0)
        std::memcpy (dest, storage.data() + start1, (size_t) size1);
    if (size2 > 0)
        std::memcpy (dest + size1, storage.data() + start2, (size_t) size2);
}

bool MidiSender::Queue::push (const std::uint8_t* data, int size) noexcept
{
    constexpr int headerSize = (int) sizeof (std::uint32_t);

    if (size <= 0 || size > fifo.getTotalSize() - 1 - headerSize || fifo.getFreeSpace() < headerSize + size)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (headerSize + size, start1, size1, start2, size2);

    // Header and body are written before the one finishedWrite that publishes them.
    const auto length = (std::uint32_t) size;
    std::uint8_t header[headerSize];
    std::memcpy (header, &length, (size_t) headerSize);

    const int headerIn1 = juce::jmin (headerSize, size1);
    write (start1, headerIn1, start2, headerSize - headerIn1, header);
    const int bodyStart1 = start1 + headerIn1;
    const int bodySize1 = size1 - headerIn1;
    const int bodyStart2 = start2 + (headerSize - headerIn1);
    write (bodyStart1, bodySize1, bodyStart2, size - bodySize1, data);

    fifo.finishedWrite (headerSize + size);
    return true;
}

bool MidiSender::Queue::pop (std::vector<std::uint8_t>& message)
{
    constexpr int headerSize = (int) sizeof (std::uint32_t);

    if (fifo.getNumReady() < headerSize)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToRead (headerSize, start1, size1, start2, size2);
    std::uint8_t header[headerSize];
    read (start1, size1, start2, size2, header);
    fifo.finishedRead (headerSize);

    std::uint32_t length = 0;
    std::memcpy (&length, header, (size_t) headerSize);

    fifo.prepareToRead ((int) length, start1, size1, start2, size2);
    jassert (size1 + size2 == (int) length); // records are published whole
    message.resize (length);
    read (start1, size1, start2, size2, message.data());
    fifo.finishedRead ((int) length);
    return true;
}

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

void MidiSender::run()
{
    std::vector<std::uint8_t> message;
    message.reserve (256);

    while (! quit.load())
    {
        while (sem_wait (&wakeUp) != 0 && errno == EINTR)
        {
        }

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
