// What OutputTarget does the same way on every system; what stands at a path and how it is opened
// is the system's own side, in system/output_target_SYSTEM.cpp.
#include "tools/balls_sim/output_target.hpp"

#include <utility>

OutputTarget::Stream::Stream(Stream&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

int OutputTarget::Stream::release() { return std::exchange(fd, -1); }

OutputTarget::OutputTarget(std::string path, AtomicFile file) : shownPath(std::move(path)), sink(std::move(file)) {}

OutputTarget::OutputTarget(std::string path, Stream stream) : shownPath(std::move(path)), sink(std::move(stream)) {}

void OutputTarget::publish() {
  if (auto* file = std::get_if<AtomicFile>(&sink)) file->publish();
}
