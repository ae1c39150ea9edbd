#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tools/balls_sim/atomic_file.hpp"

// One output of a run (the dump, the picture, anything a later option writes), written in the way
// that what stands at its path asks for, so that nothing but a file of the tool's own is ever
// replaced:
// - nothing, or a regular file: a temporary beside it, renamed onto it once everything is
//   written, so that the file appears whole or not at all;
// - a symbolic link: the file the links lead to, in the same way; the link itself stays;
// - a character device or a FIFO (a terminal, the null device, a pipe): opened as a shell's
//   redirection opens it (a FIFO waits for its reader) and written straight into, never replaced;
// - a socket, a block device or anything else: refused with the reason.
// Every failure is a SimError naming the path and the reason (status 1), or the interruption
// (status 130) of a wait for a FIFO's reader or of a write into a stream.
class OutputTarget {
 public:
  // Opens the target before the run, so that a path that cannot be written is reported at once.
  static OutputTarget open(const std::string& path);

  // Adds the bytes (as often as needed). On failure a file is left as it was; a stream keeps
  // what it was given before.
  void write(std::string_view bytes);
  // Flushes what was written and closes it; a file is not in place yet.
  void finish();
  // Puts a finished file in place (a stream has nothing to do).
  void publish();

  const std::string& path() const { return shownPath; }
  bool isStream() const { return std::holds_alternative<Stream>(sink); }
  // The file, device or pipe behind this process's standard output, under whatever name.
  bool isStandardOutput() const { return standardOutput; }

 private:
  // A character device or FIFO, written straight into.
  class Stream {
   public:
    explicit Stream(int descriptor) : fd(descriptor) {}
    Stream(Stream&& other) noexcept;
    Stream& operator=(Stream&&) = delete;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();
    int release();  // the descriptor, no longer closed by this object
    int descriptor() const { return fd; }

   private:
    int fd = -1;
  };

  OutputTarget(std::string path, AtomicFile file);
  OutputTarget(std::string path, Stream stream);

  std::string shownPath;  // as the user named it, for messages
  std::variant<AtomicFile, Stream> sink;
  bool standardOutput = false;
};

// The paths of a run's outputs checked against each other before anything is opened: a folder,
// or two of them that lead to the same file (after links are followed), is a wrong command line.
// The reason, or nothing when every path is usable. Paths that cannot be looked at are left to
// OutputTarget::open, which reports them.
std::optional<std::string> findOutputPathClash(std::span<const std::string> paths);

// Finishes every target, then publishes them, so that a failure while finishing one (a full
// disk) leaves none of the files in place. Throws the first failure.
void commitOutputs(std::span<OutputTarget* const> targets);
