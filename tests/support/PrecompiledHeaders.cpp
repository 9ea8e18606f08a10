// SPDX-License-Identifier: GPL-3.0-or-later
// Carries the test binaries' precompiled headers; it has no code of its own.
