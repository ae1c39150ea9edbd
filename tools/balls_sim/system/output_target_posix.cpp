// The POSIX form of OutputTarget (tools/balls_sim/output_target.hpp).
#include "tools/balls_sim/output_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

// As many links as the system itself follows in one path before it gives up (ELOOP).
constexpr int maxLinkHops = 40;

// Where a chain of symbolic links starting at `path` ends: the first path that is not a link,
// whether or not anything stands there. The errno when a link cannot be read or the chain does
// not end.
std::variant<std::string, int> followLinks(std::string path) {
  for (int hop = 0; hop <= maxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      return errno;
    }
    if (!S_ISLNK(info.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;  // changed while read
    const std::filesystem::path next(std::string(target.data(), static_cast<std::size_t>(length)));
    path = next.is_absolute() ? next.string() : (std::filesystem::path(path).parent_path() / next).string();
  }
  return ELOOP;
}

// What stands at a path once links are followed.
std::string describeKind(mode_t mode) {
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  return "neither a file, a character device nor a FIFO";
}

// Which file a path leads to, comparable between paths: the file's device and inode when it
// exists, its folder's and its name when it is still to be made.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for a file that exists
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, {}};
  if (errno != ENOENT) return std::nullopt;
  const std::variant<std::string, int> end = followLinks(path);
  if (std::holds_alternative<int>(end)) return std::nullopt;
  const std::filesystem::path resolved(std::get<std::string>(end));
  const std::filesystem::path folder = resolved.has_parent_path() ? resolved.parent_path() : ".";
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, resolved.filename().string()};
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Standard output or standard error when `info` is the file behind it (named /dev/stdout, or by the
// path a shell redirected it to).
std::optional<int> standardStreamOf(const struct stat& info) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat standard {};
    if (::fstat(fd, &standard) == 0 && sameFile(standard, info)) return fd;
  }
  return std::nullopt;
}

}  // namespace

OutputTarget::Stream::~Stream() {
  if (fd >= 0) ::close(fd);
}

OutputTarget OutputTarget::open(const std::string& path) {
  if (path.empty()) throw fileError(std::string("(empty file name): ") + std::strerror(ENOENT));
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) throw systemError(path, errno);
  const std::optional<int> standardStream = exists ? standardStreamOf(info) : std::nullopt;

  if (standardStream && S_ISREG(info.st_mode)) {
    // A file a shell redirected standard output or error to: written through that descriptor, at
    // its offset (after what `>>` kept), never replaced, so the shell's file stays the one written.
    const int fd = ::fcntl(*standardStream, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw systemError(path, errno);
    OutputTarget target(path, Stream(fd));
    target.standardOutput = *standardStream == STDOUT_FILENO;
    return target;
  }
  if (exists && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
    // No O_CREAT and no O_TRUNC: a device or pipe is written into, never made or emptied. A
    // FIFO blocks here until its reader opens it, as a shell's redirection would; a signal that
    // asks the run to stop ends the wait.
    int fd = -1;
    while ((fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR) {
      if (interruptRequested()) throw interruptedError(0);
    }
    if (fd < 0) throw systemError(path, errno);
    Stream stream(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) throw systemError(path, errno);
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) {
      throw fileError(quotedPath(path) + ": changed into something else while it was opened");
    }
    // Written without blocking, and waited on where the signals can end the wait (see write()).
    // The descriptor's file description is this process's own (opened here, not inherited), so no
    // other process sees the flag; where it cannot be set, writes block as a shell's would.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    OutputTarget target(path, std::move(stream));
    target.standardOutput = standardStream == STDOUT_FILENO;
    return target;
  }
  if (exists && S_ISDIR(info.st_mode)) throw systemError(path, EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    throw fileError(quotedPath(path) + ": is " + describeKind(info.st_mode) +
                    "; balls-sim writes only to files, character devices and FIFOs");
  }

  // A file, or nothing yet: the one at the end of any links is replaced whole, the links stay.
  const std::variant<std::string, int> end = followLinks(path);
  if (const auto* error = std::get_if<int>(&end)) throw systemError(path, *error);
  return OutputTarget(path, AtomicFile(std::get<std::string>(end)));
}

void OutputTarget::write(std::string_view bytes) {
  if (auto* file = std::get_if<AtomicFile>(&sink)) return file->write(bytes);
  const int fd = std::get<Stream>(sink).descriptor();
  if (fd < 0) throw systemError(shownPath, EBADF);
  while (!bytes.empty()) {
    // Before every write, the first and each after a short one: a reader that does not read would
    // otherwise hold the run for ever, and a signal that comes while a write has already put part
    // of the bytes through ends it with that part's count, not with EINTR.
    if (interruptRequested()) {
      throw SimError(ExitStatus::interrupted, "balls-sim: interrupted while writing " + quotedPath(shownPath));
    }
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Full: wait for room. Where the system cannot wait with the signals let in, block in the
      // writes instead (a signal then still ends a blocked write).
      if (waitUntilWritable(fd) != 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw systemError(shownPath, errno);
      }
    } else if (errno != EINTR) {
      throw systemError(shownPath, errno);  // a full device (ENOSPC), a reader gone (EPIPE)
    }
  }
}

void OutputTarget::finish() {
  if (auto* file = std::get_if<AtomicFile>(&sink)) return file->finish();
  const int fd = std::get<Stream>(sink).release();
  if (fd >= 0 && ::close(fd) != 0) throw systemError(shownPath, errno);
}

std::optional<std::string> findOutputPathClash(std::span<const std::string> paths) {
  std::vector<std::optional<FileIdentity>> identities;
  for (const std::string& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return quotedPath(path) + " is a folder, not a file";
    identities.push_back(identityOf(path));
  }
  for (std::size_t a = 0; a < paths.size(); ++a) {
    for (std::size_t b = a + 1; b < paths.size(); ++b) {
      if (identities[a] && identities[a] == identities[b]) {
        return quotedPath(paths[a]) + " and " + quotedPath(paths[b]) + " are the same file";
      }
    }
  }
  return std::nullopt;
}
