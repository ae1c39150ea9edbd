#include "tools/balls_sim/run_summary.hpp"

#include <array>
#include <cstdio>

#include "app/ball_physics.hpp"
#include "sim/world_hash.hpp"
#include "sim/world_workspace.hpp"

namespace {

constexpr double nanosecondsPerMillisecond = 1.0e6;
constexpr std::size_t progressBarWidth = 40;  // characters between the brackets

// The total is divided by the frames first and then scaled: 50,000,000 ns over 20 frames is
// 2,500,000 ns each, printed as "2.500 ms".
std::string millisecondsPerFrame(std::int64_t nanoseconds, std::uint64_t frames) {
  const double mean =
      frames == 0 ? 0.0 : static_cast<double>(nanoseconds) / static_cast<double>(frames) / nanosecondsPerMillisecond;
  std::array<char, 32> text{};
  // Even the largest 64-bit total over one frame has 13 digits before the point, so the text fits
  // and the returned length is the string's length.
  const int length = std::snprintf(text.data(), text.size(), "%.3f ms", mean);
  return std::string(text.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string formatRunSummary(const BallPhysics& app, ContactMethod method, std::int64_t peakMemoryKiB) {
  const FrameProfile& profile = app.world.workspace().profile;
  std::string text;
  text += "configuration: ";
  text += app.world.configuration.name;
  text += "\ncontact method: ";
  text += method == ContactMethod::brute ? "brute" : "fast";
  text += "\nframes run: " + std::to_string(profile.frames);
  text += "\nsub-steps run: " + std::to_string(profile.subSteps);
  text += "\nballs: " + std::to_string(app.world.ballList.size());
  text += "\npairs found: " + std::to_string(profile.pairsFound);
  text += "\nmean per frame, motion and mouse: " + millisecondsPerFrame(profile.motionNanoseconds, profile.frames);
  text += "\nmean per frame, contacts: " + millisecondsPerFrame(profile.contactNanoseconds, profile.frames);
  text += "\nmean per frame, responses: " + millisecondsPerFrame(profile.responseNanoseconds, profile.frames);
  text += "\nmean per frame, drawing: " + millisecondsPerFrame(profile.drawNanoseconds, profile.frames);
  text += "\nmean per frame, whole frame: " + millisecondsPerFrame(profile.frameNanoseconds, profile.frames);
  text += "\npeak memory: " + std::to_string(peakMemoryKiB) + " KiB";
  text += "\nworld hash: ";
  text += formatWorldHash(hashWorld(app.world));
  // The probe sees only its own file's flags; the configuration checks every other file's.
  text += "\nmultiply-add: ";
  text +=
      multiplyAddIsFused() ? "fused in the probe, which changes the simulation's bits" : "rounded twice in the probe";
  text +=
      " (sim/world_hash.cpp, compiled as the simulation library is; the build's configuration checks every "
      "file's flags)";
  text += '\n';
  return text;
}

std::string formatReplayCheck(const ReplayHeader& header, std::uint64_t framesRun, std::uint64_t worldHash) {
  std::string line = "replay world hash: " + formatWorldHash(header.worldHash) + " after " +
                     std::to_string(header.frames) + " frames, ";
  if (framesRun != header.frames) {
    line += "not compared: this run ran " + std::to_string(framesRun) + " frames";
  } else if (worldHash == header.worldHash) {
    line += "the same";
  } else {
    line += "DIFFERENT from this run's";
  }
  return line + "\n";
}

std::string progressLine(std::uint64_t framesDone, std::uint64_t framesTotal) {
  // A run of no frames is complete from the start.
  const std::uint64_t total = framesTotal == 0 ? 1 : framesTotal;
  // Capped at the total, since a larger value would make `filled` exceed the width and the
  // unsigned subtraction below wrap around.
  const std::uint64_t done = framesTotal == 0 || framesDone > total ? total : framesDone;
  // Multiplied before dividing, as integer division would otherwise give 0 until the end. For 150
  // of 600 that is 6000 / 600 = 10 cells and 25%; 599 of 600 rounds down to 39 cells and 99%.
  const std::size_t filled = static_cast<std::size_t>(done * progressBarWidth / total);
  const unsigned percent = static_cast<unsigned>(done * 100 / total);
  std::string line = "[";
  line.append(filled, '#');
  line.append(progressBarWidth - filled, ' ');
  std::array<char, 64> tail{};
  // The counts are printed as given, not as adjusted above, so an empty run reads 100% and "frame
  // 0/0".
  const int length =
      std::snprintf(tail.data(), tail.size(), "] %3u%% frame %llu/%llu", percent,
                    static_cast<unsigned long long>(framesDone), static_cast<unsigned long long>(framesTotal));
  line.append(tail.data(), static_cast<std::size_t>(length));
  return line;
}
