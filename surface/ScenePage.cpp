// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/RemotePage.h"

// The scene page has no object of its own yet.
std::unique_ptr<RemotePage> makeScenePage (const RemotePageContext&)
{
    return nullptr;
}
