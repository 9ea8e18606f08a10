# SPDX-License-Identifier: GPL-3.0-or-later
# The VST2 host builds against Debian's FST headers through a small forwarding directory
# that corrects two structure sizes (see cmake/vst2/pluginterfaces/vst2.x/trelin_fst.h).
find_path(TRELIN_FST_HEADER pluginterfaces/fst/fst.h REQUIRED)
set(TRELIN_VST2_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/vst2)
