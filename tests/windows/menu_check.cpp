// Starts a program folder's mirtal.exe in that folder, as the Start-menu shortcut does,
// and passes when its main menu comes up and stays the program's only window: an error
// box, or the program ending first, fails. The program is ended afterwards.
//   menu_check <program folder>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMenuTitle[] = L"Мирталь";
constexpr ULONGLONG kMenuTimeoutMs = 60000;
// An error box raised while the menu is being shown comes up within this time.
constexpr ULONGLONG kAloneMs = 2000;
constexpr DWORD kPollMs = 100;

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

struct Search {
  DWORD process;
  std::vector<std::wstring> titles;
};

BOOL CALLBACK CollectTitle(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && IsWindowVisible(window)) {
    std::wstring title(GetWindowTextLengthW(window) + 1, L'\0');
    title.resize(GetWindowTextW(window, title.data(), int(title.size())));
    search->titles.push_back(title);
  }
  return TRUE;
}

// The titles of the process's visible top-level windows.
std::vector<std::wstring> WindowTitles(DWORD process) {
  Search search{process, {}};
  EnumWindows(CollectTitle, reinterpret_cast<LPARAM>(&search));
  return search.titles;
}

// The titles other than the main menu's, each in «»; empty when there are none.
std::string OtherTitles(const std::vector<std::wstring>& titles) {
  std::string others;
  for (const auto& title : titles) {
    if (title != kMenuTitle) others += " «" + Utf8(title) + "»";
  }
  return others;
}

// Empty when the main menu came up and stayed alone; otherwise what went wrong.
std::string Watch(const PROCESS_INFORMATION& program) {
  const ULONGLONG start = GetTickCount64();
  ULONGLONG menu_at = 0;
  for (;;) {
    if (WaitForSingleObject(program.hProcess, kPollMs) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(program.hProcess, &code);
      return "the program ended with " + std::to_string(code) + " while it was watched";
    }
    const auto titles = WindowTitles(program.dwProcessId);
    if (auto others = OtherTitles(titles); !others.empty()) {
      return "other windows than the main menu:" + others;
    }
    const ULONGLONG now = GetTickCount64();
    if (!titles.empty()) {
      if (menu_at == 0) menu_at = now;
      if (now - menu_at >= kAloneMs) return {};
    } else if (now - start >= kMenuTimeoutMs) {
      return "no main menu within a minute";
    }
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 2) {
    std::fputs("usage: menu_check <program folder>\n", stderr);
    return 2;
  }
  const std::wstring folder = argv[1];
  std::wstring command = L"\"" + folder + L"\\mirtal.exe\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION program{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &program)) {
    std::printf("cannot start %s: error %lu\n", Utf8(command).c_str(), GetLastError());
    return 1;
  }
  const std::string wrong = Watch(program);
  TerminateProcess(program.hProcess, 0);
  WaitForSingleObject(program.hProcess, INFINITE);
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  if (!wrong.empty()) {
    std::printf("%s: %s\n", Utf8(folder).c_str(), wrong.c_str());
    return 1;
  }
  std::printf("%s: the main menu came up alone\n", Utf8(folder).c_str());
  return 0;
}
