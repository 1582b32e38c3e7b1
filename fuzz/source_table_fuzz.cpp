// Feeds arbitrary bytes to the source table reader as tivro.ini, the first byte
// picking the source from 2 to 18: it gets a caption and a preset for each input row
// it shows, each valid UTF-8 text; a preset is a number or fails with the
// conversion's message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/numbers.h"
#include "emissions/source_catalogue.h"
#include "scratch_file.h"
#include "store/ini_file.h"

namespace {

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += length;
  }
  return true;
}

void Check(const std::string& text) {
  if (text.size() > mirtal::IniFile::kMaxValue * 3 || !IsUtf8(text)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = mirtal::fuzz::ScratchFile("tivro.ini");
  if (size == 0) return 0;
  mirtal::fuzz::WriteScratch(path, data + 1, size - 1);
  const int source = 2 + data[0] % 17;
  const mirtal::SourceTexts texts = mirtal::ReadSourceTexts(mirtal::IniFile(path), source);
  const auto rows = static_cast<std::size_t>(mirtal::LayoutOfSource(source).inputRows);
  if (texts.captions.size() != rows || texts.presets.size() != rows) __builtin_trap();
  Check(texts.title);
  for (const std::string& caption : texts.captions) Check(caption);
  for (const std::string& preset : texts.presets) {
    Check(preset);
    try {
      mirtal::TextToNumber(preset, ',');
    } catch (const mirtal::Error& e) {
      const std::string message = e.what();
      if (message != "'" + preset + "' is not a valid floating point value" &&
          message != "Floating point overflow")
        __builtin_trap();
    }
  }
  return 0;
}
