// Starts the real program again and again pinned to one core, under an X server of
// its own, asks its main window to close as a window manager would, and requires it
// to end within a few seconds each time without a threading warning from Qt. A start
// whose main window ignores its events never ends. At the first start the main window
// must also carry the program's 128-pixel icon for the window manager. The program may
// start no other process: a child forked beside its threads can hang in a lock that one
// of them held, and the start with it (see NoNewProcesses).
//
//   pinned_startup <program> <starts> [seconds to end after the close request]
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t g_server = -1;  // ended on every way out

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "pinned_startup: %s\n", what.c_str());
  if (g_server > 0) ::kill(g_server, SIGTERM);
  std::exit(1);
}

// What a pipe holds until its writer closes it, the deadline passes or, when asked, a
// line has ended.
std::string Drain(int fd, Clock::time_point deadline, bool line = false) {
  std::string text;
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (line && text.find('\n') != std::string::npos) break;
  }
  return text;
}

// An X server on a display number it picks itself, so that tests running side by
// side do not collide; it ends with this process.
struct Server {
  pid_t pid = -1;
  std::string display;

  Server() {
    int fds[2];
    if (::pipe(fds) != 0) Fail("no pipe");
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      // It tries display numbers until one is free and says so for each taken one.
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    g_server = pid;
    ::close(fds[1]);
    // Xvfb writes the number it took once it listens, and keeps the pipe open.
    std::string number = Drain(fds[0], Clock::now() + std::chrono::seconds(20), true);
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) Fail("Xvfb did not start (is it installed?)");
    display = ":" + number;
  }
  ~Server() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

class Display {
 public:
  explicit Display(const std::string& name) {
    connection_ = xcb_connect(name.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) Fail("cannot connect to " + name);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    pid_ = Atom("_NET_WM_PID");
    protocols_ = Atom("WM_PROTOCOLS");
    delete_ = Atom("WM_DELETE_WINDOW");
    icon_ = Atom("_NET_WM_ICON");
  }
  ~Display() { xcb_disconnect(connection_); }

  // The shown top-level window of that process, once it has one.
  std::optional<xcb_window_t> ShownWindowOf(pid_t pid) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int k = 0; k < xcb_query_tree_children_length(tree) && !found; ++k) {
      const xcb_window_t w = children[k];
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          connection_, xcb_get_window_attributes(connection_, w), nullptr);
      const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      if (!shown) continue;
      xcb_get_property_reply_t* property = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, w, pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
      if (property && xcb_get_property_value_length(property) == 4 &&
          *static_cast<std::uint32_t*>(xcb_get_property_value(property)) ==
              static_cast<std::uint32_t>(pid))
        found = w;
      std::free(property);
    }
    std::free(tree);
    return found;
  }

  // The width and height of the window's first icon, once it has one.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> IconSize(xcb_window_t window) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, icon_, XCB_ATOM_CARDINAL, 0, 2),
        nullptr);
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    if (property && xcb_get_property_value_length(property) == 8) {
      const auto* value = static_cast<std::uint32_t*>(xcb_get_property_value(property));
      size.emplace(value[0], value[1]);
    }
    std::free(property);
    return size;
  }

  // What a window manager sends when the user clicks the title bar's close box.
  void RequestClose(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = delete_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply) Fail(std::string("no atom ") + name);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pid_ = 0, protocols_ = 0, delete_ = 0, icon_ = 0;
};

// The first core this test may run on; the program is pinned to it alone.
int OneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) return cpu;
  return 0;
}

// Kills the calling process, and so the program it is about to become, at its first
// start of another process: a fork, a vfork or a clone that does not share its memory
// (threads, and the leak checker's tracer, do). The clone3 call, whose flags a filter
// cannot read, is answered "not there", and the C library then falls back to clone.
void NoNewProcesses() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  constexpr unsigned kArch = 0;
#endif
  if (kArch == 0) return;
  constexpr unsigned kNewProcess = SECCOMP_RET_KILL_PROCESS;
  const auto field = [](std::size_t offset) {
    return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offset));
  };
  sock_filter rules[] = {
      field(offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      field(offsetof(seccomp_data, nr)),
#ifdef __NR_fork
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kNewProcess),
#endif
#ifdef __NR_vfork
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kNewProcess),
#endif
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      // The low half of clone's flags, the first argument.
      field(offsetof(seccomp_data, args)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_VFORK, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_VM, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, kNewProcess),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(rules)), rules};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
    std::_Exit(125);
}

// What each thread of a hung start is doing, and what processes it started, for the
// report.
std::string StateOf(pid_t pid) {
  const auto read = [](const std::filesystem::path& file) {
    std::string text;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
      char buffer[512];
      text.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
      std::fclose(f);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  std::string state;
  std::error_code ec;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    const std::string stat = read(task.path() / "stat");
    const std::size_t name = stat.rfind(')');
    state += "  thread " + task.path().filename().string() + " " + read(task.path() / "comm") +
             " " + (name + 2 < stat.size() ? stat.substr(name + 2, 1) : "?") + " in " +
             read(task.path() / "wchan") + "\n";
    std::string children = read(task.path() / "children");
    for (std::size_t at = 0; at < children.size();) {
      const std::size_t end = std::min(children.find(' ', at), children.size());
      const std::string child = children.substr(at, end - at);
      state += "  child " + child + " " + read("/proc/" + child + "/comm") + "\n";
      at = end + 1;
    }
  }
  return state;
}

bool Ended(pid_t pid, Clock::time_point deadline, int* status) {
  while (Clock::now() < deadline) {
    if (::waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) Fail("usage: pinned_startup <program> <starts> [seconds]");
  const std::filesystem::path program = std::filesystem::absolute(argv[1]);
  const int starts = std::atoi(argv[2]);
  const auto grace =
      std::chrono::milliseconds(static_cast<long>(1000 * (argc > 3 ? std::atof(argv[3]) : 5.0)));
  const int core = OneCore();

  Server server;
  Display display(server.display);
  ::setenv("DISPLAY", server.display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Without a session bus libdbus forks a launcher for one when Qt's accessibility first
  // looks for it (at the menu's first label), beside the other threads; under
  // AddressSanitizer, whose allocator is not fork-safe, that child can spin for ever on
  // a lock another thread held, its parent waiting for its answer. A desktop has a bus;
  // here the program finds none, at once.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);

  for (int start = 1; start <= starts; ++start) {
    const std::string which = "start " + std::to_string(start) + " of " + std::to_string(starts);
    int err[2];
    if (::pipe(err) != 0) Fail("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A group of its own, so that a hung start is ended with whatever it started.
      ::setpgid(0, 0);
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      ::sched_setaffinity(0, sizeof set, &set);
      ::dup2(err[1], STDERR_FILENO);
      ::close(err[0]);
      ::close(err[1]);
      // The program finds its files in its own folder and the backdrop in the working one.
      if (::chdir(program.parent_path().c_str()) != 0) std::_Exit(126);
      NoNewProcesses();
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::setpgid(pid, pid);
    ::close(err[1]);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);

    std::optional<xcb_window_t> window;
    int status = 0;
    bool ended = false;
    const auto shownBy = Clock::now() + std::chrono::seconds(30);
    while (!window && Clock::now() < shownBy) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      window = display.ShownWindowOf(pid);
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> icon;
    if (window && start == 1) {
      // The icon follows the menu's first frame.
      const auto iconBy = Clock::now() + std::chrono::seconds(10);
      while (!(icon = display.IconSize(*window)) && Clock::now() < iconBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (window) {
      display.RequestClose(*window);
      ended = Ended(pid, Clock::now() + grace, &status);
    }
    const std::string state = ended ? std::string() : StateOf(pid);
    if (!ended) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    const std::string output = Drain(err[0], Clock::now() + std::chrono::seconds(1));
    ::close(err[0]);

    if (ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
      Fail(which + ": the program started another process\n" + output);
    if (!window && ended) Fail(which + ": the program ended before showing its window\n" + output);
    if (!window) Fail(which + ": no main window within 30 s\n" + state + output);
    if (start == 1 && (!icon || icon->first != 128 || icon->second != 128))
      Fail(which + ": the main window carries no 128-pixel icon\n" + output);
    if (!ended)
      Fail(which + ": still running " + std::to_string(grace.count()) +
           " ms after the close request\n" + state + output);
    if (output.find("main() thread") != std::string::npos)
      Fail(which + ": Qt warns of its main thread\n" + output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail(which + ": the program did not end normally\n" + output);
  }
  std::printf("%d starts on core %d: each ended after its close request\n", starts, core);
  return 0;
}
