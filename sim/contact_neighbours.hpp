#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/ball.hpp"

struct ContactGrid;      // sim/contact_grid.hpp
class PairDependencies;  // sim/pair_dependencies.hpp

// Neighbour lists that live from one sub-step to the next: for every ball, the balls whose centres
// lay within the sum of the radii plus a skin of it, on both axes, when the lists were built. As
// long as no ball has moved more than half the skin along either axis since then, every pair
// that can touch is in the lists, so a settled pile is handled without looking at the grid at all.
struct ContactNeighbours {
  float skin = 0.0f;                 // pixels
  std::vector<std::uint32_t> start;  // ball p's neighbours are balls[start[p] .. start[p + 1])
  std::vector<std::uint32_t> balls;  // increasing indices within each list
  std::vector<float> builtX;         // each ball's centre and radius when the lists were built
  std::vector<float> builtY;
  std::vector<float> builtRadius;
  // The centre, radius and id of every ball, packed for the tests of one pass: the pass reads them
  // far more often than it moves them, and a ball's whole record would take more than twice the cache.
  struct Disc {
    float x;
    float y;
    float radius;
    std::int32_t id;
  };
  std::vector<Disc> discs;
  // Per list entry: whether its test hit in the last pass. In a pile nearly every test has the
  // outcome it had one sub-step earlier, so the pass makes the separations where they were and
  // checks every outcome without branching on it; only a ball whose tests came out otherwise
  // has its changes taken back and its tests made again one by one. A branch on a test's outcome
  // waits for the separations before it, and on a core that has not run the pass lately it is
  // mispredicted often; a branch on last pass's outcome is known at once. `predicted` says
  // whether the last pass filled them all.
  std::vector<std::uint8_t> hitLastPass;
  bool predicted = false;
  // What a ball's predicted tests changed, so that they can be taken back: at most one entry per
  // neighbour of the ball.
  struct Undo {
    std::uint32_t ball;
    float x;
    float y;
  };
  std::vector<Undo> undo;
  // The pairs of this pass, in the order found, on the lists and on the grid if the pass turns to
  // it; kept from one pass to the next, so that the pass writes them into storage it has written
  // before, and appended to the pair list at once at its end: one allocation, not one per doubling.
  std::vector<CollisionPair> found;
  bool valid = false;
  // How often the lists were built and how often a pass had to finish on the grid: for the
  // benchmarks, which show how well the skin fits the motion.
  std::uint64_t builds = 0;
  std::uint64_t fallbacks = 0;
  std::uint64_t mispredictedBalls = 0;  // balls whose predicted tests were taken back and made again
};

// The contact pass of ContactMethod::fast: the pairs and the centres of contactPassBrute, bit for
// bit. It runs on the neighbour lists `lists`, which carry over from one sub-step to the next,
// while they hold; when a ball moves too far it finishes the pass on `grid` (working storage
// binned afresh whenever it is used) and builds new lists at the start of the next. The pairs it
// finds on the lists are also recorded in `dependencies`, when given.
void contactPassFast(std::span<Ball> balls, std::vector<CollisionPair>& pairList, ContactNeighbours& lists,
                     ContactGrid& grid, float width, float height, PairDependencies* dependencies = nullptr);
