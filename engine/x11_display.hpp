#pragma once

#include <string>

namespace olc {

// What the process does when its X display goes away while it runs (the server ended, the
// connection broke). Xlib then calls its I/O error handler on whichever thread noticed, and ends
// the process with exit() when the handler returns: on the engine thread that runs the exit
// handlers and the destructors of statics while the entry thread still uses them, and while it
// may be ending the process itself (a double free, or a crash). Instead the first thread to
// notice writes `line` once and ends the process at once with status 1; any other thread that
// notices waits for that end. Nothing can be saved: no frame can reach the screen any more.
// Installed before the display is opened, so that even the first request is covered.
void endProcessWhenTheDisplayIsLost(std::string line);

// While one exists, a crash (a fault, an abort, a write into a closed socket) on any thread is
// first checked against the display: if a connection to an X server has been closed by the
// server, the process ends as above; otherwise the crash goes on as it would have. Some
// libraries read the server's replies without Xlib's error path (OpenGL's GLX reads its replies
// from the connection directly) and crash on one that never came, before Xlib's handler can run.
class DisplayLossWatch {
 public:
  DisplayLossWatch();
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

}  // namespace olc
