#include "map/map_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#endif

#include "core/error.h"
#include "core/fault.h"
#include "core/file.h"
#include "store/store_file.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSheetNameLength = 31;
constexpr double kNarrowest = 6;
constexpr double kWidest = 60;

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char b) { return !IsContinuation(b); }));
}

// The text's first `count` characters, never half of one.
std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    if (!IsContinuation(text[end]) && seen++ == count) break;
  }
  return std::string(text.substr(0, end));
}

// The text's characters with the capitals of the Latin and Cyrillic alphabets made small, as
// Excel compares sheet names; a byte that is not UTF-8 stands for itself.
std::u32string Folded(std::string_view text) {
  std::u32string folded;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    int k = 1;
    for (; k < length && i + k < text.size() && IsContinuation(text[i + k]); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (k < length) c = lead, k = 1;
    i += k;
    if (c >= U'A' && c <= U'Z') c += 0x20;
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 0x20;
    else if (c >= 0x410 && c <= 0x42F) c += 0x20;
    else if (c >= 0x400 && c <= 0x40F) c += 0x50;
    folded += c;
  }
  return folded;
}

std::string Clean(std::string name) {
  for (char& c : name)
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
  name = FirstCharacters(name, kSheetNameLength);
  if (!name.empty() && name.front() == '\'') name.front() = '_';
  if (!name.empty() && name.back() == '\'') name.back() = '_';
  return name;
}

Error Refused(const fs::path& path) { return Error("Unable to write to " + PathUtf8(path)); }

// Numbers go into the sheets' XML through printf, which would write the decimal separator of
// the locale that Qt takes from the environment on Linux; Windows' C library stays in the C
// locale, which the program never changes there.
class ClassicNumbers {
 public:
#ifdef _WIN32
  ClassicNumbers() {}  // nothing to change there
#else
  ClassicNumbers()
      : classic_(newlocale(LC_ALL_MASK, "C", nullptr)),
        previous_(classic_ ? uselocale(classic_) : nullptr) {}
  ~ClassicNumbers() {
    if (!classic_) return;
    uselocale(previous_);
    freelocale(classic_);
  }

 private:
  locale_t classic_;
  locale_t previous_;
#endif
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;
};

// The path as the C library's narrow file functions take it, by which libxlsxwriter opens its
// files; nothing where the system's narrow code page cannot name it.
std::optional<std::string> NarrowPath(const fs::path& path) {
#ifdef _WIN32
  if (GetACP() == CP_UTF8) return PathUtf8(path);
  BOOL lost = FALSE;
  const std::wstring& wide = path.native();
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, &lost);
  if (length <= 0 || lost) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, narrow.data(), length,
                      nullptr, &lost);
  return lost ? std::nullopt : std::optional(narrow);
#else
  return path.native();
#endif
}

// The temporary folder, by a name the narrow code page holds: its 8.3 name where the long
// one has characters beyond the code page (a user's own name).
std::optional<std::string> NarrowTemporaryFolder() {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) return std::nullopt;
  if (auto narrow = NarrowPath(folder)) return narrow;
#ifdef _WIN32
  std::wstring brief(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetShortPathNameW(folder.c_str(), brief.data(), static_cast<DWORD>(brief.size()));
    if (size == 0) return std::nullopt;
    const bool whole = size < brief.size();
    brief.resize(size);
    if (whole) return NarrowPath(brief);
  }
#else
  return std::nullopt;
#endif
}

// A name in `folder` that nothing has, plain ASCII so that every code page holds it.
fs::path FreeName(const fs::path& folder) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 random(std::random_device{}());
  fs::path name;
  std::error_code ec;
  do {
    std::string part;
    for (int k = 0; k < 8; ++k) part += kLetters[random() % 36];
    name = folder / ("mirtal-workbook-" + part + ".tmp");
  } while (fs::exists(name, ec));
  return name;
}

// Where libxlsxwriter makes the workbook: beside the target, or, when the narrow code page
// cannot name the target's folder, in the temporary folder.
struct Scratch {
  fs::path file;
  std::string narrowFile;    // the same, as libxlsxwriter opens it
  std::string narrowFolder;  // where it makes its own temporary files
};

std::optional<Scratch> ScratchFor(const fs::path& target) {
  std::optional<std::string> narrow = NarrowPath(target.parent_path());
  fs::path folder = target.parent_path();
  if (!narrow) {
    narrow = NarrowTemporaryFolder();
    std::error_code ec;
    folder = fs::temp_directory_path(ec);
  }
  if (!narrow) return std::nullopt;
  const fs::path file = FreeName(folder);
  const std::string name = PathUtf8(file.filename());
  return Scratch{file, *narrow + static_cast<char>(fs::path::preferred_separator) + name, *narrow};
}

// Puts the whole workbook in place of the target by a rename beside it, so that a reader
// never sees half a file; one made in another folder is copied beside the target first.
bool Publish(const fs::path& made, const fs::path& target) {
  if (made.parent_path() == target.parent_path()) return store_file::MoveOver(made, target);
  const fs::path beside = FreeName(target.parent_path());
  std::error_code ec;
  const bool ok = fs::copy_file(made, beside, ec) && store_file::MoveOver(beside, target);
  if (!ok) fs::remove(beside, ec);
  return ok;
}

// Frees a workbook that is not to be written.
struct FreeWorkbook {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// The characters a cell takes on the screen, roughly: its text, or a figure as the format
// shows it (General at most 11 characters).
std::size_t ShownLength(const ReportCell& cell, std::optional<int> decimals) {
  if (const auto* text = std::get_if<std::string>(&cell)) return CharacterCount(*text);
  const auto* number = std::get_if<double>(&cell);
  if (!number) return 0;
  char buffer[400];
  if (decimals)
    return static_cast<std::size_t>(
        std::snprintf(buffer, sizeof buffer, "%.*f", *decimals, *number));
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, *number).ptr;
  return std::min<std::size_t>(static_cast<std::size_t>(end - buffer), 11);
}

std::string NumberFormat(int decimals) {
  return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
}

// Fills the workbook; false at the first thing libxlsxwriter refuses.
bool Fill(lxw_workbook* book, const std::vector<ReportTable>& tables) {
  lxw_format* title = workbook_add_format(book);
  format_set_bold(title);
  format_set_font_size(title, 12);
  lxw_format* header = workbook_add_format(book);
  format_set_bold(header);
  format_set_text_wrap(header);
  format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
  std::map<int, lxw_format*> numbers;
  const auto numberFormat = [&](std::optional<int> decimals) -> lxw_format* {
    if (!decimals) return nullptr;  // General
    lxw_format*& format = numbers[*decimals];
    if (!format) {
      format = workbook_add_format(book);
      format_set_num_format(format, NumberFormat(*decimals).c_str());
    }
    return format;
  };

  const std::vector<std::string> names = SheetNames(tables);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const ReportTable& table = tables[t];
    lxw_worksheet* sheet = workbook_add_worksheet(book, names[t].c_str());
    if (!sheet) return false;
    lxw_row_t row = 0;
    if (!table.title.empty() && worksheet_write_string(sheet, row++, 0, table.title.c_str(), title))
      return false;
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const std::string text = HeaderText(table.columns[c]);
      if (worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), text.c_str(), header))
        return false;
      widths.push_back(CharacterCount(text) + 1);  // bold is wider
    }
    worksheet_freeze_panes(sheet, ++row, 0);
    for (const auto& cells : table.rows) {
      for (std::size_t c = 0; c < cells.size(); ++c) {
        const std::optional<int> decimals =
            c < table.columns.size() ? table.columns[c].decimals : std::nullopt;
        const auto col = static_cast<lxw_col_t>(c);
        lxw_error error = LXW_NO_ERROR;
        if (const auto* number = std::get_if<double>(&cells[c]))
          error = worksheet_write_number(sheet, row, col, *number, numberFormat(decimals));
        else if (const auto* text = std::get_if<std::string>(&cells[c]))
          error = worksheet_write_string(sheet, row, col, text->c_str(), nullptr);
        if (error) return false;
        if (widths.size() <= c) widths.resize(c + 1);
        widths[c] = std::max(widths[c], ShownLength(cells[c], decimals));
      }
      ++row;
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const double width = std::clamp(static_cast<double>(widths[c]) + 2, kNarrowest, kWidest);
      if (worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                               nullptr))
        return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> SheetNames(const std::vector<ReportTable>& tables) {
  // Excel keeps "History" for itself.
  std::vector<std::u32string> taken{Folded("History")};
  const auto isTaken = [&](const std::string& name) {
    return std::find(taken.begin(), taken.end(), Folded(name)) != taken.end();
  };
  std::vector<std::string> names;
  for (const ReportTable& table : tables) {
    std::string base = Clean(table.sheet);
    if (base.empty()) base = "Лист" + std::to_string(names.size() + 1);
    std::string name = base;
    for (int n = 2; isTaken(name); ++n) {
      const std::string suffix = " (" + std::to_string(n) + ")";
      name = FirstCharacters(base, kSheetNameLength - suffix.size()) + suffix;
    }
    taken.push_back(Folded(name));
    names.push_back(name);
  }
  return names;
}

void WriteWorkbook(const fs::path& path, const std::vector<ReportTable>& tables) {
  for (const ReportTable& table : tables)
    for (const auto& cells : table.rows)
      for (const ReportCell& cell : cells)
        if (const auto* number = std::get_if<double>(&cell); number && !std::isfinite(*number))
          RaiseFault(std::isnan(*number) ? kInvalidOperation : kOverflow);

  std::error_code ec;
  const fs::path asked = fs::absolute(path, ec).lexically_normal();
  if (ec || asked.filename().empty() || fs::is_directory(asked, ec)) throw Refused(asked);
  // A link is replaced at its target, as the store's are.
  const std::optional<fs::path> target = store_file::WriteTarget(asked);
  const std::optional<Scratch> scratch = target ? ScratchFor(*target) : std::nullopt;
  if (!scratch) throw Refused(asked);

  const ClassicNumbers classic;
  std::string temporaries = scratch->narrowFolder;
  lxw_workbook_options options{};
  options.tmpdir = temporaries.data();
  std::unique_ptr<lxw_workbook, FreeWorkbook> book(
      workbook_new_opt(scratch->narrowFile.c_str(), &options));
  if (!book) throw Refused(asked);
  const bool filled = Fill(book.get(), tables);
  // Closing writes the file and frees the workbook, whatever it gives.
  const bool written = filled && workbook_close(book.release()) == LXW_NO_ERROR;
  const bool published = written && Publish(scratch->file, *target);
  fs::remove(scratch->file, ec);
  if (!published) throw Refused(asked);
}

}  // namespace mirtal
