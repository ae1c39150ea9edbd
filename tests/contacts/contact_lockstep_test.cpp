// The fast contact pass against the plain double loop over long scripted runs in every
// configuration: the same pairs in the same order and the same centres, bit for bit, after every
// sub-step of the stretches that stress a broad phase.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scene/starting_field.hpp"
#include "sim/contact_pass.hpp"
#include "sim/reference_step.hpp"
#include "tests/contacts/contact_compare.hpp"
#include "tests/contacts/contact_script.hpp"
#include "tests/support/world_run.hpp"

using namespace contact_compare;

namespace {

// A stretch of frames, [first, first + count), in which every sub-step is checked.
struct Window {
  std::int32_t first;
  std::int32_t count;
};

// Runs the reference sub-steps (every pass on the calling thread, the responses in index order,
// which is the result the four response workers are bound to give) with the fast contact pass. In
// the checked windows every contact pass is also made with the double loop on a copy of the balls,
// and the two are compared before the run goes on. Running the passes on one thread keeps the long
// stretches between the windows cheap.
struct LockstepRun {
  std::string firstDifference;
  std::uint64_t subStepsChecked = 0;
  std::uint64_t pairsChecked = 0;
  std::size_t frames = 0;
  std::size_t ballCount = 0;  // at the end
};

bool inWindows(const std::vector<Window>& windows, std::int32_t frame) {
  bool inWindow = false;
  for (const Window& window : windows)
    inWindow = inWindow || (frame >= window.first && frame < window.first + window.count);
  return inWindow;
}

LockstepRun runLockstep(const BuildConfiguration& configuration, const std::vector<Window>& windows,
                        std::vector<olc::FrameSample> samples) {
  World world(configuration);
  world.contactMethod = ContactMethod::fast;
  appendStartingField(world.ballList, configuration);
  const auto width = static_cast<float>(configuration.screenWidth);
  const auto height = static_cast<float>(configuration.screenHeight);
  LockstepRun run;
  for (const testing_support::RecordedFrame& frame : testing_support::recordFrames(configuration, std::move(samples))) {
    const auto frameNumber = static_cast<std::int32_t>(run.frames++);
    const bool checked = inWindows(windows, frameNumber);
    std::int32_t step = 0;
    const auto checkedContacts = [&](World& stepped, std::vector<CollisionPair>& pairList) {
      if (checked) {
        const std::string difference = compareOnePass(listForm, stepped.ballList, stepped.contactLists,
                                                      stepped.workspace().scratch.contactGrid, width, height, pairList);
        run.subStepsChecked += 1;
        run.pairsChecked += pairList.size();
        if (!difference.empty() && run.firstDifference.empty()) {
          std::ostringstream where;
          where << "frame " << frameNumber << ", sub-step " << step << ": " << difference;
          run.firstDifference = where.str();
        }
      } else {
        contactPass(stepped, pairList);
      }
      step += 1;
    };
    const bool goOn = runFrame(
        world, frame.input, frame.elapsed,
        [&](World& stepped, const FrameInput& input, float elapsed) {
          referenceSubStep(stepped, input, elapsed, checkedContacts);
        },
        NoDrawing{});
    if (!goOn) break;
  }
  run.ballCount = world.ballList.size();
  return run;
}

using namespace contact_script;

// One long run per configuration: the field falls and lands, the pile comes to rest, twelve heavy
// balls are dropped on the spawn point (one every `framesApart` frames, so that several overlap
// there), they reach the pile, and the mouse flicks and pulls balls out of it. The windows pick
// the moments that stress a broad phase; the frames between them are run but not compared,
// because the double loop is slow.
struct ScriptedRun {
  BuildConfiguration configuration;
  std::int32_t restFrames;   // frames before the storm: the pile is at rest by then
  std::int32_t framesApart;  // between two heavy balls
  std::vector<Window> windows;
};

std::ostream& operator<<(std::ostream& out, const ScriptedRun& run) { return out << run.configuration.name; }

// Heavy balls take about a hundred frames to fall from the spawn point onto the pile.
constexpr std::int32_t fallFrames = 110;
constexpr std::int32_t flickCount = 2;
constexpr std::int32_t framesPerFlick = 6;

std::vector<olc::FrameSample> script(const ScriptedRun& run) {
  std::vector<olc::FrameSample> frames = idle(run.restFrames);
  append(frames, xStorm(12, run.framesApart, fallFrames));
  append(frames, mouseFlicks(run.configuration, flickCount, framesPerFlick));
  return frames;
}

class ScriptedLockstep : public testing::TestWithParam<ScriptedRun> {};

TEST_P(ScriptedLockstep, FastPassGivesThePairsAndCentresOfTheDoubleLoopAfterEverySubStep) {
  const ScriptedRun& run = GetParam();
  const std::vector<olc::FrameSample> frames = script(run);
  const LockstepRun lockstep = runLockstep(run.configuration, run.windows, frames);
  ASSERT_EQ(lockstep.frames, frames.size());
  EXPECT_EQ(lockstep.firstDifference, "");
  std::size_t checkedFrames = 0;
  for (std::int32_t frame = 0; frame < static_cast<std::int32_t>(frames.size()); ++frame) {
    checkedFrames += inWindows(run.windows, frame) ? 1 : 0;
  }
  EXPECT_EQ(lockstep.subStepsChecked, checkedFrames * static_cast<std::size_t>(run.configuration.subStepCount));
  // The windows must really hold contacts (a pile has about three per ball), or they prove little.
  EXPECT_GT(lockstep.pairsChecked, lockstep.subStepsChecked * lockstep.ballCount / 2);
  std::vector<Ball> field;
  appendStartingField(field, run.configuration);
  EXPECT_EQ(lockstep.ballCount, field.size() + 12);  // the storm's heavy balls are all in
}

// Windows: the field landing (about frame 250), the storm's spawns on one point, the heavy balls
// reaching the pile (about a hundred frames after each spawn), the flicks at the end. Shorter in
// C, where the double loop costs over a second a frame.
ScriptedRun runFor(const BuildConfiguration& configuration, std::int32_t restFrames, std::int32_t landing,
                   std::int32_t impact, std::int32_t flickFrames) {
  constexpr std::int32_t framesApart = 2;
  const std::int32_t storm = restFrames;
  const std::int32_t flicks = storm + 12 * framesApart + fallFrames;
  return ScriptedRun{configuration,
                     restFrames,
                     framesApart,
                     {Window{250, landing}, Window{storm, 3}, Window{storm + 12 * framesApart - 2, 2},
                      Window{storm + 90, impact}, Window{flicks, flickFrames}}};
}

INSTANTIATE_TEST_SUITE_P(AllConfigurations, ScriptedLockstep,
                         testing::Values(runFor(configurationA, 800, 8, 30, 24),
                                         runFor(configurationB, 800, 60, 60, 24), runFor(configurationC, 650, 2, 3, 4),
                                         runFor(configurationD, 800, 6, 16, 24)),
                         [](const testing::TestParamInfo<ScriptedRun>& param) {
                           return std::string(1, param.param.configuration.name);
                         });

}  // namespace
