// Feeds arbitrary bytes to the INI reader and writer: the first byte picks the
// names and the operation, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "scratch_file.h"
#include "store/ini_file.h"

namespace {

// A section or key name of the kind the program uses: letters and digits.
std::string NameFrom(const std::string& bytes, std::size_t from, std::size_t length) {
  std::string name;
  for (std::size_t i = from; i < bytes.size() && name.size() < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    name += static_cast<char>("abcdefghijklmnopqrstuvwxyz0123456789SG"[c % 38]);
  }
  return name.empty() ? std::string("1") : name;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = mirtal::fuzz::ScratchFile("ridazoVI.ini");
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  mirtal::fuzz::WriteScratch(path, data + 1, size - 1);
  mirtal::IniFile ini(path);
  const std::string section = NameFrom(bytes, 0, 1 + data[0] % 4);
  const std::string key = NameFrom(bytes, bytes.size() / 2, 1 + data[0] % 3);
  const std::string other = NameFrom(bytes, bytes.size() / 3, 2);
  const std::string before = ini.Read(section, other);
  if (ini.Read(section, key).size() > mirtal::IniFile::kMaxValue * 3) __builtin_trap();
  if (data[0] & 0x80) {
    try {
      ini.Write(section, key, "0,5");
    } catch (const mirtal::Error&) {
      return 0;
    }
    if (ini.Read(section, key) != "0,5") __builtin_trap();  // the write must read back
    if (Lower(other) != Lower(key) && ini.Read(section, other) != before)
      __builtin_trap();  // nothing else is lost
  }
  return 0;
}
