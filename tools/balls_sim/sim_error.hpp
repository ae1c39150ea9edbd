#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// How a run of balls-sim ends.
enum class ExitStatus : int {
  success = 0,
  fileError = 1,     // a file that cannot be read or written, the engine failing, memory running out
  usageError = 2,    // a wrong command line or script, found before anything runs
  interrupted = 130  // what a shell reports for a run ended by Ctrl-C
};

// The one way balls-sim reports a failure: thrown where it is found and caught in main, which
// prints what() as one line of standard error and ends with status(). what() is that whole line,
// without its newline.
class SimError : public std::runtime_error {
 public:
  SimError(ExitStatus status, const std::string& line) : std::runtime_error(line), exitStatus(status) {}
  ExitStatus status() const { return exitStatus; }

 private:
  ExitStatus exitStatus;
};

// "balls-sim: MESSAGE", status 1: MESSAGE is usually "PATH: reason".
SimError fileError(const std::string& message);
// "balls-sim: 'PATH': " and the text of an errno, status 1 (the path as quotedPath shows it).
SimError systemError(const std::string& path, int error);
// A run ended by a signal after `frames` frames, status 130.
SimError interruptedError(std::uint64_t frames);

// Text from outside (a script's field, an option's value) made safe to print inside a message: quoted,
// with control bytes, quotes, backslashes and bytes above 0x7E written as escapes (\n, \t, \0,
// \', \\, \xHH), and cut to `limit` bytes of the original with "..." when longer.
std::string quotedForMessage(std::string_view text, std::size_t limit = 64);
// The same escapes without the quotes, cut only where no message could be that long: a reason
// from elsewhere (a library's exception) as one line.
std::string escapedForMessage(std::string_view text);
// A file name in a message, quoted as above and cut only where no path could be that long, so that
// a name with an escape sequence or a newline in it cannot reach the terminal raw or split the line.
std::string quotedPath(std::string_view path);
