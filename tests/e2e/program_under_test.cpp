#include "tests/e2e/program_under_test.hpp"

#include <regex>
#include <thread>

namespace e2e {
namespace {

constexpr std::chrono::milliseconds pollInterval{100};

}  // namespace

std::vector<BuiltProgram> builtPrograms() {
  std::vector<BuiltProgram> programs;
#ifdef BALLS_PROGRAM_A
  programs.push_back({configurationA, BALLS_PROGRAM_A});
#endif
#ifdef BALLS_PROGRAM_B
  programs.push_back({configurationB, BALLS_PROGRAM_B});
#endif
#ifdef BALLS_PROGRAM_C
  programs.push_back({configurationC, BALLS_PROGRAM_C});
#endif
#ifdef BALLS_PROGRAM_D
  programs.push_back({configurationD, BALLS_PROGRAM_D});
#endif
  return programs;
}

std::optional<BuiltProgram> builtProgram(char configurationName) {
  for (const BuiltProgram& program : builtPrograms()) {
    if (program.configuration.name == configurationName) return program;
  }
  return std::nullopt;
}

ProgramRun::ProgramRun(const BuiltProgram& program, const std::vector<std::string>& arguments)
    : process(program.path, arguments,
              EnvironmentChanges{{"DISPLAY", screen.displayName()},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"SDL_VIDEODRIVER", std::nullopt}}) {}

std::optional<FoundWindow> ProgramRun::waitForCountingTitle(std::chrono::milliseconds timeout) {
  static const std::regex counting("Zuvoz! - FPS: [0-9]+");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline && process.running()) {
    std::optional<FoundWindow> window = findWindow(screen.connection(), "Zuvoz!");
    if (window && std::regex_match(window->title, counting)) return window;
    std::this_thread::sleep_for(pollInterval);
  }
  return std::nullopt;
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
