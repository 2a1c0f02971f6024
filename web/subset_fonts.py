#!/usr/bin/env python3
"""The page's two text faces, cut down to the characters the game can draw,
so that the first visit downloads a third of a megabyte less. Kept: every
character of the game's own texts (string literals in src/, strings in
assets/*.json) and what a player may type into the review field (Latin
letters with their accents, punctuation, currency signs, arrows). Hinting
and the 'kern' table stay, as SDL_ttf draws with FreeType's hinter and
kerns through 'kern' alone, so text looks as it does with the whole fonts.

A character of the game's texts that the face itself lacks fails the run
with the file it comes from: it would draw as a box.

subset_fonts.py --sources ROOT --out DIR FONT...   write DIR/<font name>
subset_fonts.py --sources ROOT --check FONT...     only check (for the tests)

Needs Debian's python3-fonttools (scripts/setup installs it)."""
import argparse
import json
import os
import re
import sys
import tempfile

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("subset_fonts: fontTools is missing: install python3-fonttools (scripts/setup does)")

# What a review may hold beyond the game's own texts.
TYPED = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x00FF),  # Latin-1 Supplement
    (0x0100, 0x017F),  # Latin Extended-A
    (0x2000, 0x206F),  # General Punctuation
    (0x20A0, 0x20CF),  # Currency Symbols
    (0x2190, 0x21FF),  # Arrows
    (0x2122, 0x2122),  # trade mark sign
    (0xFFFD, 0xFFFD),  # replacement character, for text that did not decode
]
SOURCE_SUFFIXES = (".cpp", ".h")


def _decode_literal(body):
    """The characters of a C++ string literal's body, escapes resolved. Runs
    of \\x and octal escapes are bytes and read as UTF-8, as the renderer does."""
    out, pending = [], bytearray()

    def flush():
        if pending:
            out.append(pending.decode("utf-8", errors="ignore"))
            pending.clear()

    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            flush()
            out.append(c)
            i += 1
            continue
        nxt = body[i + 1] if i + 1 < len(body) else ""
        if nxt == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            digits = m.group(0) if m else ""
            pending.append(int(digits, 16) & 0xFF if digits else 0)
            i += 2 + len(digits)
        elif nxt in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            pending.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        elif nxt in "uU":
            width = 4 if nxt == "u" else 8
            flush()
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        else:
            flush()
            out.append({"n": "\n", "t": "\t"}.get(nxt, nxt))
            i += 2
    flush()
    return "".join(out)


def _raw_prefix(text, i):
    """Whether the R at i starts a raw string (R"(...)", u8R"(...)"), not a name ending in R."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i] in ("", "u8", "u", "U", "L")


def _in_number(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "'."):
        j -= 1
    return j < i and text[j].isdigit()


def literals_of_cpp(text):
    """The string and character literals of C++ source, comments skipped."""
    found, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif text.startswith('R"', i) and _raw_prefix(text, i):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end
            found.append((text[open_paren + 1:end], text.count("\n", 0, i) + 1))
            i = end + len(delimiter) + 2
        elif text[i] in "\"'":
            if text[i] == "'" and _in_number(text, i):  # a digit separator, as in 60'000
                i += 1
                continue
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            found.append((_decode_literal(text[i + 1:j]), text.count("\n", 0, i) + 1))
            i = j + 1
        else:
            i += 1
    return found


def strings_of_json(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings_of_json(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings_of_json(v)


def drawn_characters(root):
    """Every character of the game's own texts, with one place it comes from."""
    where = {}

    def note(text, place):
        for ch in text:
            if ch >= " ":
                where.setdefault(ch, place)

    for top, _, files in sorted(os.walk(os.path.join(root, "src"))):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(top, name)
                with open(path, encoding="utf-8") as f:
                    for body, line in literals_of_cpp(f.read()):
                        note(body, f"{os.path.relpath(path, root)}:{line}")
    for top, _, files in sorted(os.walk(os.path.join(root, "assets"))):
        for name in sorted(files):
            if name.endswith(".json"):
                path = os.path.join(top, name)
                with open(path, encoding="utf-8") as f:
                    for s in strings_of_json(json.load(f)):
                        note(s, os.path.relpath(path, root))
    return where


def kept_characters(drawn):
    kept = {chr(c) for first, last in TYPED for c in range(first, last + 1)}
    return kept | set(drawn)


def subset_font(source, target, kept):
    options = subset.Options()
    options.layout_features = ["*"]
    options.legacy_kern = True       # SDL_ttf kerns with 'kern', not GPOS
    options.hinting = True
    options.hinting_tables = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True    # the box of a missing glyph stays a box
    options.recalc_timestamp = False  # the same input gives the same bytes
    options.drop_tables += ["FFTM"]  # the font editor's own dates
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in sorted(kept)])
    subsetter.subset(font)
    subset.save_font(font, target, options)
    font.close()


def check_font(original, made, drawn, kept):
    """Problems of one face: texts it cannot draw, and kept glyphs the cut lost."""
    problems = []
    with TTFont(original) as font:
        full = font.getBestCmap()
    with TTFont(made) as font:
        cut = font.getBestCmap()
    name = os.path.basename(original)
    for ch, place in sorted(drawn.items()):
        if ord(ch) not in full:
            problems.append(f"{place}: {ch!r} (U+{ord(ch):04X}) has no glyph in {name}: it would draw as a box")
    lost = sorted(c for c in (ord(ch) for ch in kept) if c in full and c not in cut)
    if lost:
        problems.append(f"{name}: the cut font lost {', '.join(f'U+{c:04X}' for c in lost[:10])}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sources", required=True, help="the tree whose src/ and assets/ hold the texts")
    parser.add_argument("--out", help="folder for the cut fonts")
    parser.add_argument("--check", action="store_true", help="cut into a temporary folder and only check")
    parser.add_argument("fonts", nargs="+")
    args = parser.parse_args()
    if not args.out and not args.check:
        parser.error("--out or --check is needed")

    drawn = drawn_characters(args.sources)
    kept = kept_characters(drawn)
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        folder = scratch if args.check else args.out
        os.makedirs(folder, exist_ok=True)
        for source in args.fonts:
            target = os.path.join(folder, os.path.basename(source))
            partial = target + ".part"
            subset_font(source, partial, kept)
            problems += check_font(source, partial, drawn, kept)
            os.replace(partial, target)
    for p in problems:
        print(f"subset_fonts: {p}", file=sys.stderr)
    if problems:
        return 1
    if args.check:
        extra = sorted(ch for ch in drawn if ord(ch) > 0x7E)
        print(f"subset_fonts: the cut fonts draw every character of the game's texts "
              f"({len(drawn)} kinds, beyond ASCII: {''.join(extra) or 'none'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
