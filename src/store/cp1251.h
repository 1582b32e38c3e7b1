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

}  // namespace mirtal
