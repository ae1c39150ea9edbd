#include <cstdio>

#include "app/ball_physics.hpp"
#include "config/active_configuration.hpp"

int main() {
  BallPhysics app(activeConfiguration);
  if (constructEngine(app, activeConfiguration) != olc::OK) {
    std::fprintf(stderr, "balls: the engine refused the screen size\n");
    return 1;
  }
  if (app.Start() != olc::OK) {
    // A window that cannot be opened, or a frame that failed, is not a normal end.
    std::fprintf(stderr, "balls: %s\n", app.LastError().c_str());
    return 1;
  }
  return 0;
}
