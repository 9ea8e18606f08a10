// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/RemotePage.h"

// The settings page has no object of its own yet.
std::unique_ptr<RemotePage> makeSettingsPage (const RemotePageContext&)
{
    return nullptr;
}
