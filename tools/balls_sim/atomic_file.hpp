#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// An output file that appears whole or not at all: the bytes go to a temporary beside the
// target (same folder, so that the final rename cannot cross file systems) and are renamed onto
// it only once written and flushed. The temporary is made when the file is opened, so a folder
// that cannot be written is found before a long run rather than after it.
//
// A file is replaced only where the caller may write it (as a redirection would have written
// into it), and keeps its permissions; a new file gets 0666 less the umask. The temporary has
// those permissions (less the umask) from the start. A file that was not there at the start is
// never replaced: one that appears during the run is left as it is, and the run fails. Every
// failure is a SimError with status 1 naming the path and the reason, and leaves the target as it
// was.
//
// The system's side is in system/atomic_file_posix.cpp and system/atomic_file_windows.cpp. On
// Windows a file is replaced with MoveFileEx, a read-only file is not replaced, and the new file
// has the access rights its folder gives new files (Windows has no modes to carry over).
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary unless published

  // Adds the bytes to the temporary (as often as needed).
  void write(std::string_view bytes);
  // Flushes the temporary to disk and closes it. Kept apart from publish so that several
  // outputs can all be finished before any of them appears.
  void finish();
  // Moves the finished temporary onto the target (finishing it first if need be).
  void publish();
  // write, then publish.
  void commit(std::string_view bytes);

  const std::string& path() const { return target; }

 private:
  [[noreturn]] void fail(int error);
  void discard();

  std::string target;
  std::string temporary;
  // The C runtime's descriptor of the temporary (on Windows, one over the file's handle).
  int fd = -1;
  std::optional<mode_t> replacedMode;  // the permissions of the file replaced; none for a new file
  bool finished = false;
};

// The temporary's name for a target: ".tmp-XXXXXX" after the target's name, whose end is cut as
// needed so that the temporary's name fits whenever the target's does (`nameMax`, usually 255).
// The name starts after the last of `separators` (Windows takes both slashes).
std::string temporaryPattern(const std::string& target, std::size_t nameMax, std::string_view separators = "/");
