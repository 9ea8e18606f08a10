// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

START_JUCE_APPLICATION (orbinApplication)
