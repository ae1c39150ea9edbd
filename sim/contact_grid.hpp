#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/ball.hpp"

// The working storage of the grid broad phase, kept from one sub-step to the next so that the
// pass allocates nothing once the buffers have grown to the size of the world.
//
// Every ball except the few much larger than the rest is binned into a uniform grid over the
// screen by its centre at the time it was binned. A ball may drift up to the bin margin from that
// centre before it must be binned again, so that separations rarely touch the grid; the lookup
// around a ball is widened by that margin. The large balls are kept in a short list of their own
// and looked at by every lookup.
struct ContactGrid {
  static constexpr std::uint32_t noEntry = 0xFFFFFFFFu;

  float originX = 0.0f;
  float originY = 0.0f;
  float inverseCellSize = 1.0f;
  std::int32_t columns = 1;
  std::int32_t rows = 1;
  float largestGridRadius = 0.0f;  // the largest radius among the binned balls
  float binMargin = 0.0f;          // pixels a binned ball may drift before it is binned again
  float queryMargin = 0.0f;        // pixels the outer ball may drift before its lookup is repeated

  std::vector<std::uint32_t> cellStart;     // cell c holds cellBalls[cellStart[c] .. cellStart[c + 1])
  std::vector<std::uint32_t> cellBalls;     // ball indices, increasing within each cell
  std::vector<std::uint32_t> overflowHead;  // per cell: first ball binned again during the pass
  std::vector<std::uint32_t> overflowNext;  // per overflow entry: the next one of its cell
  std::vector<std::uint32_t> overflowBall;  // per overflow entry: its ball
  std::vector<std::uint32_t> cellOfBall;    // the cell a ball is binned in now; noEntry if large
  // The one entry that stands for a ball now: k for cellBalls[k], cellBalls.size() + e for
  // overflow entry e. A ball binned again leaves its old entry behind, which no longer counts.
  std::vector<std::uint32_t> entryOfBall;
  std::vector<float> binX;  // where each ball was when it was binned
  std::vector<float> binY;
  std::vector<std::uint32_t> largeBalls;  // increasing ball indices
  std::vector<std::uint32_t> candidates;  // the lookup's result, in increasing index order
};

// Sets the grid's geometry over the area `width` x `height`, sorts the balls into binned and large
// ones and bins them where they are now. Nothing is allocated once the buffers have grown.
void binWorld(ContactGrid& grid, std::span<const Ball> balls, float width, float height);

// Bins ball `index` again where it is now once it has drifted beyond the bin margin, so that
// lookups keep finding it; when the overflow storage is full, the whole grid is binned again.
void keepBinned(ContactGrid& grid, std::span<const Ball> balls, std::uint32_t index);

// Into grid.candidates: in increasing index order, every ball after `after` (every ball for
// noEntry) but p whose centre now lies within |p.radius + its radius| + margin of (px, py) on
// both axes, or that cannot be bounded (a non-number radius). That is every ball that p can touch
// while p stays within `margin` of (px, py) and the others stay where they are.
void lookUpNear(ContactGrid& grid, std::span<const Ball> balls, std::uint32_t p, float px, float py,
                std::uint32_t after, float margin);

// The rest of a contact pass on a grid binned during this pass: ball `firstBall` goes on with its
// tests after ball `after` (noEntry: from the start), then every later ball makes all of its own.
// The tests that fail are skipped, the others made in exactly the order of the double loop, so
// the pairs and the centres are those of contactPassBrute, bit for bit; balls outside the area
// the grid covers still take part.
void continueContactPassOnGrid(std::span<Ball> balls, std::vector<CollisionPair>& pairList, ContactGrid& grid,
                               std::uint32_t firstBall, std::uint32_t after);
