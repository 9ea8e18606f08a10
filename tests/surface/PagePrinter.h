// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pages in the tests' failure messages.
#include "model/Pages.h"

#include <ostream>

inline std::ostream& operator<< (std::ostream& os, Page page) { return os << "page " << static_cast<int> (page); }
