// The program as a page of the browser build. Beyond what the desktop program does, the page may
// ask for frames of one fixed elapsed time, as balls-sim's frames have, and hears how long each
// frame's update took: its tests follow the motion frame by frame whatever the machine's pace,
// and its benchmark times the frames (web/page.html.in: ?elapsed=, ?prerun=&timed=). Both go
// through the page's channel (engine/page_channel.hpp):
//   command frame-elapsed S   every frame from the next on takes S seconds (0: the real time)
//   command sub-steps FORM    the frames from the next on run their sub-steps on six workers each
//                             (FORM workers) or on the program's thread (one-thread): the same
//                             bits, so the page may run whichever it measures faster
//   event update-time MS      the milliseconds the update of the frame just run took
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_in_window.hpp"
#include "config/active_configuration.hpp"
#include "engine/page_channel.hpp"

namespace {

class PageBallPhysics final : public BallPhysics {
 public:
  explicit PageBallPhysics(const BuildConfiguration& configuration) : BallPhysics(configuration) {
    // Read every frame: a test may bring the pile to rest in long frames, then follow it in short ones.
    olc::onPageCommand("frame-elapsed", [this](const std::string& seconds) {
      const double value = std::strtod(seconds.c_str(), nullptr);
      fixedElapsed = value > 0.0 ? static_cast<float>(value) : 0.0f;
    });
    olc::onPageCommand("sub-steps", [this](const std::string& form) {
      if (form == "workers") subStepForm = SubStepForm::workers;
      if (form == "one-thread") subStepForm = SubStepForm::oneThread;
    });
  }

  bool OnUserUpdate(float elapsed) override {
    const double start = emscripten_get_now();
    const bool goOn = BallPhysics::OnUserUpdate(fixedElapsed > 0.0f ? fixedElapsed : elapsed);
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof milliseconds, "%.6f", emscripten_get_now() - start);
    olc::sendPageEvent("update-time", milliseconds);
    return goOn;
  }

 private:
  float fixedElapsed = 0.0f;  // seconds of every frame, as the page sets them (0: the real time)
};

}  // namespace

int main() {
  PageBallPhysics app(activeConfiguration);
  return runInWindow(app);
}
