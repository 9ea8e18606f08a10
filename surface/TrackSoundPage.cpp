// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/RemotePage.h"

// The track-sound page has no object of its own yet.
std::unique_ptr<RemotePage> makeTrackSoundPage (const RemotePageContext&)
{
    return nullptr;
}
