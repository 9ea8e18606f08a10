// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandOver.h"

#include <cstring>

// The backing bytes match the AbstractFifo's size, so every index it hands out is a valid offset
// into storage.
SpscByteFifo::SpscByteFifo (int capacityBytes)
    : fifo (capacityBytes), storage ((size_t) capacityBytes)
{
}

// Copies a contiguous source into up to two regions, the second being the part that wraps to the
// start of storage. Either size may be zero.
void SpscByteFifo::write (int start1, int size1, int start2, int size2, const std::uint8_t* source) noexcept
{
    if (size1 > 0)
        std::memcpy (storage.data() + start1, source, (size_t) size1);
    if (size2 > 0)
        std::memcpy (storage.data() + start2, source + size1, (size_t) size2);
}

void SpscByteFifo::read (int start1, int size1, int start2, int size2, std::uint8_t* destination) const noexcept
{
    if (size1 > 0)
        std::memcpy (destination, storage.data() + start1, (size_t) size1);
    if (size2 > 0)
        std::memcpy (destination + size1, storage.data() + start2, (size_t) size2);
}

bool SpscByteFifo::push (const std::uint8_t* data, int size) noexcept
{
    // The header counts toward the room, so a 10-byte record needs 14 free bytes. A size of zero
    // or less is refused.
    if (size <= 0 || fifo.getFreeSpace() < headerSize + size)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (headerSize + size, start1, size1, start2, size2);

    // Header and body are written before the one finishedWrite that publishes them.
    const auto length = (std::uint32_t) size;
    std::uint8_t header[headerSize];
    std::memcpy (header, &length, (size_t) headerSize);

    // The header itself may straddle the wrap. With 16 bytes of storage and start1 at 14, size1 is
    // 2, so two header bytes go at 14-15, two at 0-1, and the body starts at start2 + 2.
    const int headerIn1 = juce::jmin (headerSize, size1);
    write (start1, headerIn1, start2, headerSize - headerIn1, header);
    const int bodyStart1 = start1 + headerIn1;
    const int bodySize1 = size1 - headerIn1;
    const int bodyStart2 = start2 + (headerSize - headerIn1);
    // Whatever part of the body doesn't fit after the header in the first region goes at the start
    // of the second, after any header bytes already placed there.
    write (bodyStart1, bodySize1, bodyStart2, size - bodySize1, data);

    // Publishes header and body together, so the consumer never sees a length without its bytes.
    fifo.finishedWrite (headerSize + size);
    return true;
}

bool SpscByteFifo::pop (std::vector<std::uint8_t>& record)
{
    if (fifo.getNumReady() < headerSize)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToRead (headerSize, start1, size1, start2, size2);
    std::uint8_t header[headerSize];
    read (start1, size1, start2, size2, header);
    fifo.finishedRead (headerSize);

    // The length is in native byte order on both sides, since producer and consumer run in the
    // same process.
    std::uint32_t length = 0;
    std::memcpy (&length, header, (size_t) headerSize);

    // The header is released before the body is reserved. The assert relies on push having
    // published the length and its bytes in one finishedWrite.
    fifo.prepareToRead ((int) length, start1, size1, start2, size2);
    jassert (size1 + size2 == (int) length); // records are published whole
    record.resize (length);
    read (start1, size1, start2, size2, record.data());
    fifo.finishedRead ((int) length);
    return true;
}
