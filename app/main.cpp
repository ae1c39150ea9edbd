/*
 * Runs the application in its window with the active configuration.
 */
#include "app/run_in_window.hpp"
#include "config/active_configuration.hpp"

int main() {
  BallPhysics app(activeConfiguration);
  return runInWindow(app);
}
