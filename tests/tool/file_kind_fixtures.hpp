#pragma once

#include <atomic>
#include <string>
#include <thread>

// Files that are not regular files, made inside a test's own folder (or, for the terminal, by the
// system's pseudo-terminal multiplexer), never a device node of the machine.

// A FIFO at `path` and a reader on a thread of its own that keeps everything written into it
// until the last writer closes it. `closeAfterBytes` makes the reader go away once it has that
// many bytes, so that a writer sees its pipe break.
class FifoReader {
 public:
  explicit FifoReader(std::string path, std::size_t closeAfterBytes = static_cast<std::size_t>(-1));
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Waits for the writer to close (or the reader to give up) and gives what arrived.
  const std::string& received();

 private:
  std::string path;
  std::size_t limit;
  std::string bytes;
  std::thread reader;
};

// A pseudo-terminal in raw mode (no newline translation), whose far end keeps what is written
// to the terminal device. The test holds the device open too, so that writers closing it never
// hang the terminal up.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& devicePath() const { return device; }
  // Everything written so far, once nothing more has arrived for a moment.
  std::string received();

 private:
  int master = -1;
  int slave = -1;
  std::string device;
  std::string bytes;
  std::atomic<bool> stop{false};
  std::thread reader;
};

// A listening Unix socket bound at `path`, closed again when the object goes away (its node stays
// until the folder is removed).
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path);
  ~BoundSocket();
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

 private:
  int fd = -1;
};

// What kind of file stands at `path`, without following a link: "file", "link", "fifo",
// "character device", "socket", "folder", "absent" or "other".
std::string fileKind(const std::string& path);
