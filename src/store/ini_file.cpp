#include "store/ini_file.h"

#include <atomic>
#include <optional>
#include <vector>

#include "core/cp1251.h"
#include "core/error.h"
#include "store/store_file.h"

namespace mirtal {
namespace {

std::filesystem::path g_programFolder = ".";
std::filesystem::path g_dataFolder = ".";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Case folding of Windows-1251 letters: Latin, Cyrillic and Yo.
unsigned char Fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
  if (c == 0xA8) return 0xB8;
  return c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view data) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = data.size();
    std::string_view line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = last ? data.size() : end + 1;
  }
  return lines;
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.rfind(']');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Where a section's lines lie: its header and the line after its last one.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<std::string_view>& lines,
                                       std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto s = SectionOf(lines[i]);
    if (!s || !SameName(*s, name)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionOf(lines[end])) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string_view>& lines, SectionSpan span,
                                   std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto e = EntryOf(lines[i]);
    if (e && SameName(e->key, key)) return i;
  }
  return std::nullopt;
}

std::string Value(std::string_view line) {
  std::string_view value = EntryOf(line)->value;
  value = value.substr(0, value.find('\0'));
  return Cp1251ToUtf8(value.substr(0, IniFile::kMaxValue));
}

std::atomic<std::uint64_t> g_replacements{0};
std::atomic<std::uint64_t> g_reads{0};

// Puts what `change` makes of the file's present text (Windows-1251, empty when there is
// none) in its place, under the writers' lock; fails with "Unable to write to <path>" and
// leaves the file as it was when the system refuses.
void Replace(const std::filesystem::path& path,
             const std::function<std::string(const std::string&)>& change) {
  const auto refused = [&] { return Error("Unable to write to " + PathUtf8(path)); };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw refused();
  // A store kept elsewhere through a link is replaced there, and the link stays.
  const auto target = store_file::WriteTarget(path);
  if (!target) throw refused();
  // Read, changed and replaced under the writers' lock, so that no other writer's
  // entry made meanwhile is lost.
  const bool written = store_file::ReplaceLocked(*target, [&]() -> std::optional<std::string> {
    // A store that is there but cannot be read is not written over: its entries
    // would be lost.
    bool absent = false;
    auto read = store_file::ReadWhole(*target, &absent);
    if (!read && !absent) return std::nullopt;
    // A file saved as UTF-8 elsewhere goes back to the program's own form.
    return change(read ? TextFileAsCp1251(std::move(*read)) : std::string());
  });
  if (!written) throw refused();
  ++g_replacements;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

}  // namespace

std::uint64_t IniReplacements() { return g_replacements; }
std::uint64_t IniReads() { return g_reads; }

std::string IniFile::Read(std::string_view section, std::string_view key) const {
  auto read = store_file::ReadCurrent(path_);
  ++g_reads;
  if (!read) return {};
  const std::string data = TextFileAsCp1251(std::move(*read));
  const std::string sectionBytes = Utf8ToCp1251(section);
  const std::string keyBytes = Utf8ToCp1251(key);
  const auto lines = SplitLines(data);
  const auto span = FindSection(lines, sectionBytes);
  if (!span) return {};
  const auto at = FindKey(lines, *span, keyBytes);
  if (!at) return {};
  return Value(lines[*at]);
}

IniEntries IniFile::ReadSection(std::string_view section) const {
  auto read = store_file::ReadCurrent(path_);
  ++g_reads;
  if (!read) return {};
  const std::string data = TextFileAsCp1251(std::move(*read));
  const auto lines = SplitLines(data);
  const auto span = FindSection(lines, Utf8ToCp1251(section));
  if (!span) return {};
  IniEntries entries;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (const auto e = EntryOf(lines[i]))
      entries.emplace_back(Cp1251ToUtf8(e->key), Value(lines[i]));
  }
  return entries;
}

std::vector<IniLinedSection> IniFile::ReadAll() const {
  std::vector<IniLinedSection> sections;
  auto read = store_file::ReadCurrent(path_);
  ++g_reads;
  if (!read) return sections;
  const std::string data = TextFileAsCp1251(std::move(*read));
  const auto lines = SplitLines(data);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionOf(lines[i])) {
      sections.push_back({Cp1251ToUtf8(*name), i + 1, {}});
    } else if (const auto e = EntryOf(lines[i]); e && !sections.empty()) {
      sections.back().entries.push_back({Cp1251ToUtf8(e->key), Value(lines[i]), i + 1});
    }
  }
  return sections;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionBytes = Utf8ToCp1251(section);
  const std::string keyBytes = Utf8ToCp1251(key);
  const std::string valueBytes = Utf8ToCp1251(value);
  Replace(path_, [&](const std::string& existing) {
    const auto lines = SplitLines(existing);
    std::vector<std::string> out(lines.begin(), lines.end());
    const auto span = FindSection(lines, sectionBytes);
    if (!span) {
      out.push_back("[" + sectionBytes + "]");
      out.push_back(keyBytes + "=" + valueBytes);
    } else if (const auto at = FindKey(lines, *span, keyBytes)) {
      out[*at] = std::string(EntryOf(lines[*at])->key) + "=" + valueBytes;
    } else {
      // A new key goes after the last non-blank line of its section.
      std::size_t pos = span->end;
      while (pos > span->header + 1 && Trim(lines[pos - 1]).empty()) --pos;
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(pos), keyBytes + "=" + valueBytes);
    }
    return Joined(out);
  });
}

void IniFile::WriteWhole(const std::vector<IniSection>& sections) {
  std::vector<std::string> lines;
  for (const IniSection& section : sections) {
    lines.push_back("[" + Utf8ToCp1251(section.name) + "]");
    for (const auto& [key, value] : section.entries)
      lines.push_back(Utf8ToCp1251(key) + "=" + Utf8ToCp1251(value));
  }
  const std::string content = Joined(lines);
  if (store_file::ReadCurrent(path_) == content) return;
  Replace(path_, [&](const std::string&) { return content; });
}

std::filesystem::path ProgramFolder() { return g_programFolder; }
void SetProgramFolder(std::filesystem::path folder) {
  g_programFolder = std::move(folder);
  g_dataFolder = g_programFolder;
}
std::filesystem::path DataFolder() { return g_dataFolder; }
void SetDataFolder(std::filesystem::path folder) { g_dataFolder = std::move(folder); }
std::filesystem::path ResultsStorePath() { return g_dataFolder / "ridazoVI.ini"; }
std::filesystem::path SourceTablePath() { return g_programFolder / "tivro.ini"; }

}  // namespace mirtal
