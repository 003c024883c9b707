#!/usr/bin/env python3
"""Writes the Unicode tables of the played phones' storage (StorageNameFolding.h): how a storage that
folds case as the kernel's casefolding does finds a name. Each code point maps to the full case folding of
its canonical decomposition, decomposed again (Hangul syllables are left to the header, which decomposes
them by rule); combining marks carry their canonical combining class, by which the header puts them in
canonical order. The tables come from the Unicode data of the Python that runs this."""

import sys
import unicodedata


def folding(character):
    return unicodedata.normalize("NFD", unicodedata.normalize("NFD", character).casefold())


def main(output):
    foldings = []
    classes = []
    for code in range(0x110000):
        if 0xD800 <= code <= 0xDFFF or 0xAC00 <= code <= 0xD7A3:
            continue
        character = chr(code)
        folded = folding(character)
        if folded != character:
            if len(folded) > 4:
                raise SystemExit(f"U+{code:04X} folds into more than four code points")
            points = [ord(c) for c in folded] + [0] * (4 - len(folded))
            foldings.append("{ 0x%X, 0x%X, 0x%X, 0x%X, 0x%X }" % (code, *points))
        combining = unicodedata.combining(character)
        if combining:
            classes.append("{ 0x%X, %d }" % (code, combining))

    lines = [
        "// Written by StorageNameFoldingTable.py from the Unicode data %s of Python %s: do not edit."
        % (unicodedata.unidata_version, sys.version.split()[0]),
        "#pragma once",
        "",
        "namespace StorageNameFolding::Table {",
        "",
        "// Code point, then what it folds into (up to four code points, the rest 0), by code point.",
        "inline constexpr char32_t foldings[][5] = {",
    ]
    lines += ["    %s," % entry for entry in foldings]
    lines += [
        "};",
        "",
        "// Code point and canonical combining class of every combining mark, by code point.",
        "inline constexpr unsigned int combiningClasses[][2] = {",
    ]
    lines += ["    %s," % entry for entry in classes]
    lines += ["};", "", "} // namespace StorageNameFolding::Table", ""]
    with open(output, "w", encoding="ascii") as header:
        header.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
