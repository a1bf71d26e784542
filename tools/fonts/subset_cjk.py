#!/usr/bin/env python3
"""Cuts the app's own Chinese faces out of the system's Noto CJK collections.

The system collections hold every CJK region's glyphs (20-27 MB a file); the
app draws only the handbook's characters, its own words and what a reader
types. The cut faces keep the Simplified Chinese face's outlines, metrics and
layout features unchanged for:
  - every character of the given text files (the handbook, the screens' words),
  - with --common, the 3,755 common characters of GB 2312 (what a reader most
    likely types; the faces for the screens' own words go without),
  - Latin, general and CJK punctuation, full-width forms.
A character outside that still shows: the font system falls back to the full
system face for it.

Each cut face gets a family name of its own, so that it never shadows the
system face it came from.

usage: subset_cjk.py chars OUT_TXT [--common] TEXT_FILE...
           the characters to keep, written only when they changed (so an
           edit that adds no character cuts nothing again)
       subset_cjk.py cut SOURCE INDEX FAMILY CHARS_TXT OUT_FILE
           one face of a collection (INDEX: its place in the .ttc)
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont


def gb2312_level1():
    chars = set()
    for hi in range(0xB0, 0xD8):
        for lo in range(0xA1, 0xFF):
            try:
                chars.add(bytes([hi, lo]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def wanted_characters(text_files, common):
    chars = set()
    for f in text_files:
        chars |= set(Path(f).read_text(encoding="utf-8"))
    if common:
        chars |= gb2312_level1()
    ranges = [(0x20, 0x7F), (0xA0, 0x180), (0x2000, 0x2070), (0x2190, 0x2200),
              (0x25A0, 0x2600), (0x3000, 0x3040), (0xFE30, 0xFE50), (0xFF00, 0xFFF0)]
    for lo, hi in ranges:
        chars |= {chr(c) for c in range(lo, hi)}
    return {ord(c) for c in chars if ord(c) >= 0x20}


def rename(font, family):
    """Family, full and PostScript names follow the new family; the style
    (Regular, Bold) is the source's."""
    names = font["name"]
    style = names.getDebugName(17) or names.getDebugName(2) or "Regular"
    full = family if style == "Regular" else f"{family} {style}"
    ps = (family + "-" + style).replace(" ", "")
    for rec in list(names.names):
        if rec.nameID in (1, 16):
            names.setName(family, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID in (3, 4):
            names.setName(full, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 6:
            names.setName(ps, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [ps]
        top = cff.topDictIndex[0]
        if hasattr(top, "FullName"):
            top.FullName = full
        if hasattr(top, "FamilyName"):
            top.FamilyName = family


def cut(source, index, out_file, family, unicodes):
    options = subset.Options()
    options.layout_features = ["*"]       # shaping as with the full face
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.font_number = index
    font = TTFont(source, fontNumber=index, lazy=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    rename(font, family)
    tmp = Path(str(out_file) + ".part")
    font.save(tmp)
    tmp.replace(out_file)


def main(argv):
    if len(argv) >= 4 and argv[1] == "chars":
        out = Path(argv[2])
        files = argv[3:]
        common = bool(files) and files[0] == "--common"
        if common:
            files = files[1:]
        text = "".join(chr(c) for c in sorted(wanted_characters(files, common)))
        if not out.exists() or out.read_text(encoding="utf-8") != text:
            out.parent.mkdir(parents=True, exist_ok=True)
            out.write_text(text, encoding="utf-8")
        return 0
    if len(argv) == 7 and argv[1] == "cut":
        _, _, source, index, family, chars, out_file = argv
        unicodes = {ord(c) for c in Path(chars).read_text(encoding="utf-8")}
        Path(out_file).parent.mkdir(parents=True, exist_ok=True)
        cut(source, int(index), out_file, family, unicodes)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
