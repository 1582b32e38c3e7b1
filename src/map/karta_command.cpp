/*
 * Carries out the command-line map from arguments to exit status. RunKarta parses the arguments,
 * reads the results store and then the settings, whose defaults are built from the store's values,
 * and computes the map from the request both give. All CSV text and summary lines are built in
 * memory before the first file is opened. Failures past the argument checks are thrown to one
 * handler, which removes the CSV files opened so far. The shared decimal separator is changed for
 * the run and put back on success and in that handler.
 */
#include "map/karta_command.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "core/error.h"
#include "core/file.h"
#include "core/numbers.h"
#include "map/map_calculation.h"
#include "store/ini_file.h"
#include "store/results_store.h"

namespace mirtal {

// Goes to `out` for --help and to `err` after an argument error. Its option names and exit codes
// repeat what Parse and RunKarta do, so they change together.
const char* const kKartaUsage =
    "Использование: mirtal-karta <файл настроек> [--out <папка>] [--store <файл>]\n"
    "                            [--report <папка>]\n"
    "\n"
    "Рассчитывает карту приземных концентраций без окна программы: поле каждого вещества,\n"
    "у которого есть выброс, и каждой группы суммации, как кнопка «Рассчитать» окна карты.\n"
    "\n"
    "  <файл настроек>   файл карты в виде karta.ini (его описание — docs/karta-format.md)\n"
    "  --out <папка>     куда записать файлы CSV; по умолчанию — папка файла настроек\n"
    "  --store <файл>    файл ridazoVI.ini с названиями веществ и ПДК; по умолчанию —\n"
    "                    ridazoVI.ini рядом с файлом настроек\n"
    "  --report <папка>  ещё и отчёт: концентрации в расчётных точках и на границе СЗЗ,\n"
    "                    вклады источников и заключение — <имя файла настроек>.pdf,\n"
    "                    .xlsx и -tochki.csv в этой папке\n"
    "  --help            эта справка\n"
    "\n"
    "Для каждого вещества пишет <имя файла настроек>-<номер вещества>.csv, для каждой\n"
    "группы — <имя файла настроек>-gruppa-<номер группы>.csv, в том же виде, что и экспорт\n"
    "CSV окна карты, и печатает по строке на каждое: название, максимум в мг/м³ и в долях\n"
    "ПДК без фона и с фоном, точку максимума, направление и скорость ветра, имя файла.\n"
    "С --report печатает и заключение: для границы СЗЗ и для жилой зоны по каждому\n"
    "веществу и группе — наибольшую долю ПДК с фоном, ее точку и не больше ли она 1 ПДК.\n"
    "\n"
    "Код выхода: 0 — карта рассчитана и записана; 1 — файл настроек или ridazoVI.ini\n"
    "неверен или файл не записан (тогда ни одного файла CSV и отчёта не остаётся);\n"
    "2 — неверные аргументы.\n";

namespace {

namespace fs = std::filesystem;

// An empty optional means the option was not given. RunKarta fills in the defaults for `out` and
// `store`, as they depend on the settings file's folder.
struct Arguments {
  fs::path settings;
  std::optional<fs::path> out;
  std::optional<fs::path> store;
  std::optional<fs::path> report;
};

// The arguments, or a failure saying what is wrong with them.
Arguments Parse(const std::vector<std::string>& args) {
  Arguments a;
  bool named = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // The next argument is taken as the path whatever it looks like, and the ++k keeps the loop
    // from seeing it again. An option given twice keeps its last path.
    if (arg == "--out" || arg == "--store" || arg == "--report") {
      if (k + 1 >= args.size()) throw Error("После " + arg + " нужен путь.");
      (arg == "--out" ? a.out : arg == "--store" ? a.store : a.report) = PathFromUtf8(args[++k]);
    } else if (arg.starts_with("--")) {
      throw Error("Неизвестный ключ " + arg + ".");
    } else if (named) {
      throw Error("Файл настроек назван дважды: " + arg + ".");
    } else {
      a.settings = PathFromUtf8(arg);
      named = true;
    }
  }
  if (!named) throw Error("Не назван файл настроек.");
  return a;
}

// A store's number in the decimal comma of the shipped files, or the point of a store that
// a program under another regional setting wrote.
constexpr const char* kSeparators = ",.";

// Today's date as the report's title page gives it: "25.12.2026".
std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  // The command's one thread reads the clock.
  std::strftime(text, sizeof text, "%d.%m.%Y", std::localtime(&now));
  return text;
}

}  // namespace

int RunKarta(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const ReportPdfWriter& pdf) {
  // Looked for before parsing, so help is printed with status 0 even when the other arguments are
  // wrong.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kKartaUsage;
      return 0;
    }
  }
  Arguments a;
  try {
    a = Parse(args);
  } catch (const Error& e) {
    err << "mirtal-karta: " << e.what() << "\n\n" << kKartaUsage;
    return 2;
  }
  // Refused before anything is read, since the PDF would otherwise be missed only after the whole
  // calculation.
  if (a.report && !pdf) {
    err << "mirtal-karta: эта сборка команды не пишет PDF, поэтому отчёт (--report) не "
           "записан; ни одного файла не создано.\n";
    return 1;
  }
  // The messages of the map write their figures as the window does under a Russian setting.
  const char before = DecimalSeparator();
  SetDecimalSeparator(',');
  // Declared outside the try so that the handler can see which files to remove.
  std::vector<fs::path> written;
  try {
    // For a bare "karta.ini" the folder is empty, and the default store is then "ridazoVI.ini" in
    // the current directory.
    const fs::path folder = a.settings.parent_path();
    const fs::path storePath = a.store.value_or(folder / "ridazoVI.ini");
    std::error_code ec;
    if (!fs::is_regular_file(storePath, ec))
      throw Error("Файла " + PathUtf8(storePath) +
                  " нет: названия веществ и ПДК берутся из него; укажите его ключом --store.");
    const IniFile storeFile(storePath);
    const StorePollutants store = ReadStorePollutants(storeFile, kSeparators);
    PollutantValues second;
    // Each text is tried with the comma first, and with the point only while the value is still 0.
    for (int p = 1; p <= kPollutantCount; ++p) {
      const std::string text = ReadEntry(storeFile, kSecondSection, p);
      for (const char* s = kSeparators; *s && second[p] == 0; ++s)
        second[p] = NumberIn(text, *s).value_or(0);
    }
    const MapSettings settings = ReadMapSettingsStrictly(
        a.settings, ProgramDefaults(kPlanWidth, kPlanHeight, second), second, store);
    const SiteMapRequest request = SettingsRequest(settings, store, ',');
    // hardware_concurrency may return 0 when the count is unknown; one thread is then used.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const SiteMap map = ComputeSiteMap(request, threads);
    std::optional<AssessmentReport> report;
    if (a.report) {
      report = MakeAssessmentReport(settings, request, map, store, settings.report, Today(),
                                    threads);
    }

    // Every figure is worked out before the first file is written.
    const std::string stem = PathUtf8(a.settings.stem());
    std::vector<std::pair<std::string, std::string>> files;
    // Held back until the files are written, so a failed run prints no maxima.
    std::vector<std::string> lines;
    for (const MapFieldRef field : FieldsOf(map)) {
      const std::string name = FieldCsvName(stem, map, field);
      files.emplace_back(name, FieldCsv(map, field));
      lines.push_back(MaximumLine(FactsOf(map, request, store, field), name));
    }
    const fs::path target = a.out.value_or(folder.empty() ? fs::path(".") : folder);
    // The error code is not looked at here: a folder that could not be made shows up as a file
    // that does not open.
    fs::create_directories(target, ec);
    for (const auto& [name, bytes] : files) {
      const fs::path path = target / PathFromUtf8(name);
      // Binary mode keeps the line ends as FieldCsv made them on every platform.
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      // Recorded before the bytes are written, so that a half-written file is removed too; one
      // that did not open is not touched.
      if (file) written.push_back(path);
      // Closing flushes the buffer, so the one check after it covers opening, writing and a disk
      // that fills at the last moment.
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      file.close();
      if (!file) throw Error("Unable to write to " + PathUtf8(fs::absolute(path, ec)));
    }
    // Comes after the CSV files, so a report that throws takes them away as well.
    if (report) {
      fs::create_directories(*a.report, ec);
      WriteAssessmentReport(*a.report, stem, *report, pdf);
      for (const std::string& line : VerdictLines(*report)) lines.push_back(line);
    }
    for (const std::string& line : lines) out << line << '\n';
    out.flush();
  } catch (const std::exception& e) {
    // With an error code remove does not throw, so one stubborn file stops neither the other
    // removals nor the message.
    std::error_code ec;
    for (const fs::path& path : written) fs::remove(path, ec);
    SetDecimalSeparator(before);
    err << "mirtal-karta: " << e.what() << '\n';
    return 1;
  }
  SetDecimalSeparator(before);
  return 0;
}

}  // namespace mirtal
