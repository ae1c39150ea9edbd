#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/reliability/allocated_bytes.hpp"
#include "tests/reliability/checked_run.hpp"

// A long session in configuration B under random input: every frame keeps the invariants, and
// the memory in use at the end is no more than after the first frames, once the world has stopped
// growing. Balls are dropped only in the first frames, so that the world itself stays the same
// size afterwards; anything that grows later is kept from frame to frame when it should not be.

namespace {

constexpr std::size_t settledFrame = 999;  // the first 1,000 frames: the buffers have reached their size
// Bytes the allocator may hand out beyond the level after the first frames: the pair buffers that
// the passes keep grow to the largest pair count seen, which a later frame can still exceed a little.
constexpr std::size_t allocatorSlack = 256u << 10;

TEST(LongRun, MemoryStaysAtItsLevelAfterTheFirstThousandFrames) {
  reliability::Script script = reliability::generateScript(20261222, BALLS_LONG_RUN_FRAMES, configurationB);
  for (std::size_t f = settledFrame; f < script.size(); ++f) {
    script[f].down[static_cast<std::size_t>(reliability::Control::dropHeavyBall)] = false;
  }
  for (reliability::ScriptFrame& frame : script)
    frame.down[static_cast<std::size_t>(reliability::Control::quit)] = false;

  std::optional<std::size_t> settledBytes;
  std::size_t endBytes = 0;
  std::size_t peakBytes = 0;
  reliability::RunOptions options;
  options.extraCheck = [&](const BallPhysics&, std::size_t frame) -> std::optional<std::string> {
    const std::size_t bytes = reliability::allocatedBytes();
    if (frame == settledFrame) settledBytes = bytes;
    if (frame > settledFrame && bytes > peakBytes) peakBytes = bytes;
    endBytes = bytes;
    return std::nullopt;
  };
  const reliability::RunOutcome outcome = reliability::runChecked(configurationB, script, options);
  ASSERT_FALSE(outcome.violation) << *outcome.violation;
  ASSERT_EQ(outcome.framesRun, script.size());
  ASSERT_TRUE(settledBytes.has_value());

  std::printf("%zu frames: %zu bytes in use after frame %zu, %zu at the end, %zu at most in between\n", script.size(),
              *settledBytes, settledFrame, endBytes, peakBytes);
  RecordProperty("settledBytes", std::to_string(*settledBytes));
  RecordProperty("endBytes", std::to_string(endBytes));
  EXPECT_LE(endBytes, *settledBytes + allocatorSlack);
}

}  // namespace
