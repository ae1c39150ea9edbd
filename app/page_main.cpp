// The program as a page of the browser build. Beyond what the desktop program does, the page may
// ask for frames of one fixed elapsed time, as balls-sim's frames have, and hears how long each
// frame's update took: its tests follow the motion frame by frame whatever the machine's pace,
// and its benchmark times the frames (web/page.html.in: ?elapsed=, ?prerun=&timed=).
#include <emscripten.h>

#include "app/run_in_window.hpp"
#include "config/active_configuration.hpp"

namespace {

// Seconds of the frame about to run, as the page sets them (0: the real time since the last one).
// Read every frame: a test may bring the pile to rest in long frames, then follow it in short ones.
EM_JS(double, pageFrameElapsed, (), { return Module.frameElapsed > 0 ? Module.frameElapsed : 0; });

EM_JS(void, reportUpdate, (double milliseconds), {
  if (Module.onUpdate) Module.onUpdate(milliseconds);
});

class PageBallPhysics final : public BallPhysics {
 public:
  using BallPhysics::BallPhysics;

  bool OnUserUpdate(float elapsed) override {
    const auto fixedElapsed = static_cast<float>(pageFrameElapsed());
    const double start = emscripten_get_now();
    const bool goOn = BallPhysics::OnUserUpdate(fixedElapsed > 0.0f ? fixedElapsed : elapsed);
    reportUpdate(emscripten_get_now() - start);
    return goOn;
  }
};

}  // namespace

int main() {
  PageBallPhysics app(activeConfiguration);
  return runInWindow(app);
}
