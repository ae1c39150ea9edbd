#include "tests/reliability/random_script.hpp"

#include <cstdio>
#include <variant>

#include "tests/support/script_samples.hpp"
#include "tools/balls_sim/input_script.hpp"

namespace reliability {
namespace {

constexpr float longestElapsed = 2.0f;        // s: a frame that arrives after the window sat in the background
constexpr float usualElapsed = 1.0f / 60.0f;  // s: a frame of a display at 60 Hz

// How often a control changes state in a frame. X and the buttons flip often, so that balls are
// dropped and grabbed many times within one script; ESC ends the run, so it is rare.
constexpr std::array<double, controlCount> flipChance{0.2, 0.2, 0.15, 0.1, 0.0004};
// How often a control changes together with all the others, so that every combination of flags
// the engine reports (press, hold, release, of several controls at once) turns up.
constexpr double allFlipChance = 0.03;

// Mostly the frames of a display, and now and then a frame that arrives late or at once. A late
// frame packs up to about a hundred usual frames of simulated time into one, so it is rarer than
// its share of the range would make it: the cost of a frame grows with the contacts, and a world
// that has fallen into piles on the floor has many.
float randomElapsed(ScriptRandom& random) {
  const double pick = random.unit();
  if (pick < 0.03) return 0.0f;
  if (pick < 0.035) return longestElapsed;
  if (pick < 0.065) return 1.0e-7f;  // s: a clock that barely moved
  if (pick < 0.08) return longestElapsed * static_cast<float>(random.unit());
  return usualElapsed * static_cast<float>(0.5 + random.unit());
}

void movePointer(ScriptRandom& random, ScriptFrame& frame, const BuildConfiguration& configuration) {
  const std::int32_t right = configuration.screenWidth - 1;
  const std::int32_t bottom = configuration.screenHeight - 1;
  const double pick = random.unit();
  if (pick < 0.2) {
    frame.mouseX = random.chance(0.5) ? 0 : right;
    frame.mouseY = random.chance(0.5) ? 0 : bottom;
  } else if (pick < 0.35) {
    // On an edge, somewhere along it.
    if (random.chance(0.5)) {
      frame.mouseX = random.chance(0.5) ? 0 : right;
      frame.mouseY = random.below(bottom + 1);
    } else {
      frame.mouseX = random.below(right + 1);
      frame.mouseY = random.chance(0.5) ? 0 : bottom;
    }
  } else if (pick < 0.55) {
    // Where the X key drops its balls, to grab and fling them.
    frame.mouseX = static_cast<std::int32_t>(configuration.spawnX()) + random.below(21) - 10;
    frame.mouseY = static_cast<std::int32_t>(configuration.spawnY()) + random.below(21) - 10;
  } else {
    frame.mouseX = random.below(right + 1);
    frame.mouseY = random.below(bottom + 1);
  }
}

void appendLine(std::string& text, std::size_t frame, const char* what) {
  text += std::to_string(frame);
  text += ' ';
  text += what;
  text += '\n';
}

}  // namespace

std::uint64_t ScriptRandom::next() {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double ScriptRandom::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::int32_t ScriptRandom::below(std::int32_t bound) {
  return static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(bound));
}

Script generateScript(std::uint64_t seed, std::size_t frameCount, const BuildConfiguration& configuration) {
  ScriptRandom random{seed};
  Script script;
  script.reserve(frameCount);
  ScriptFrame frame;
  movePointer(random, frame, configuration);
  for (std::size_t f = 0; f < frameCount; ++f) {
    frame.elapsed = randomElapsed(random);
    if (random.chance(0.7)) movePointer(random, frame, configuration);
    const bool flipAll = random.chance(allFlipChance);
    for (std::size_t c = 0; c < controlCount; ++c) {
      const bool isQuit = c == static_cast<std::size_t>(Control::quit);
      if ((flipAll && !isQuit) || random.chance(flipChance[c])) frame.down[c] = !frame.down[c];
    }
    script.push_back(frame);
  }
  return script;
}

std::string scriptText(const Script& script) {
  std::string text;
  ScriptFrame previous;  // nothing down before the first frame
  for (std::size_t f = 0; f < script.size(); ++f) {
    const ScriptFrame& frame = script[f];
    char line[64];
    // The last frame names its elapsed time even when unchanged, so that the text says how many
    // frames the script has. Nine significant digits give back the same float when read.
    if (f == 0 || f + 1 == script.size() || frame.elapsed != previous.elapsed) {
      std::snprintf(line, sizeof line, "elapsed %.9g", static_cast<double>(frame.elapsed));
      appendLine(text, f, line);
    }
    if (f == 0 || frame.mouseX != previous.mouseX || frame.mouseY != previous.mouseY) {
      std::snprintf(line, sizeof line, "move %d %d", frame.mouseX, frame.mouseY);
      appendLine(text, f, line);
    }
    for (std::size_t c = 0; c < controlCount; ++c) {
      if (frame.down[c] == previous.down[c]) continue;
      std::snprintf(line, sizeof line, "%s %.*s", frame.down[c] ? "press" : "release",
                    static_cast<int>(controls[c].name.size()), controls[c].name.data());
      appendLine(text, f, line);
    }
    previous = frame;
  }
  return text;
}

std::optional<Script> scriptFromText(std::string_view text, std::string_view fileName, std::string& error,
                                     std::size_t mostFrames) {
  const ScriptParse parsed = parseScript(text, fileName);
  if (const auto* refusal = std::get_if<ScriptError>(&parsed)) {
    error = refusal->describe();
    return std::nullopt;
  }
  const InputScript& input = std::get<InputScript>(parsed);
  const std::uint64_t lastFrame = input.events.empty() ? 0 : input.events.back().frame;
  const std::uint64_t frames = input.events.empty() ? 0 : lastFrame < mostFrames ? lastFrame + 1 : mostFrames;
  // s: until the first elapsed event; the scripts written here name one in their first frame
  const float firstElapsed = 1.0f / 60.0f;
  Script script;
  for (const olc::FrameSample& sample : frameSamples(input, frames, firstElapsed)) {
    ScriptFrame frame;
    frame.elapsed = sample.elapsed;
    frame.mouseX = sample.input.mouseX;
    frame.mouseY = sample.input.mouseY;
    for (std::size_t c = 0; c < controlCount; ++c) frame.down[c] = downFlag(sample.input, static_cast<Control>(c));
    script.push_back(frame);
  }
  return script;
}

std::vector<olc::FrameSample> scriptSamples(const Script& script) {
  std::vector<olc::FrameSample> samples;
  samples.reserve(script.size());
  for (const ScriptFrame& frame : script) {
    olc::FrameSample sample;
    sample.elapsed = frame.elapsed;
    sample.input.mouseX = frame.mouseX;
    sample.input.mouseY = frame.mouseY;
    for (std::size_t c = 0; c < controlCount; ++c) downFlag(sample.input, static_cast<Control>(c)) = frame.down[c];
    samples.push_back(sample);
  }
  return samples;
}

std::vector<std::size_t> spawnPressCounts(const Script& script) {
  std::vector<std::size_t> counts;
  counts.reserve(script.size());
  std::size_t presses = 0;
  bool wasDown = false;
  for (const ScriptFrame& frame : script) {
    const bool down = frame.isDown(Control::dropHeavyBall);
    if (down && !wasDown) ++presses;
    wasDown = down;
    counts.push_back(presses);
  }
  return counts;
}

std::size_t endingFrame(const Script& script) {
  bool wasDown = false;
  for (std::size_t f = 0; f < script.size(); ++f) {
    const bool down = script[f].isDown(Control::quit);
    if (down && !wasDown) return f;
    wasDown = down;
  }
  return script.size();
}

}  // namespace reliability
