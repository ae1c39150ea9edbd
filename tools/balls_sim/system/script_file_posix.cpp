#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/system/script_file.hpp"

std::string readScriptFile(const std::string& path, std::size_t longestBytes) {
  int fd = -1;
  while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    if (interruptRequested()) throw interruptedError(0);
  }
  if (fd < 0) throw systemError(path, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string text;
  std::array<char, 1 << 16> buffer{};
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) throw systemError(path, errno);  // a folder fails here, with EISDIR
      if (interruptRequested()) throw interruptedError(0);
      continue;
    }
    if (text.size() + static_cast<std::size_t>(got) > longestBytes) {
      throw SimError(ExitStatus::usageError, "balls-sim: " + quotedPath(path) + ": the script is longer than " +
                                                 std::to_string(longestBytes >> 20) + " MiB, the most balls-sim reads");
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text;
}
