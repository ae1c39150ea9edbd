#include <cstdio>
#include <string>

#include "app/ball_physics.hpp"
#include "config/active_configuration.hpp"

namespace {

void reportFailure(const std::string& reason) { std::fprintf(stderr, "balls: %s\n", reason.c_str()); }

}  // namespace

int main() {
  BallPhysics app(activeConfiguration);
  app.reportFatalFailure = reportFailure;
  if (constructEngine(app, activeConfiguration) != olc::OK) {
    std::fprintf(stderr, "balls: the engine refused the screen size\n");
    return 1;
  }
  if (app.Start() != olc::OK) {
    // A window that cannot be opened, or a frame that failed, is not a normal end.
    reportFailure(app.LastError());
    return 1;
  }
  return 0;
}
