#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds Lekton-Bold.ttf, the one TrueType font the program embeds, from the two WOFF subsets
of the npm package @fontsource/lekton 5.3.0 kept beside this script.

A developer tool, not part of the build: the build embeds the committed Lekton-Bold.ttf.
Needs fontTools (Debian: apt-get install python3-fonttools); run it with the Python that has it:

    /usr/bin/python3 resources/fonts/make_ttf.py [output.ttf]

The inputs are checked against the sha256 sums in README.md before they are read. The output is
the same bytes on every run with the same fontTools (Debian 12's 4.38.0 made the committed file),
so README.md can give its sum too; the script prints it.
"""

import hashlib
import re
import sys
from pathlib import Path

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

HERE = Path(__file__).resolve().parent
SOURCES = ["lekton-latin-700-normal.woff", "lekton-latin-ext-700-normal.woff"]
OUTPUT = HERE / "Lekton-Bold.ttf"
FAMILY, STYLE = "Lekton", "Bold"


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def readme_sums():
    sums = {}
    for line in (HERE / "README.md").read_text(encoding="utf-8").splitlines():
        m = re.fullmatch(r"\|\s*([\w.-]+)\s*\|\s*([0-9a-f]{64})\s*\|", line.strip())
        if m:
            sums[m.group(1)] = m.group(2)
    return sums


def check_sources():
    sums = readme_sums()
    for name in SOURCES:
        if name not in sums:
            sys.exit(f"README.md gives no sha256 for {name}")
        actual = sha256(HERE / name)
        if actual != sums[name]:
            sys.exit(f"{name}: sha256 {actual}, README.md says {sums[name]}; refusing to use it")


def glyph_data(font, glyph_name):
    glyf = font["glyf"]
    g = glyf[glyph_name]
    coords, ends, flags = g.getCoordinates(glyf)
    return list(coords), list(ends), [f & 1 for f in flags], font["hmtx"][glyph_name][0]


def verify(merged, sources):
    """Every character of every subset maps to the same outline and advance as in its subset,
    and nothing else is mapped."""
    merged_cmap = merged.getBestCmap()
    expected = set()
    for src in sources:
        cmap = src.getBestCmap()
        expected |= set(cmap)
        for code, name in cmap.items():
            if code == 0x20 and src is not sources[0]:
                continue  # both subsets carry the space; the first one's is kept
            if glyph_data(merged, merged_cmap[code]) != glyph_data(src, name):
                sys.exit(f"U+{code:04X} differs from its subset after merging")
    if set(merged_cmap) != expected:
        sys.exit("the merged character map is not the union of the subsets'")
    names = merged["name"]
    if names.getDebugName(1) != FAMILY or names.getDebugName(2) != STYLE:
        sys.exit(f"merged font is {names.getDebugName(1)!r} {names.getDebugName(2)!r}")


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    check_sources()
    paths = [str(HERE / name) for name in SOURCES]
    sources = [TTFont(p) for p in paths]

    # The subsets share only .notdef, .null, nonmarkingreturn and space; the merger keeps the
    # first subset's for the character map and the second's as unused copies.
    merged = Merger().merge(paths)
    merged.flavor = None  # plain TrueType, not WOFF

    # Fixed dates so that the bytes (and so the checksum) do not depend on when this ran.
    head = merged["head"]
    head.created = sources[0]["head"].created
    head.modified = sources[0]["head"].modified
    merged.recalcTimestamp = False

    verify(merged, sources)
    merged.save(str(output))

    # What was written is what is verified: read it back.
    verify(TTFont(str(output)), sources)
    cmap = TTFont(str(output)).getBestCmap()
    probe = "^`éüßûäłőŠ"
    print(f"{output}: {len(cmap)} characters, sha256 {sha256(output)}")
    print("has:    " + "".join(c for c in probe if ord(c) in cmap))
    print("lacks:  " + "".join(c for c in probe if ord(c) not in cmap))


if __name__ == "__main__":
    main()
