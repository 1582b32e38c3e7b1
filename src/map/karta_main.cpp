// mirtal-karta: the concentration map of a settings file, without a window.
#include <iostream>
#include <string>
#include <vector>

#include "map/karta_command.h"

#ifdef _WIN32
#include <windows.h>

#include "core/file.h"

// The arguments by their UTF-16 names, so that a Cyrillic path passes whole, and the
// console shown the UTF-8 it is written.
int wmain(int argc, wchar_t* argv[]) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.push_back(mirtal::PathUtf8(std::filesystem::path(argv[k])));
  return mirtal::RunKarta(args, std::cout, std::cerr);
}
#else
#ifdef MIRTAL_MPI
#include <filesystem>
#include <system_error>

#include "core/shared_library.h"
#include "map/karta_mpi.h"

// Under an MPI launcher, the job's module beside the executable does the run.
int RunInJob(const std::vector<std::string>& args) {
  std::error_code ec;
  const auto folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  const mirtal::SharedLibrary module(folder / MIRTAL_KARTA_MPI_MODULE);
  const auto entry = reinterpret_cast<mirtal::KartaMpiEntry>(module.Symbol(mirtal::kKartaMpiEntry));
  if (!entry) {
    std::cerr << "mirtal-karta: " << module.Problem() << '\n';
    return 1;
  }
  return entry(args, std::cout, std::cerr, {});
}
#endif

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef MIRTAL_MPI
  if (mirtal::LaunchedByMpi()) return RunInJob(args);
#endif
  return mirtal::RunKarta(args, std::cout, std::cerr);
}
#endif
