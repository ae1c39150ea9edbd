// What AtomicFile does the same way on every system; the system's own side (making the temporary,
// writing, flushing and putting it in place) is in system/atomic_file_SYSTEM.cpp.
#include "tools/balls_sim/atomic_file.hpp"

#include <utility>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target(std::move(other.target)),
      fd(std::exchange(other.fd, -1)),
      replacedMode(other.replacedMode),
      finished(other.finished) {
  // The name's characters may move with the string: the registration follows them.
  unregisterTemporary(other.temporary.c_str());
  temporary = std::move(other.temporary);
  other.temporary.clear();
  if (!temporary.empty()) registerTemporary(temporary.c_str());
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(int error) {
  discard();
  throw systemError(target, error);
}

void AtomicFile::commit(std::string_view bytes) {
  write(bytes);
  publish();
}
