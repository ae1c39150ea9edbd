#include "sim/contact_neighbours.hpp"

#include <algorithm>
#include <cmath>

#include "sim/bit_pieces.hpp"
#include "sim/contact_grid.hpp"
#include "sim/contact_kernel.hpp"
#include "sim/pair_dependencies.hpp"
#include "sim/prefetch.hpp"

namespace {

// The skin as a share of the largest binned radius. A thicker skin keeps the lists valid through
// more motion but makes every list, and so every sub-step, longer.
constexpr float skinShare = 0.6f;

// A test's outcome as 0 or 1, for gathering outcomes with `&` and no branch.
constexpr std::uint32_t flag(bool outcome) { return outcome ? 1u : 0u; }

// Ball `index`, now at (x, y), lies within half the skin of where it was when the lists were built.
bool withinHalfSkin(const ContactNeighbours& lists, std::uint32_t index, float x, float y) {
  const float half = lists.skin * 0.5f;
  return std::fabs(x - lists.builtX[index]) <= half && std::fabs(y - lists.builtY[index]) <= half;
}

// Packs every ball into the discs of this pass and tells whether the lists still hold for these
// balls: the same number of them, the same radii, and every centre within half the skin of where
// it was. This is the pass's first look at the balls, which the integration worker has just
// written on another core and the separations will move: each line is asked for with the right
// to write it at once.
bool packAndCheck(ContactNeighbours& lists, std::span<const Ball> balls) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  lists.discs.resize(count);
  bool valid = lists.valid && lists.builtX.size() == count;
  for (std::uint32_t i = 0; i < count; ++i) {
    prefetchForWriting(&balls[i]);
    const Ball& ball = balls[i];
    lists.discs[i] = {ball.x, ball.y, ball.radius, ball.id};
    if (valid && (bitCast<std::uint32_t>(ball.radius) != bitCast<std::uint32_t>(lists.builtRadius[i]) ||
                  !withinHalfSkin(lists, i, ball.x, ball.y))) {
      valid = false;
    }
  }
  return valid;
}

void build(ContactNeighbours& lists, ContactGrid& grid, std::span<const Ball> balls) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  lists.skin = grid.largestGridRadius * skinShare;
  lists.start.resize(count + 1);
  lists.builtX.resize(count);
  lists.builtY.resize(count);
  lists.builtRadius.resize(count);
  lists.balls.clear();
  for (std::uint32_t p = 0; p < count; ++p) {
    lists.builtX[p] = balls[p].x;
    lists.builtY[p] = balls[p].y;
    lists.builtRadius[p] = balls[p].radius;
    lists.start[p] = static_cast<std::uint32_t>(lists.balls.size());
    // Each ball may drift half the skin, so two may close in by a whole skin.
    lookUpNear(grid, balls, p, balls[p].x, balls[p].y, ContactGrid::noEntry, lists.skin);
    lists.balls.insert(lists.balls.end(), grid.candidates.begin(), grid.candidates.end());
  }
  lists.start[count] = static_cast<std::uint32_t>(lists.balls.size());
  std::uint32_t longest = 0;
  for (std::uint32_t p = 0; p < count; ++p) longest = std::max(longest, lists.start[p + 1] - lists.start[p]);
  lists.undo.resize(longest);
  lists.hitLastPass.assign(lists.balls.size(), 0);
  lists.predicted = false;
  lists.valid = true;
  lists.builds += 1;
}

}  // namespace

namespace {

// The tests of ball p on its list one by one, in the order of the double loop, each outcome kept
// for the next pass. False when a ball left its skin: the pass has then been finished on the grid.
bool testsOneByOne(std::span<Ball> balls, ContactNeighbours& lists, ContactGrid& grid, float width, float height,
                   PairDependencies* dependencies, std::uint32_t p) {
  const std::uint32_t end = lists.start[p + 1];
  float px = lists.discs[p].x;
  float py = lists.discs[p].y;
  const float pr = lists.discs[p].radius;
  const std::int32_t pid = lists.discs[p].id;
  for (std::uint32_t k = lists.start[p]; k < end; ++k) {
    const std::uint32_t q = lists.balls[k];
    ContactNeighbours::Disc& other = lists.discs[q];
    lists.hitLastPass[k] = 0;
    if (other.id == pid) continue;  // as the double loop: by id, not by index
    const float dx = px - other.x;
    const float dy = py - other.y;
    if (!centresTouch(dx, dy, pr + other.radius)) continue;
    lists.hitLastPass[k] = 1;
    lists.found.push_back(CollisionPair{&balls[p], &balls[q]});
    if (dependencies) dependencies->record(p, q);
    separateCentres(px, py, pr, other.x, other.y, other.radius, dx, dy);
    balls[p].x = px;
    balls[p].y = py;
    balls[q].x = other.x;
    balls[q].y = other.y;
    if (withinHalfSkin(lists, p, px, py) && withinHalfSkin(lists, q, other.x, other.y)) continue;
    // A ball has left its skin: the lists no longer cover every contact. The rest of the pass,
    // from the next test of p on, looks its pairs up in a grid of the centres as they are now.
    lists.valid = false;
    lists.fallbacks += 1;
    binWorld(grid, balls, width, height);
    continueContactPassOnGrid(balls, lists.found, grid, p, q);
    return false;
  }
  lists.discs[p].x = px;
  lists.discs[p].y = py;
  return true;
}

// The tests of ball p as the last pass's outcomes predict them: a separation wherever the test
// hit last time, and nothing but the test elsewhere. Whether every outcome came out as predicted,
// and whether the moved balls stayed in their skins, is gathered without branching on it, so that
// the processor can run on into the next separations before this one's outcome is known. True
// when both held; otherwise every change is taken back and false is returned.
bool testsAsPredicted(std::span<Ball> balls, ContactNeighbours& lists, PairDependencies* dependencies,
                      std::uint32_t p) {
  const std::uint32_t begin = lists.start[p];
  const std::uint32_t end = lists.start[p + 1];
  float px = lists.discs[p].x;
  float py = lists.discs[p].y;
  const float pr = lists.discs[p].radius;
  const std::int32_t pid = lists.discs[p].id;
  ContactNeighbours::Undo* const moved = lists.undo.data();
  std::uint32_t movedCount = 0;
  // The outcomes are gathered in an integer with `&`, which evaluates every side and needs no
  // branch: 1 while everything held, 0 from the first outcome that did not.
  std::uint32_t held = 1;
  for (std::uint32_t k = begin; k < end; ++k) {
    const std::uint32_t q = lists.balls[k];
    ContactNeighbours::Disc& other = lists.discs[q];
    const float dx = px - other.x;
    const float dy = py - other.y;
    const std::uint32_t hit = flag(other.id != pid) & flag(centresTouch(dx, dy, pr + other.radius));
    if (lists.hitLastPass[k] == 0) {
      held &= hit ^ 1u;
      continue;
    }
    held &= hit;
    moved[movedCount++] = {q, other.x, other.y};
    separateCentres(px, py, pr, other.x, other.y, other.radius, dx, dy);
    held &= flag(withinHalfSkin(lists, p, px, py)) & flag(withinHalfSkin(lists, q, other.x, other.y));
  }
  if (held == 0) {
    for (std::uint32_t u = movedCount; u-- > 0;) {
      lists.discs[moved[u].ball].x = moved[u].x;
      lists.discs[moved[u].ball].y = moved[u].y;
    }
    return false;
  }
  // Everything held: record the pairs in the order found and write the moves through.
  for (std::uint32_t u = 0; u < movedCount; ++u) {
    const std::uint32_t q = moved[u].ball;
    lists.found.push_back(CollisionPair{&balls[p], &balls[q]});
    if (dependencies) dependencies->record(p, q);
    balls[q].x = lists.discs[q].x;
    balls[q].y = lists.discs[q].y;
  }
  balls[p].x = px;
  balls[p].y = py;
  lists.discs[p].x = px;
  lists.discs[p].y = py;
  return true;
}

}  // namespace

void contactPassFast(std::span<Ball> balls, std::vector<CollisionPair>& pairList, ContactNeighbours& lists,
                     ContactGrid& grid, float width, float height, PairDependencies* dependencies) {
  if (balls.empty()) return;
  if (!packAndCheck(lists, balls)) {
    binWorld(grid, balls, width, height);
    build(lists, grid, balls);
  }
  const auto count = static_cast<std::uint32_t>(balls.size());
  // The tests of testAndSeparate on the packed copy, with p held in registers through its list.
  // The outcomes of a freshly built list are not known yet: its first pass makes every test one
  // by one.
  const bool predict = lists.predicted;
  lists.found.clear();
  bool onLists = true;
  for (std::uint32_t p = 0; p < count && onLists; ++p) {
    if (predict && testsAsPredicted(balls, lists, dependencies, p)) continue;
    lists.mispredictedBalls += predict ? 1 : 0;
    onLists = testsOneByOne(balls, lists, grid, width, height, dependencies, p);
  }
  lists.predicted = onLists;
  pairList.insert(pairList.end(), lists.found.begin(), lists.found.end());
}
