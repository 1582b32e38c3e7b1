#pragma once

#include <QString>

#include <filesystem>

namespace mirtal {

// The folder of the running executable, as the system names it (Unicode on Windows).
std::filesystem::path ExecutableFolder();

// Where an installed copy keeps what it writes: %APPDATA%\mirtal on Windows,
// $XDG_DATA_HOME/mirtal or ~/.local/share/mirtal elsewhere.
std::filesystem::path UserDataFolder();

// The marker file that the installers put into the program folder.
inline constexpr char kInstalledMarker[] = "installed";

// Takes `folder` as the program folder, where the read-only files lie. A copy whose
// folder holds the installed marker writes into `userData` instead, which is made at
// the first start with a copy of the shipped results store; a store already there is
// the user's and is kept. Without the marker the program writes beside itself.
void UseProgramFolder(const std::filesystem::path& folder, const std::filesystem::path& userData);
// The same with the user's data folder of this system, looked up only when needed.
void UseProgramFolder(const std::filesystem::path& folder);

#ifdef _WIN32
// The fonts shipped in fonts/ beside the program (the Windows edition's Liberation
// faces), made known to the application so that every system lays the windows out
// alike. Nothing when the folder is not there.
void RegisterShippedFonts();
#else
// Only the Windows edition ships fonts beside the program; elsewhere the faces are the
// system's, so start-up looks for none.
inline void RegisterShippedFonts() {}
#endif

}  // namespace mirtal
