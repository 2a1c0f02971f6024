#!/usr/bin/env python3
"""The font cut's reading of the game's texts, and what it refuses: a
character hidden in an escape must still be found, a comment's must not
count, and a text the face cannot draw fails with its place.

subset_fonts_test.py (GLINTORA_FONT_DIR: where Debian's DejaVu fonts are)"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import subset_fonts  # noqa: E402

FONT_DIR = os.environ.get("GLINTORA_FONT_DIR", "/usr/share/fonts/truetype/dejavu")
REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")


class TreeCase(unittest.TestCase):
    def tree(self, files):
        """A source tree of these files, removed after the test."""
        root = tempfile.mkdtemp(prefix="glintora-fonts-")
        self.addCleanup(shutil.rmtree, root)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return root


class ReadingTheTexts(TreeCase):
    def test_literals_give_their_characters_and_comments_none(self):
        cases = [
            ('label("\\u2713");', "\u2713"),
            ('s = "\\xE2\\x86\\x92 next";', "\u2192"),         # UTF-8 spelt as bytes
            ('s = "\\342\\202\\254";', "\u20ac"),              # ... and as octal
            ('s = u8"caf\u00e9";', "\u00e9"),
            ('s = R"(\u2605 raw)";', "\u2605"),
            ('// \u263a in a comment\n/* \u2603 */ s = "";', ""),
            ('long n = 60\'000; s = "\u00bd";', "\u00bd"),      # a digit separator is no quote
            ('s = "a \\" \u00b5";', "\u00b5"),                  # an escaped quote ends nothing
            ("c = '\u00a7';", "\u00a7"),
        ]
        for source, wanted in cases:
            with self.subTest(source=source):
                drawn = subset_fonts.drawn_characters(self.tree({"src/a.cpp": source}))
                self.assertEqual("".join(sorted(ch for ch in drawn if ord(ch) > 0x7E)), wanted)

    def test_json_keys_and_values_count(self):
        drawn = subset_fonts.drawn_characters(self.tree({"assets/gems.json": '{"n\u00e4me": ["Ros\u00e9", {"x": "\u2666"}]}'}))
        self.assertTrue({"\u00e4", "\u00e9", "\u2666"} <= set(drawn))


class Cutting(TreeCase):
    def test_a_text_the_face_lacks_fails_with_its_place(self):
        root = self.tree({"src/ui/caption.cpp": 'auto a = "ok";\nauto b = "\U0001F48E gem";\n'})
        drawn = subset_fonts.drawn_characters(root)
        kept = subset_fonts.kept_characters(drawn)
        out = os.path.join(root, "cut.ttf")
        subset_fonts.subset_font(REGULAR, out, kept)
        problems = subset_fonts.check_font(REGULAR, out, drawn, kept)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("src/ui/caption.cpp:2", problems[0])
        self.assertIn("U+1F48E", problems[0])

    def test_the_cut_keeps_the_games_symbols_and_what_a_review_may_hold(self):
        root = self.tree({"src/a.cpp": 's = "\\u2713";'})
        drawn = subset_fonts.drawn_characters(root)
        kept = subset_fonts.kept_characters(drawn)
        out = os.path.join(root, "cut.ttf")
        subset_fonts.subset_font(REGULAR, out, kept)
        self.assertEqual(subset_fonts.check_font(REGULAR, out, drawn, kept), [])
        from fontTools.ttLib import TTFont
        with TTFont(out) as cut:
            cmap = cut.getBestCmap()
            tables = set(cut.keys())
        for ch in "\u2713\u00d7\u0141\u2014\u20ac\u2192\u00ff":
            self.assertIn(ord(ch), cmap, f"U+{ord(ch):04X}")
        self.assertNotIn(0x0416, cmap, "Cyrillic is not kept")
        for table in ("kern", "fpgm", "prep", "cvt ", "gasp"):
            self.assertIn(table, tables, f"the renderer needs '{table}'")


if __name__ == "__main__":
    unittest.main()
