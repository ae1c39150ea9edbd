#pragma once

#include <string>

#include "app/ball_physics.hpp"
#include "app/failure_report.hpp"

// A failure's line on standard error (in a message box where there is none).
inline std::string failureLine(const std::string& reason) { return "balls: " + reason + "\n"; }
inline void reportFailure(const std::string& reason) { reportFailureLine(failureLine(reason)); }

// The program in its window (or page), for the entry points of the programs, which link a window
// library: constructs the engine for the world's configuration and starts it. The entry point's
// status: 0 after a normal end, 1 with a message on standard error when the engine refused the
// settings, the window could not be had or a frame failed (or, at once, the display went away).

inline int runInWindow(BallPhysics& app) {
  app.fatalFailureLine = failureLine;
  if (constructEngine(app, app.world.configuration) != olc::OK) {
    reportFailure("the engine refused the screen size");
    return 1;
  }
  if (app.Start() != olc::OK) {
    // A window that cannot be opened, or a frame that failed, is not a normal end.
    reportFailure(app.LastError());
    return 1;
  }
  return 0;
}
