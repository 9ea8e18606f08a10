#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of the controller-input fuzz target (input format: see
RemoteInputFuzz.cpp): valid controller messages and the malformed kinds, in sequences that
reach the surface's pages, record, play, undo and the project values."""
import os
import struct
import sys

ID = bytes([0x00, 0x21, 0x5A])  # the manufacturer ID of surface/RemoteDialogue.h


def sysex(command, *data):
    return bytes([0xF0]) + ID + bytes([command, *data]) + bytes([0xF7])


def msg(raw):
    return bytes([len(raw)]) + raw


def value(selector, v):
    return bytes([0xFF, selector]) + struct.pack("<i", v)


TICK = bytes([0xFE])


def button(i, down):
    return msg(sysex(0x08, i, 0x7F if down else 0))


seeds = {
    "pad_press_release": msg(sysex(0x06, 5, 0x7F)) + msg(sysex(0x06, 5, 0x01)) + msg(sysex(0x06, 5, 0)),
    "all_pads": b"".join(msg(sysex(0x06, i, 0x7F)) for i in range(61)),
    "knobs": msg(sysex(0x0B, 0, 3)) + msg(sysex(0x0A, 0, 5)) + msg(sysex(0x0B, 3, 127)),
    "slider": msg(sysex(0x0D, 0)) + msg(sysex(0x0D, 127)),
    "hold_settings": button(0, True) + button(1, True) + button(1, False) + button(0, False) + TICK,
    "hold_loop_then_scene": button(3, True) + button(4, True) + button(3, False) + button(4, False),
    "play_toggle": button(5, True) + button(5, False) + TICK + button(5, True),
    "record": value(11, 1) + button(2, True) + button(2, False) + value(9, 480) + TICK + value(9, 1000) + TICK,
    "record_armed_blink": value(12, 1) + value(9, 0) + TICK + value(9, 500) + TICK + value(9, 961) + TICK,
    "undo_redo": value(13, 90) + value(13, 100) + TICK + button(8, True) + button(8, False) + button(9, True),
    "eleven_tracks": b"".join(value(14, 1) for _ in range(11)) + button(1, True) + TICK,
    "project_values": value(0, 300) + value(1, 200) + value(2, 130) + value(3, 0x7FFFFFFF) + value(4, -1)
    + value(5, 0x12345678) + value(15, 3) + TICK,
    "destroyed_before_posted_calls_run": msg(sysex(0x06, 4, 0x7F)) + bytes([0xFD]) + msg(sysex(0x06, 4, 0)),
    "malformed_empty": bytes([0]),
    "malformed_short": msg(bytes([0xF0]) + ID + bytes([0x06, 0x05, 0xF7])),
    "malformed_no_data": msg(sysex(0x06)),
    "malformed_missing_f7": msg(bytes([0xF0]) + ID + bytes([0x06, 0x05, 0x7F])),
    "malformed_wrong_id": msg(bytes([0xF0, 0x7D, 0x00, 0x00, 0x06, 0x05, 0x7F, 0xF7])),
    "malformed_unknown_command": msg(sysex(0x0E, 1, 2)),
    "malformed_index_out_of_range": msg(sysex(0x06, 61, 0x7F)) + msg(sysex(0x08, 14, 1)) + msg(sysex(0x0B, 4, 1)),
    "extra_data_bytes": msg(sysex(0x06, 5, 0x7F, 0)) + msg(sysex(0x0D, 1, 2)),
    "malformed_status_inside": msg(sysex(0x06, 5, 0x90)),
    "note_and_clock": msg(bytes([0x90, 60, 100])) + msg(bytes([0x80, 60, 0])) + msg(bytes([0xF8])),
    "keep_alive_frame": msg(bytes([0xF0]) + ID + bytes([0xF7])),
    # The pages: the keyboard page's octave buttons and live macro knobs, the settings page's
    # knobs, buttons, slider and blink, the loop page's pads with a long press, a reconnection.
    "keyboard_page": value(18, 0b111 | (2 << 3) | (40 << 5)) + button(7, True) + button(7, False)
    + msg(sysex(0x0B, 2, 5)) + value(16, 200) + msg(sysex(0x0A, 2, 3)) + button(6, True) + button(6, False),
    "settings_page": button(0, True) + msg(sysex(0x0B, 0, 5)) + msg(sysex(0x0A, 1, 1)) + msg(sysex(0x0B, 2, 9))
    + msg(sysex(0x0B, 3, 2)) + TICK + value(16, 2100 + (960 << 8)) + button(7, True) + button(7, False)
    + button(10, True) + button(10, False) + msg(sysex(0x0D, 40)) + msg(sysex(0x0D, 0)) + value(16, 10 + (1921 << 8))
    + button(0, False),
    "loop_page_long_press": value(18, 0b1010) + value(18, 0b1011) + button(3, True) + msg(sysex(0x06, 1, 0x7F))
    + value(16, 1500) + msg(sysex(0x06, 1, 0)) + msg(sysex(0x06, 0, 0x7F)) + msg(sysex(0x06, 0, 0))
    + msg(sysex(0x0B, 0, 3)) + button(1, True) + button(3, False),
    "reconnect_dump": value(2, 3) + value(17, 0) + TICK + value(2, 0) + value(17, 0) + TICK,
}

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
