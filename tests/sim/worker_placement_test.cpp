#include <gtest/gtest.h>

#include <cstdint>
#include <system_error>

#include "scene/starting_field.hpp"
#include "sim/frame_update.hpp"
#include "sim/worker_placement.hpp"
#include "sim/worker_thread.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;

// While its sub-steps seat the contact worker, the engine thread leaves the seat's core to it; once
// the frame is over, normally or cut short by a worker that could not start, it has every core
// it had before, so nothing of the placement reaches the rest of the program.
TEST(ContactWorkerPlacement, TheEngineThreadHasAllItsCoresBackAfterEveryFrame) {
  const int cores = placeableCores();
  if (cores < 2) GTEST_SKIP() << "threads cannot be placed on more than one core here";
  const ContactWorkerPlacement before = contactWorkerPlacement();
  placeWithAnyCoreCount(true);
  setContactWorkerPlacement(ContactWorkerPlacement::idleCore);
  World world(configurationB);
  appendStartingField(world.ballList, configurationB);
  for (int frame = 0; frame < 3; ++frame) {
    stepFrame(world, FrameInput{}, frameTime);
    EXPECT_EQ(placeableCores(), cores) << "after frame " << frame;
  }
  EXPECT_GT(world.contactSeat.seatedSubSteps, 0u);
  // The fourth sub-step's integration worker, or its contact worker, cannot start (six starts a
  // sub-step): the one after the engine thread left the seat's core, the one while it ran on two.
  for (const std::int64_t startsBefore : {6 * 3, 6 * 3 + 1}) {
    injectWorkerStartFailure(startsBefore);
    EXPECT_THROW(stepFrame(world, FrameInput{}, frameTime), std::system_error);
    injectWorkerStartFailure(-1);
    EXPECT_EQ(placeableCores(), cores) << "after a frame cut short after " << startsBefore << " starts";
  }
  placeWithAnyCoreCount(false);
  setContactWorkerPlacement(before);
}

}  // namespace
