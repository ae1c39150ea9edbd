#pragma once

#include <functional>
#include <string>

namespace olc {

// What the process does when its X display goes away while it runs (the server ended, the
// connection broke). Xlib then calls its I/O error handler on whichever thread noticed, and ends
// the process with exit() when the handler returns: on the engine thread that runs the exit
// handlers and the destructors of statics while the entry thread still uses them, and while it
// may be ending the process itself (a double free, or a crash). Instead the first thread to
// notice reports `reason` once and ends the process at once with status 1; any other thread that
// notices waits for that end. Nothing can be saved: no frame can reach the screen any more.
void endProcessWhenTheDisplayIsLost(std::function<void(const std::string& reason)> report);

}  // namespace olc
