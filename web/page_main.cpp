// The program as a page of the browser build. Beyond what the desktop program does, the page may
// ask for frames of one fixed elapsed time, as balls-sim's frames have, and hears how long each
// frame's update took: its tests follow the motion frame by frame whatever the machine's pace,
// and its benchmark times the frames (web/page.html.in: ?elapsed=, ?prerun=&timed=). And it keeps
// the session's replay: every live frame is recorded, and a replay the person opens plays in a
// world of its own while the live one is paused (tools/replay/replay_session.hpp; the page's
// controls are web/replay-controls.js). All of it goes through the page's channel
// (engine/page_channel.hpp):
//   command frame-elapsed S      every frame from the next on takes S seconds (0: the real time)
//   command sub-steps FORM       the frames from the next on run their sub-steps on six workers
//                                each (FORM workers) or on the program's thread (one-thread):
//                                the same bits, so the page may run whichever it measures faster
//   event update-time MS         the milliseconds the update of the frame just run took
//   command replay-save COMMENTS event replay-saved SCRIPT: the recording as a replay, header first
//   command replay-open NAME\nTEXT   event replay-opened STATUS, or replay-refused REASON
//   command replay-stop          back to live play; event session STATUS
//   command session              event session STATUS: one line of JSON (ReplaySession::status)
// A replay's frames also send the session's status, so that its frame count and world hash are
// those of the frame just shown.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/controls.hpp"
#include "app/run_in_window.hpp"
#include "config/active_configuration.hpp"
#include "engine/page_channel.hpp"
#include "tools/replay/replay_session.hpp"

namespace {

class PageBallPhysics final : public BallPhysics {
 public:
  explicit PageBallPhysics(const BuildConfiguration& configuration)
      : BallPhysics(configuration), session(configuration) {
    // Read every frame: a test may bring the pile to rest in long frames, then follow it in short ones.
    olc::onPageCommand("frame-elapsed", [this](const std::string& seconds) {
      const double value = std::strtod(seconds.c_str(), nullptr);
      fixedElapsed = value > 0.0 ? static_cast<float>(value) : 0.0f;
    });
    olc::onPageCommand("sub-steps", [this](const std::string& form) {
      if (form == "workers") subStepForm = SubStepForm::workers;
      if (form == "one-thread") subStepForm = SubStepForm::oneThread;
    });
    // Between two frames, so that the header's hash is that of the world after the last frame
    // recorded; also once the run has ended.
    olc::onPageCommand("replay-save", [this](const std::string& comments) {
      olc::sendPageEvent("replay-saved", session.save(world, comments));
    });
    olc::onPageCommand("replay-open", [this](const std::string& nameAndText) {
      const std::size_t newline = nameAndText.find('\n');
      const std::string name = nameAndText.substr(0, newline);
      const std::string_view text =
          newline == std::string::npos ? std::string_view{} : std::string_view(nameAndText).substr(newline + 1);
      if (const std::optional<std::string> refusal = session.open(name, text)) {
        olc::sendPageEvent("replay-refused", *refusal);
      } else {
        olc::sendPageEvent("replay-opened", session.status(world));
      }
    });
    olc::onPageCommand("replay-stop", [this](const std::string&) {
      session.backToLive();
      olc::sendPageEvent("session", session.status(world));
    });
    olc::onPageCommand("session", [this](const std::string&) { olc::sendPageEvent("session", session.status(world)); });
  }

  bool OnUserUpdate(float elapsed) override {
    const double start = emscripten_get_now();
    const bool wasReplaying = session.replaying();
    const bool goOn = session.frame(world, readFrameInput(*this), fixedElapsed > 0.0f ? fixedElapsed : elapsed,
                                    GetDrawTarget(), subStepForm);
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof milliseconds, "%.6f", emscripten_get_now() - start);
    olc::sendPageEvent("update-time", milliseconds);
    if (wasReplaying) olc::sendPageEvent("session", session.status(world));
    return goOn;
  }

 private:
  float fixedElapsed = 0.0f;  // seconds of every frame, as the page sets them (0: the real time)
  ReplaySession session;
};

}  // namespace

int main() {
  PageBallPhysics app(activeConfiguration);
  return runInWindow(app);
}
