#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/ball.hpp"
#include "sim/contact_grid.hpp"

class PairDependencies;  // sim/pair_dependencies.hpp

// Neighbour lists that live from one sub-step to the next. Every ball has a centre it was listed
// at ("built"); ball p's list holds, in increasing index order, at least every ball whose built
// centre lies within the sum of the radii plus a skin of p's built centre, on both axes. As long as
// every ball stays within half the skin of its built centre, every pair that can touch is in the
// lists, so a settled pile is handled without looking at the grid at all. A ball that leaves its
// skin is listed again where it is now, alone: its own list is made again and it is added to the
// lists of its new neighbours, which keeps every list a superset of what it must hold, and the
// others' built centres stay. Entries that no longer need to be there stay until the lists are
// built again from scratch.
struct ContactNeighbours {
  float skin = 0.0f;  // pixels
  // Ball p's neighbours are balls[start[p] .. end[p]), increasing indices; the list may grow up to
  // start[p + 1] without moving the others.
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> end;
  std::vector<std::uint32_t> balls;
  // Each ball's built centre and its radius when it was listed: the skin check reads these.
  std::vector<float> builtX;
  std::vector<float> builtY;
  std::vector<float> builtRadius;
  // The same centres as ball records, and binned: a ball listed again is looked up there. The grid
  // is kept with the lists and moved ball by ball as they are, so that listing a ball again does not
  // bin every ball afresh.
  std::vector<Ball> builtBalls;
  ContactGrid builtGrid;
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
  // mispredicted often; a branch on last pass's outcome is known at once. Where that does not pay,
  // the pass runs one by one (`predictions`). The outcomes are kept only while a pass over this
  // many balls may run on them: a change of the count builds the lists again, which forgets them.
  std::vector<std::uint8_t> hitLastPass;
  enum class Predictions : std::uint8_t {
    // On the predictions in a large pile whose last pass re-tested few balls, else one by one.
    chosen,
    always,  // for the tests: both ways give the same bits
    never,
  };
  Predictions predictions = Predictions::chosen;
  bool predicted = false;  // whether the last pass ran on the predictions
  // What a ball's predicted tests changed, so that they can be taken back: at most one entry per
  // neighbour of the ball.
  struct Undo {
    std::uint32_t ball;
    float x;
    float y;
  };
  std::vector<Undo> undo;
  std::vector<std::uint32_t> leftSkin;  // the balls found outside their skins as the pass starts
  // Storage the lists move into when one outgrows its room; swapped with `balls` and `hitLastPass`.
  std::vector<std::uint32_t> movedBalls;
  std::vector<std::uint8_t> movedHits;
  bool valid = false;
  bool lastPassOnLists = false;   // whether the last pass ended on the lists rather than on the grid
  std::uint64_t heldEntries = 0;  // in all lists together
  std::uint64_t heldEntriesAtBuild = 0;
  std::uint32_t pairsLastPass = 0;
  std::uint32_t retestedLastPass = 0;  // balls whose tests would have been, or were, made again
  // For the benchmarks, which show how well the skin fits the motion.
  std::uint64_t builds = 0;             // builds of every list from scratch
  std::uint64_t relistedBalls = 0;      // balls listed again alone
  std::uint64_t fallbacks = 0;          // passes finished on the grid
  std::uint64_t mispredictedBalls = 0;  // balls whose predicted tests were taken back and made again
};

// The contact pass of ContactMethod::fast: the pairs and the centres of contactPassBrute, bit for
// bit. It runs on the neighbour lists `lists`, which carry over from one sub-step to the next,
// listing again the balls that leave their skins as it goes; when too many balls leave their skins
// within one pass it finishes the pass on `grid` (working storage) binned with the centres as they are. The pairs it
// finds on the lists are also recorded in `dependencies`, when given.
void contactPassFast(std::span<Ball> balls, std::vector<CollisionPair>& pairList, ContactNeighbours& lists,
                     ContactGrid& grid, float width, float height, PairDependencies* dependencies = nullptr);
