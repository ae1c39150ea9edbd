/*
 * Implements test fixtures for a FIFO, a terminal and a socket, plus a function that names the
 * kind of file at a path. The FIFO and terminal fixtures each collect bytes on a background
 * thread, and received() joins that thread before it hands the bytes out, so the buffer needs no
 * lock. Failed setup calls that are checked throw std::runtime_error.
 */
#include "tests/tool/file_kind_fixtures.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

// How long the terminal's reader waits for more before it takes the output as complete.
constexpr int quietMilliseconds = 200;

}  // namespace

FifoReader::FifoReader(std::string fifoPath, std::size_t closeAfterBytes)
    : path(std::move(fifoPath)), limit(closeAfterBytes) {
  // Made before the thread starts, so the path exists once the constructor returns.
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
  reader = std::thread([this] {
    // Blocks until a writer opens the other end, as a reader of a pipe does.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::array<char, 1 << 16> buffer{};
    // The limit is checked between reads, so more than `limit` bytes can be kept: with a limit of
    // 1, a read that gets 4096 bytes keeps them all.
    while (bytes.size() < limit) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      // Zero means the last writer has closed its end.
      if (got <= 0) break;
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
  });
}

FifoReader::~FifoReader() {
  if (reader.joinable()) {
    // A reader still waiting for a writer that never came: be that writer, so that it ends.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Closing at once gives the waiting reader its end of file. With O_NONBLOCK the open fails
    // instead of blocking when nobody is reading.
    if (fd >= 0) ::close(fd);
    reader.join();
  }
}

// Blocks until some writer has opened the FIFO. A second call finds the thread joined and returns
// the same bytes.
const std::string& FifoReader::received() {
  if (reader.joinable()) reader.join();
  return bytes;
}

PseudoTerminal::PseudoTerminal() {
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  termios settings{};
  ::tcgetattr(slave, &settings);
  ::cfmakeraw(&settings);
  ::tcsetattr(slave, TCSANOW, &settings);
  device = ::ttyname(slave);
  reader = std::thread([this] {
    std::array<char, 1 << 16> buffer{};
    // The 20 ms poll timeout bounds how long a set stop flag can go unnoticed.
    while (!stop) {
      pollfd request{master, POLLIN, 0};
      if (::poll(&request, 1, 20) <= 0) continue;
      const ssize_t got = ::read(master, buffer.data(), buffer.size());
      if (got <= 0) continue;
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
  });
}

PseudoTerminal::~PseudoTerminal() {
  stop = true;
  // Joined before the descriptors close, because the thread still polls master.
  if (reader.joinable()) reader.join();
  ::close(slave);
  ::close(master);
}

// Ends the background reading for good and drains the rest on the calling thread, so call it once
// the writing is done.
std::string PseudoTerminal::received() {
  stop = true;
  if (reader.joinable()) reader.join();
  // Whatever is still on its way.
  std::array<char, 1 << 16> buffer{};
  while (true) {
    pollfd request{master, POLLIN, 0};
    // The wait starts afresh after each piece, so it measures silence, not total time.
    if (::poll(&request, 1, quietMilliseconds) <= 0) break;
    const ssize_t got = ::read(master, buffer.data(), buffer.size());
    if (got <= 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

BoundSocket::BoundSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An equal length is refused too, because the copy below needs room for the terminating zero.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    throw std::runtime_error("cannot bind a socket at " + path + ": " + std::strerror(errno));
  }
}

BoundSocket::~BoundSocket() {
  if (fd >= 0) ::close(fd);
}

std::string fileKind(const std::string& path) {
  struct stat info {};
  // Any lstat failure counts as absent, not just a missing file.
  if (::lstat(path.c_str(), &info) != 0) return "absent";
  if (S_ISREG(info.st_mode)) return "file";
  if (S_ISLNK(info.st_mode)) return "link";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISCHR(info.st_mode)) return "character device";
  if (S_ISSOCK(info.st_mode)) return "socket";
  if (S_ISDIR(info.st_mode)) return "folder";
  // A block device, for example, ends up here.
  return "other";
}
