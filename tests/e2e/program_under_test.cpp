#include "tests/e2e/program_under_test.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace e2e {
namespace {

constexpr std::chrono::milliseconds pollInterval{100};

// "Zuvoz! - FPS: " and then a number of frames.
bool isCountingTitle(const std::string& title) {
  const std::string prefix = "Zuvoz! - FPS: ";
  if (!title.starts_with(prefix) || title.size() == prefix.size()) return false;
  return std::all_of(title.begin() + static_cast<std::ptrdiff_t>(prefix.size()), title.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<BuiltProgram> builtPrograms() {
  std::vector<BuiltProgram> programs;
  const std::string_view list = BALLS_BUILT_PROGRAMS;  // "A/path/balls-A|B/path/balls-B", from the build
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    const std::string_view entry = list.substr(start, end - start);
    const std::optional<BuildConfiguration> configuration = configurationNamed(entry.substr(0, 1));
    if (!configuration) throw std::logic_error("BALLS_BUILT_PROGRAMS names no configuration in " + std::string(entry));
    programs.push_back({*configuration, std::string(entry.substr(1))});
    start = end + 1;
  }
  return programs;
}

std::optional<BuiltProgram> builtProgram(char configurationName) {
  for (const BuiltProgram& program : builtPrograms()) {
    if (program.configuration.name == configurationName) return program;
  }
  return std::nullopt;
}

EnvironmentChanges programEnvironment(std::optional<std::string> display) {
  EnvironmentChanges changes{
      {"DISPLAY", std::move(display)}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
  // In a sanitizer build the windowing libraries (D-Bus, Xlib and the modules SDL loads and
  // unloads at run time, whose names are gone by the time the leak check runs) leave blocks
  // behind at exit that no suppression can name. The program's own memory is leak-checked by
  // the headless runs of the same code; here every other check stays on.
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  changes["ASAN_OPTIONS"] = std::string(asanOptions != nullptr ? asanOptions : "") + ":detect_leaks=0";
  return changes;
}

ProgramRun::ProgramRun(const BuiltProgram& program, const std::vector<std::string>& arguments, ScreenSize screenSize)
    : screen(screenSize), process(program.path, arguments, programEnvironment(screen.displayName())) {}

std::optional<FoundWindow> ProgramRun::waitForCountingTitle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline && process.running()) {
    std::optional<FoundWindow> window = findWindow(screen.connection(), "Zuvoz!");
    if (window && isCountingTitle(window->title)) return window;
    std::this_thread::sleep_for(pollInterval);
  }
  return std::nullopt;
}

Screenshot ProgramRun::waitForPicture(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Screenshot shot = takeScreenshot(screen.connection());
    if (std::find(shot.pixels.begin(), shot.pixels.end(), magenta) != shot.pixels.end()) return shot;
    if (std::chrono::steady_clock::now() >= deadline || !process.running()) return shot;
    std::this_thread::sleep_for(pollInterval);
  }
}

bool ProgramRun::holdKeyUntil(unsigned long keysym, const std::function<bool()>& noticed,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pressKey(screen.connection(), keysym, true);
  bool seen = false;
  while (!(seen = noticed()) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(pollInterval);
  pressKey(screen.connection(), keysym, false);
  return seen;
}

}  // namespace e2e
