#include "engine/x11_display.hpp"

#include <X11/Xlib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>
#include <utility>

namespace olc {
namespace {

// Set before the handlers are installed, never changed while a display is open: the signal
// handler may read it at any moment, so it is written out whole and never built there.
std::string& lostDisplayLine() {
  static std::string line;
  return line;
}

[[noreturn]] void endAsLost() {
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (!ending.test_and_set()) {
    const std::string& line = lostDisplayLine();
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    _exit(1);
  }
  for (;;) pause();  // the first thread is ending the process
}

int onDisplayLost(Display*) { endAsLost(); }

// An X server listens on a socket whose name holds "/.X11-unix/X" (a file or an abstract name)
// or on TCP port 6000 and up, one port a display.
constexpr std::string_view xSocketName = "/.X11-unix/X";
constexpr int firstXPort = 6000;
constexpr int lastXPort = 6063;

bool peerIsAnXServer(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return false;
  if (peer.ss_family == AF_UNIX) {
    const auto& unixPeer = reinterpret_cast<const sockaddr_un&>(peer);
    const std::size_t pathSize = size > offsetof(sockaddr_un, sun_path) ? size - offsetof(sockaddr_un, sun_path) : 0;
    // An abstract name starts with a zero byte; search past it.
    const std::string_view path(unixPeer.sun_path, std::min(pathSize, sizeof unixPeer.sun_path));
    return path.find(xSocketName) != std::string_view::npos;
  }
  int port = 0;
  if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
  if (peer.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
  return port >= firstXPort && port <= lastXPort;
}

// The highest descriptor worth looking at, read when the watch starts (getrlimit is not safe in
// a signal handler).
std::atomic<int> descriptorLimit{1024};

// Whether the process holds a connection to an X server that the server has closed. Only calls
// that are safe in a signal handler.
bool anXServerHungUp() {
  const int limit = descriptorLimit.load();
  for (int fd = 0; fd < limit; ++fd) {
    if (!peerIsAnXServer(fd)) continue;
    pollfd watched{fd, POLLRDHUP, 0};
    if (poll(&watched, 1, 0) == 1 && (watched.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0) return true;
  }
  return false;
}

constexpr std::array<int, 4> crashSignals = {SIGSEGV, SIGBUS, SIGABRT, SIGPIPE};
std::array<struct sigaction, crashSignals.size()> actionsBefore{};

void restoreActionsBefore() {
  for (std::size_t i = 0; i < crashSignals.size(); ++i) sigaction(crashSignals[i], &actionsBefore[i], nullptr);
}

void onCrash(int signal, siginfo_t* info, void*) {
  if (anXServerHungUp()) endAsLost();
  // Not the display: the crash goes on as it would have without the watch. A fault returns to
  // the faulting instruction and happens again; a signal that was sent is sent again.
  restoreActionsBefore();
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

void endProcessWhenTheDisplayIsLost(std::string line) {
  lostDisplayLine() = std::move(line);
  XSetIOErrorHandler(onDisplayLost);
}

DisplayLossWatch::DisplayLossWatch() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    descriptorLimit = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536));
  }
  struct sigaction action {};
  action.sa_sigaction = onCrash;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < crashSignals.size(); ++i) sigaction(crashSignals[i], &action, &actionsBefore[i]);
}

DisplayLossWatch::~DisplayLossWatch() { restoreActionsBefore(); }

}  // namespace olc
