// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/RemotePage.h"

// The scene-loop page has no object of its own yet.
std::unique_ptr<RemotePage> makeSceneLoopPage (const RemotePageContext&)
{
    return nullptr;
}
