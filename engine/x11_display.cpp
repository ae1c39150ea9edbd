#include "engine/x11_display.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace olc {
namespace {

// Set before the handler is installed, never changed while a display is open.
std::function<void(const std::string&)>& lostDisplayReport() {
  static std::function<void(const std::string&)> report;
  return report;
}

int onDisplayLost(Display*) {
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (!ending.test_and_set()) {
    const std::function<void(const std::string&)>& report = lostDisplayReport();
    if (report) {
      report("the display was lost");
    } else {
      std::fputs("the display was lost\n", stderr);
    }
    std::fflush(stderr);
    std::_Exit(1);
  }
  for (;;) pause();  // the first thread is ending the process
}

}  // namespace

void endProcessWhenTheDisplayIsLost(std::function<void(const std::string& reason)> report) {
  lostDisplayReport() = std::move(report);
  XSetIOErrorHandler(onDisplayLost);
}

}  // namespace olc
