// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An entry of a launch queue: what happens, at which tick, to which object. A plain value, so
// that the queues keep it in fixed room and the FIFOs copy it without allocating.
template <typename TypeEnum, typename Target>
struct TimedEvent
{
    using Type = TypeEnum;

    Type type {};
    double tick = 0.0;
    Target* target = nullptr;
};
