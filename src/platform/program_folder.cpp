#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
// windows.h first: the shell header needs its types.
#include <knownfolders.h>
#include <shlobj.h>
#endif

#include "platform/controls.h"
#include "store/ini_file.h"

namespace mirtal {

#ifdef _WIN32

std::filesystem::path ExecutableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);  // a long path was cut to the buffer
  }
}

std::filesystem::path UserDataFolder() {
  std::filesystem::path base;
  PWSTR roaming = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming)))
    base = roaming;
  CoTaskMemFree(roaming);
  if (base.empty()) {
    if (const wchar_t* appData = _wgetenv(L"APPDATA")) base = appData;
  }
  return base / L"mirtal";
}

#else

std::filesystem::path ExecutableFolder() {
  std::error_code unknown;
  return std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path();
}

std::filesystem::path UserDataFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && std::filesystem::path(dataHome).is_absolute())
    return std::filesystem::path(dataHome) / "mirtal";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/") / ".local" / "share" / "mirtal";
}

#endif

namespace {

bool IsInstalled(const std::filesystem::path& folder) {
  std::error_code unknown;
  return std::filesystem::is_regular_file(folder / kInstalledMarker, unknown);
}

// The shipped store is copied under another name and then renamed, so that an
// interrupted first start leaves no half store behind. A failure here shows at the
// first write, as "Unable to write to <path>" of the store in the user's folder.
void CopyShippedStore(const std::filesystem::path& shipped, const std::filesystem::path& store) {
  std::error_code failed;
  if (std::filesystem::exists(store, failed) || failed) return;
  std::filesystem::create_directories(store.parent_path(), failed);
  if (failed) return;
  std::filesystem::path part = store;
  part += ".new";
  if (std::filesystem::copy_file(shipped, part, std::filesystem::copy_options::overwrite_existing,
                                 failed))
    std::filesystem::rename(part, store, failed);
  if (failed) std::filesystem::remove(part, failed);
}

}  // namespace

void UseProgramFolder(const std::filesystem::path& folder, const std::filesystem::path& userData) {
  SetProgramFolder(folder);
  if (!IsInstalled(folder)) return;
  SetDataFolder(userData);
  CopyShippedStore(folder / ResultsStorePath().filename(), ResultsStorePath());
}

#ifdef _WIN32
void RegisterShippedFonts() {
  const QDir fonts(PathText(ProgramFolder() / "fonts"));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
    QFontDatabase::addApplicationFont(fonts.filePath(name));
}
#endif

void UseProgramFolder(const std::filesystem::path& folder) {
  UseProgramFolder(folder, IsInstalled(folder) ? UserDataFolder() : std::filesystem::path());
}

}  // namespace mirtal
