// mirtal-karta: the concentration map of a settings file, without a window.
#include <QGuiApplication>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "map/assessment_pdf.h"
#include "map/karta_command.h"
#include "platform/program_folder.h"
#include "store/ini_file.h"

#ifdef MIRTAL_MPI
#include <filesystem>
#include <system_error>

#include "core/shared_library.h"
#include "map/karta_mpi.h"
#endif

namespace {

// The command in this process, or, under an MPI launcher, the job's module beside the
// executable.
int RunHere(const std::vector<std::string>& args, const mirtal::ReportPdfWriter& pdf) {
#ifdef MIRTAL_MPI
  if (mirtal::LaunchedByMpi()) {
    std::error_code ec;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const mirtal::SharedLibrary module(folder / MIRTAL_KARTA_MPI_MODULE);
    const auto entry =
        reinterpret_cast<mirtal::KartaMpiEntry>(module.Symbol(mirtal::kKartaMpiEntry));
    if (!entry) {
      std::cerr << "mirtal-karta: " << module.Problem() << '\n';
      return 1;
    }
    return entry(args, std::cout, std::cerr, pdf);
  }
#endif
  return mirtal::RunKarta(args, std::cout, std::cerr, pdf);
}

// The map alone needs no Qt; the report's PDF is drawn with it, on the offscreen platform
// unless the user names another, so that no display is needed.
int Run(const std::vector<std::string>& args) {
  if (std::find(args.begin(), args.end(), "--report") == args.end()) return RunHere(args, {});
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "mirtal-karta";
  char* argv[] = {name, nullptr};
  const QGuiApplication application(argc, argv);
  // The Windows edition's faces beside the program, which the PDF is written in.
  mirtal::SetProgramFolder(mirtal::ExecutableFolder());
  mirtal::RegisterShippedFonts();
  return RunHere(args, [](const std::filesystem::path& path, const mirtal::AssessmentReport& r) {
    // The command writes its figures with a decimal comma. Under a launcher it runs in the
    // job's module, which sets its own copy of that; the PDF is drawn by this one's.
    const char before = mirtal::DecimalSeparator();
    mirtal::SetDecimalSeparator(',');
    struct Restore {
      char separator;
      ~Restore() { mirtal::SetDecimalSeparator(separator); }
    } restore{before};
    mirtal::WriteAssessmentPdf(path, r);
  });
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include "core/file.h"

// The arguments by their UTF-16 names, so that a Cyrillic path passes whole, and the
// console shown the UTF-8 it is written.
int wmain(int argc, wchar_t* argv[]) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.push_back(mirtal::PathUtf8(std::filesystem::path(argv[k])));
  return Run(args);
}
#else
int main(int argc, char* argv[]) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
