#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls.hpp"
#include "config/build_configuration.hpp"
#include "engine/platform.hpp"

namespace reliability {

// The controls a script can press and release are the program's (app/controls.hpp).
using ::Control;
using ::controlCount;

// The state of every control and the pointer in one frame, and the frame's elapsed time. A script
// is a list of these; its text says only what changed from one frame to the next.
struct ScriptFrame {
  float elapsed = 0.0f;
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
  std::array<bool, controlCount> down{};

  bool isDown(Control control) const { return down[static_cast<std::size_t>(control)]; }
};

using Script = std::vector<ScriptFrame>;

// A small deterministic generator (splitmix64), so that a seed names the same script everywhere.
struct ScriptRandom {
  std::uint64_t state;
  std::uint64_t next();
  double unit();                           // [0, 1)
  std::int32_t below(std::int32_t bound);  // [0, bound)
  bool chance(double probability) { return unit() < probability; }
};

// A script of `frameCount` frames for `configuration`: the pointer jumps anywhere on the screen,
// to its corners and edges and to the spawn point of the X key; every control goes down and up
// at random, often together with others; elapsed times range from 0 to 2 s with a share of both
// ends. ESC is pressed, rarely, and then ends the run early.
Script generateScript(std::uint64_t seed, std::size_t frameCount, const BuildConfiguration& configuration);

// The script as balls-sim reads it: lines `F move X Y`, `F press C`, `F release C` and
// `F elapsed S`, frames counted from 0; the first frame names the pointer and the elapsed time,
// the last frame its elapsed time again, which marks the script's length.
std::string scriptText(const Script& script);

// A script read back from balls-sim text: its frames run to the last frame that an event names,
// or to `mostFrames` when that is sooner (a valid line may name frame 100000000000, whose frames
// would not fit in memory). Nothing, with the parser's line-numbered message in `error`, when the
// text is refused.
std::optional<Script> scriptFromText(std::string_view text, std::string_view fileName, std::string& error,
                                     std::size_t mostFrames = std::numeric_limits<std::size_t>::max());

// The same frames as the headless platform takes them.
std::vector<olc::FrameSample> scriptSamples(const Script& script);

// For every frame, how many balls the X key has added by its end (a press is a frame in which X
// is down and was up in the frame before).
std::vector<std::size_t> spawnPressCounts(const Script& script);

// The first frame whose ESC press ends the run, or the script's length when there is none.
std::size_t endingFrame(const Script& script);

}  // namespace reliability
