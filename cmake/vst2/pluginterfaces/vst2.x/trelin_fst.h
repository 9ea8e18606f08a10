// SPDX-License-Identifier: GPL-3.0-or-later
// Forwards the VST2 host to the free FST headers (fst-dev), with two structures given the
// sizes that plugins and JUCE's host code actually use: FST declares the speaker list as a
// flexible array and ends the pin properties right after an 8-byte short label, while
// plugins write into 8 inline speakers and past the short label. Left as declared, every
// plugin call that fills either structure writes beyond the host's allocation.
#pragma once

#define FST2VST 1
#define t_fstSpeakerArrangement trelin_fstSpeakerArrangementFlexible
#define t_fstPinProperties trelin_fstPinPropertiesShort
#define VstSpeakerArrangement trelin_fstUnusedSpeakerArrangement
#define VstPinProperties trelin_fstUnusedPinProperties
#include <pluginterfaces/fst/fst.h>
#undef VstPinProperties
#undef VstSpeakerArrangement
#undef t_fstPinProperties
#undef t_fstSpeakerArrangement

typedef struct trelinVstSpeakerArrangement_
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;

typedef struct trelinVstPinProperties_
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char reserved[48];
} VstPinProperties;

static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties must be 112 bytes");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * sizeof (VstSpeakerProperties),
               "speaker arrangement must hold 8 speakers inline");
static_assert (sizeof (VstPinProperties) == 128, "pin properties must be 128 bytes");
