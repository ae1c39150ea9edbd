#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/starting_field.hpp"
#include "sim/reference_step.hpp"
#include "sim/response_order.hpp"
#include "sim/response_phase_times.hpp"
#include "tests/sim/scripted_world.hpp"
#include "tests/support/world_run.hpp"

namespace {

using sim_test::Controls;
using sim_test::frameWith;
using sim_test::sanitized;

// Under a sanitizer the shorter script still drops the heavy ball, picks, pulls and flicks, which
// is what the checks there are for.
constexpr std::int32_t scriptFrames = sanitized ? 18 : 200;
constexpr int threadedRuns = sanitized ? 1 : 2;

// Configuration B: the heavy ball dropped into the field (and pushed far by the small balls it
// lands on), a ball picked and dragged with the left button, another flicked with the right one,
// a stretch of slow motion. The long script repeats the events in cycles of 100 frames, with
// another heavy ball each time; the field barely moves in the first frames, so the first cycle's
// pointer finds the balls it aims at.
std::vector<olc::FrameSample> script(std::int32_t frames) {
  std::vector<olc::FrameSample> samples;
  for (std::int32_t frame = 0; frame < frames; ++frame) {
    const std::int32_t cycle = frame / 100;
    const std::int32_t moment = frame % 100;
    Controls controls{.x = 580, .y = 330};
    if (moment == 1) controls.dropHeavyBall = true;
    if (moment >= 4 && moment < 9) {
      controls.pull = true;  // on the ball at (234, 198) of the starting field, dragged to the left
      controls.x = 234 - 12 * (moment - 4) + 300 * cycle;
      controls.y = 198;
    }
    if (moment >= 10 && moment < 13) {
      controls.flick = true;  // on the ball at (234, 630) of the starting field, launched up and right
      controls.x = 234 + 300 * cycle;
      controls.y = 635;
    }
    if (moment == 13) {
      controls.x = 900;
      controls.y = 100;
    }
    if (moment >= 15 && moment < 18) controls.slowMotion = true;
    // Frame times vary as they do on a real machine.
    samples.push_back(frameWith(controls, 1.0f / 60.0f + 0.001f * static_cast<float>(frame % 5)));
  }
  return samples;
}

struct Trace {
  std::vector<std::uint64_t> hashes;                    // after every frame
  std::vector<std::optional<std::int32_t>> selections;  // after every frame
  std::uint64_t pairsFound = 0;
  std::size_t ballCount = 0;  // at the end
  std::uint64_t subSteps = 0;
};

// The program: the engine, the application and the six workers of every sub-step, in a world made
// with `settings`; with `timeline`, every sub-step's response phase is timed into it.
Trace traceOf(const BuildConfiguration& configuration, std::vector<olc::FrameSample> frames,
              ResponseTimeline* timeline = nullptr, const WorldSettings& settings = {}) {
  BallPhysics app(configuration, settings);
  app.world.workspace().responseTimeline = timeline;
  Trace trace;
  const olc::rcode result =
      testing_support::runHeadless(app, std::move(frames), [&](std::uint64_t, const olc::Sprite&) {
        trace.hashes.push_back(testing_support::hashWorld(app.world));
        trace.selections.push_back(app.world.selectedBall);
      });
  EXPECT_EQ(result, olc::OK);
  trace.pairsFound = app.world.workspace().profile.pairsFound;
  trace.ballCount = app.world.ballList.size();
  trace.subSteps = app.world.workspace().profile.subSteps;
  return trace;
}

// The same frames, with the input the application would read, on one thread in the plainest
// order: the reference sub-steps with the double loop for the contacts, then the keyboard.
Trace referenceTraceOf(const BuildConfiguration& configuration, std::vector<olc::FrameSample> frames) {
  World world(configuration);
  world.contactMethod = ContactMethod::brute;
  appendStartingField(world.ballList, configuration);
  Trace trace;
  for (const testing_support::RecordedFrame& frame : testing_support::recordFrames(configuration, std::move(frames))) {
    const bool goOn = referenceFrame(world, frame.input, frame.elapsed);
    trace.hashes.push_back(testing_support::hashWorld(world));
    trace.selections.push_back(world.selectedBall);
    if (!goOn) break;
  }
  trace.pairsFound = world.workspace().profile.pairsFound;
  trace.ballCount = world.ballList.size();
  return trace;
}

std::size_t firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(Determinism, WorkersGiveTheBitsOfOneThreadInIndexOrder) {
  const Trace expected = referenceTraceOf(configurationB, script(scriptFrames));
  ASSERT_EQ(expected.hashes.size(), static_cast<std::size_t>(scriptFrames));
  // The script's pointer must meet the balls it aims at, or the mouse goes untested.
  for (std::size_t frame : {4, 8, 10, 12}) {
    ASSERT_TRUE(expected.selections[frame].has_value()) << "nothing picked in frame " << frame;
  }
  EXPECT_FALSE(expected.selections[9].has_value());
  EXPECT_FALSE(expected.selections[13].has_value());
  ASSERT_GT(expected.pairsFound, 100u) << "the script should make many contacts";
  EXPECT_EQ(expected.ballCount, 576u + static_cast<std::size_t>((scriptFrames + 98) / 100));

  for (int repeat = 0; repeat < threadedRuns; ++repeat) {
    const Trace actual = traceOf(configurationB, script(scriptFrames));
    EXPECT_EQ(actual.pairsFound, expected.pairsFound) << "run " << repeat;
    EXPECT_EQ(actual.selections, expected.selections) << "run " << repeat;
    EXPECT_EQ(actual.hashes, expected.hashes)
        << "run " << repeat << " departs at frame " << firstDifference(actual.hashes, expected.hashes);
  }
}

// The browser's page measures both forms of the sub-steps in turns of two frames and then runs
// the faster (web/page_main.cpp): a program that changes form between frames keeps the bits of
// one thread, whatever the form of the frame before.
TEST(Determinism, ChangingBetweenWorkersAndOneThreadBetweenFramesKeepsTheBits) {
  const Trace expected = referenceTraceOf(configurationB, script(scriptFrames));
  BallPhysics app(configurationB);
  std::vector<std::uint64_t> hashes;
  std::size_t oneThreadFrames = 0;
  const olc::rcode result =
      testing_support::runHeadless(app, script(scriptFrames), [&](std::uint64_t, const olc::Sprite&) {
        if (app.subStepForm == SubStepForm::oneThread) ++oneThreadFrames;
        hashes.push_back(testing_support::hashWorld(app.world));
        app.subStepForm = (hashes.size() / 2) % 2 == 0 ? SubStepForm::workers : SubStepForm::oneThread;
      });
  EXPECT_EQ(result, olc::OK);
  EXPECT_GE(oneThreadFrames, hashes.size() / 2 - 1);  // every other pair of frames
  EXPECT_EQ(hashes, expected.hashes) << "departs at frame " << firstDifference(hashes, expected.hashes);
}

// A response worker that waits on another range yields at once (machines with fewer cores than
// workers) or keeps sweeping for a while first: both give the bits of one thread.
TEST(Determinism, EveryWayOfWaitingOnAnotherRangeGivesTheBitsOfOneThread) {
  constexpr std::int32_t frames = sanitized ? 6 : 40;
  const Trace expected = referenceTraceOf(configurationB, script(frames));
  for (const ResponseWait wait : {ResponseWait::yieldAtOnce, ResponseWait::spinFirst}) {
    WorldSettings settings;
    settings.responseWait = wait;
    const Trace actual = traceOf(configurationB, script(frames), nullptr, settings);
    EXPECT_EQ(actual.hashes, expected.hashes)
        << "wait " << static_cast<int>(wait) << " departs at frame " << firstDifference(actual.hashes, expected.hashes);
  }
}

// Timing the response phase step by step runs the workers' timed path: the same bits, one record
// per sub-step, every pair counted once, and the steps of each worker in the order they happen.
TEST(Determinism, TimedResponsePhaseGivesTheBitsOfOneThread) {
  constexpr std::int32_t frames = sanitized ? 6 : 40;
  const Trace expected = referenceTraceOf(configurationB, script(frames));
  ResponseTimeline timeline;
  const Trace actual = traceOf(configurationB, script(frames), &timeline);
  EXPECT_EQ(actual.hashes, expected.hashes) << "departs at frame " << firstDifference(actual.hashes, expected.hashes);
  ASSERT_EQ(timeline.subSteps.size(), static_cast<std::size_t>(frames) * 25u);
  std::uint64_t pairs = 0;
  for (std::size_t s = 0; s < timeline.subSteps.size(); ++s) {
    const ResponseSubStepTimes& t = timeline.subSteps[s];
    EXPECT_LE(0, t.integrationJoined) << "sub-step " << s;
    EXPECT_LE(t.integrationJoined, t.prepared) << "sub-step " << s;
    std::int64_t previousJoin = t.prepared;
    for (std::size_t j = 0; j < responseWorkerCount; ++j) {
      const ResponseWorkerTimes& w = t.workers[j];
      pairs += w.pairs;
      EXPECT_LE(t.prepared, w.startCalled) << "sub-step " << s << " worker " << j;
      EXPECT_LE(w.startCalled, w.startReturned) << "sub-step " << s << " worker " << j;
      EXPECT_LE(w.startCalled, w.entered) << "sub-step " << s << " worker " << j;
      EXPECT_LE(w.entered, w.firstPair) << "sub-step " << s << " worker " << j;
      EXPECT_LE(w.firstPair, w.firstSweep) << "sub-step " << s << " worker " << j;
      EXPECT_LE(w.firstSweep + w.waiting, w.done) << "sub-step " << s << " worker " << j;
      EXPECT_LE(w.setAside, w.pairs) << "sub-step " << s << " worker " << j;
      EXPECT_LE(std::max(w.done, previousJoin), t.joined[j]) << "sub-step " << s << " worker " << j;
      if (j > 0) {
        EXPECT_LE(t.workers[j - 1].startReturned, w.startCalled) << "sub-step " << s << " worker " << j;
      }
      previousJoin = t.joined[j];
    }
  }
  EXPECT_EQ(pairs, actual.pairsFound);
  EXPECT_GT(pairs, 100u);
}

TEST(Determinism, FirstFramesOfTheOtherConfigurationsMatchOneThread) {
  if (sanitized) GTEST_SKIP() << "thousands of balls per sub-step: too slow under a sanitizer";
  // One frame each, at the first frame's time scale: A's last row starts below the floor, C's
  // field is the largest and its right columns wrap.
  for (const BuildConfiguration& configuration : {configurationA, configurationC}) {
    const std::vector<olc::FrameSample> frames = {frameWith({.x = 600, .y = 400, .pull = true})};
    EXPECT_EQ(traceOf(configuration, frames).hashes, referenceTraceOf(configuration, frames).hashes)
        << configuration.name;
  }
}

}  // namespace
