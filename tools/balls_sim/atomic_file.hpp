#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// An output file that appears whole or not at all: the bytes go to a temporary beside the
// target (same folder, so that the final rename cannot cross file systems) and are renamed onto
// it only once written and flushed. The temporary is made when the file is opened, so a folder
// that cannot be written is found before a long run rather than after it.
class AtomicFile {
 public:
  // The file, or "PATH: reason" when its temporary cannot be made.
  static std::variant<AtomicFile, std::string> open(std::string path);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary unless commit succeeded

  // Adds the bytes to the temporary (as often as needed); "PATH: reason" on failure, and then
  // the temporary is gone and the target is left as it was.
  std::optional<std::string> write(std::string_view bytes);
  // Flushes the temporary to disk and closes it. Kept apart from publish so that several
  // outputs can all be finished before any of them appears.
  std::optional<std::string> finish();
  // Moves the finished temporary onto the target (finishing it first if need be).
  std::optional<std::string> publish();
  // write, then publish.
  std::optional<std::string> commit(std::string_view bytes);

  const std::string& path() const { return target; }

 private:
  AtomicFile(std::string targetPath, std::string temporaryPath, int descriptor);
  void discard();

  std::string target;
  std::string temporary;
  int fd = -1;
  bool finished = false;
};
