#pragma once

#include <string>
#include <string_view>

namespace mirtal {

// Windows-1251 bytes to UTF-8. The one unassigned byte (0x98) maps to U+0098,
// as Windows maps it, so every byte survives a round trip.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251; a character the code page lacks, or a broken UTF-8
// sequence, becomes "?", as Windows writes it.
std::string Utf8ToCp1251(std::string_view text);

// A text file's bytes in Windows-1251, in whichever of the two encodings it was saved:
// one that begins with the UTF-8 mark, or whose bytes are valid UTF-8 and hold a
// character beyond ASCII, is UTF-8 (a Windows-1251 text with Cyrillic letters never
// is) and is converted; any other is Windows-1251 already and comes back unchanged.
std::string TextFileAsCp1251(std::string bytes);

}  // namespace mirtal
