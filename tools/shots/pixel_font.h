// A 5x7 pixel font for the sheet's captions: screen names and row labels
// only, so letters, digits and a little punctuation are enough.
#pragma once

#include <string_view>

namespace sheet {

inline constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// Rows of the glyph, top first, bit 4 the leftmost pixel; lower case draws
// as upper case, anything unknown as a box.
const unsigned char* Glyph(char c);

// Width in font pixels of `text`, a one-pixel gap between letters.
int TextWidth(std::string_view text);

}  // namespace sheet
