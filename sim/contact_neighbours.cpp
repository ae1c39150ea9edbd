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
// A ball's list is laid out with room for this many more entries than it holds (and a quarter of
// its length), so that balls listed again can join it without moving every list.
constexpr std::uint32_t roomPerList = 2;
// Balls found outside their skins as a pass starts, as a share of all balls, above which every list
// is built afresh rather than each of them listed again.
constexpr std::uint32_t rebuildShareDivisor = 4;
// The entries of balls listed again stay in their old neighbours' lists, and every test on them
// costs: the lists are built afresh once they hold this share more entries than when built.
constexpr std::uint64_t staleShareDivisor = 8;
// Balls listed again within one pass, as a share of all balls, beyond which the pass finishes on
// the grid: each listing costs about what the grid pass pays for one ball.
constexpr std::uint32_t relistBudgetDivisor = 4;
// Above this share of balls whose outcomes came out otherwise in the last pass, the pass runs one by
// one: each such ball makes its tests twice on the predictions.
constexpr std::uint32_t retestedShareDivisor = 4;
// Below it, the predictions pay only where the packed balls outgrow a core's first-level data
// cache (32 KiB of 16-byte discs): there the tests' loads wait on the second level, and only a
// pass that does not branch on each outcome keeps several of them in flight. In the settled piles
// of 576 to 1,705 balls one by one is 5 to 20 % faster, with 7 to 15 % of the balls re-tested; in
// that of 3,192 balls, with 9 %, it is 7 % slower (docs/speed.md).
constexpr std::uint32_t predictFromBalls = 2048;

// A test's outcome as 0 or 1, for gathering outcomes with `&` and no branch.
constexpr std::uint32_t flag(bool outcome) { return outcome ? 1u : 0u; }

std::uint32_t roomFor(std::uint32_t length) { return length + roomPerList + length / 4; }

// Ball `index`, now at (x, y), lies within half the skin of where it was listed.
bool withinHalfSkin(const ContactNeighbours& lists, std::uint32_t index, float x, float y) {
  const float half = lists.skin * 0.5f;
  return std::fabs(x - lists.builtX[index]) <= half && std::fabs(y - lists.builtY[index]) <= half;
}

// Packs every ball into the discs of this pass, notes the balls outside their skins, and tells
// whether the lists can be kept for these balls: the same number of them and the same radii. This
// is the pass's first look at the balls, which the integration worker has just written on another
// core and the separations will move: each line is asked for with the right to write it at once.
bool packAndCheck(ContactNeighbours& lists, std::span<const Ball> balls) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  lists.discs.resize(count);
  lists.leftSkin.clear();
  bool keep = lists.valid && lists.builtX.size() == count;
  for (std::uint32_t i = 0; i < count; ++i) {
    prefetchForWriting(&balls[i]);
    const Ball& ball = balls[i];
    lists.discs[i] = {ball.x, ball.y, ball.radius, ball.id};
    if (!keep) continue;
    if (bitCast<std::uint32_t>(ball.radius) != bitCast<std::uint32_t>(lists.builtRadius[i])) {
      keep = false;
    } else if (!withinHalfSkin(lists, i, ball.x, ball.y)) {
      lists.leftSkin.push_back(i);
    }
  }
  return keep;
}

// What a pass works with and keeps track of as it goes.
struct PassState {
  std::vector<CollisionPair>& pairList;
  PairDependencies* dependencies;
  ContactGrid& grid;
  float width;
  float height;
  std::uint32_t relistBudget = 0;
  std::uint32_t retested = 0;  // balls whose outcomes differed from the last pass's
};

// The longest room of any list: what a ball's undo record may have to hold.
void sizeUndo(ContactNeighbours& lists) {
  std::uint32_t longest = 0;
  for (std::size_t p = 0; p + 1 < lists.start.size(); ++p)
    longest = std::max(longest, lists.start[p + 1] - lists.start[p]);
  lists.undo.resize(longest);
}

void build(ContactNeighbours& lists, PassState& pass, std::span<const Ball> balls) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  lists.builtBalls.assign(balls.begin(), balls.end());
  ContactGrid& grid = lists.builtGrid;
  binWorld(grid, lists.builtBalls, pass.width, pass.height);
  lists.skin = grid.largestGridRadius * skinShare;
  lists.start.resize(count + 1);
  lists.end.resize(count);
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
    lookUpNear(grid, lists.builtBalls, p, balls[p].x, balls[p].y, ContactGrid::noEntry, lists.skin);
    lists.balls.insert(lists.balls.end(), grid.candidates.begin(), grid.candidates.end());
    const auto length = static_cast<std::uint32_t>(grid.candidates.size());
    lists.end[p] = lists.start[p] + length;
    lists.balls.resize(lists.start[p] + roomFor(length), ContactGrid::noEntry);
  }
  lists.start[count] = static_cast<std::uint32_t>(lists.balls.size());
  sizeUndo(lists);
  lists.hitLastPass.assign(lists.balls.size(), 0);
  lists.leftSkin.reserve(count);
  lists.valid = true;
  std::uint64_t held = 0;
  for (std::uint32_t p = 0; p < count; ++p) held += lists.end[p] - lists.start[p];
  lists.heldEntries = held;
  lists.heldEntriesAtBuild = held;
  lists.retestedLastPass = count;  // no outcome is known yet: the first pass runs one by one
  lists.builds += 1;
}

// Moves every list into storage with room to grow again, ball `ball`'s with room for at least
// `length` entries.
void relayout(ContactNeighbours& lists, std::uint32_t ball, std::uint32_t length) {
  const auto count = static_cast<std::uint32_t>(lists.end.size());
  lists.movedBalls.clear();
  lists.movedHits.clear();
  for (std::uint32_t p = 0; p < count; ++p) {
    const std::uint32_t held = lists.end[p] - lists.start[p];
    const std::uint32_t room = roomFor(p == ball ? std::max(held, length) : held);
    const auto begin = static_cast<std::uint32_t>(lists.movedBalls.size());
    lists.movedBalls.insert(lists.movedBalls.end(), lists.balls.begin() + lists.start[p],
                            lists.balls.begin() + lists.end[p]);
    lists.movedHits.insert(lists.movedHits.end(), lists.hitLastPass.begin() + lists.start[p],
                           lists.hitLastPass.begin() + lists.end[p]);
    lists.movedBalls.resize(begin + room, ContactGrid::noEntry);
    lists.movedHits.resize(begin + room, 0);
    lists.start[p] = begin;
    lists.end[p] = begin + held;
  }
  lists.start[count] = static_cast<std::uint32_t>(lists.movedBalls.size());
  lists.balls.swap(lists.movedBalls);
  lists.hitLastPass.swap(lists.movedHits);
  sizeUndo(lists);
}

// Adds ball `b` to ball q's list in index order, unless it is there already.
void addToList(ContactNeighbours& lists, std::uint32_t q, std::uint32_t b) {
  std::uint32_t k = lists.start[q];
  while (k < lists.end[q] && lists.balls[k] < b) ++k;
  if (k < lists.end[q] && lists.balls[k] == b) return;
  if (lists.end[q] == lists.start[q + 1]) {
    const std::uint32_t offset = k - lists.start[q];
    relayout(lists, q, lists.end[q] - lists.start[q] + 1);
    k = lists.start[q] + offset;
  }
  for (std::uint32_t i = lists.end[q]; i > k; --i) {
    lists.balls[i] = lists.balls[i - 1];
    lists.hitLastPass[i] = lists.hitLastPass[i - 1];
  }
  lists.balls[k] = b;
  lists.hitLastPass[k] = 0;
  lists.end[q] += 1;
  lists.heldEntries += 1;
}

// Lists ball `b` again with (x, y) as its built centre: its own list made again, and `b` added to
// the lists of the balls now near it. Every other ball keeps its built centre, so every list still
// holds what it must.
void relist(ContactNeighbours& lists, std::uint32_t b, float x, float y) {
  ContactGrid& grid = lists.builtGrid;
  lists.builtX[b] = x;
  lists.builtY[b] = y;
  lists.builtBalls[b].x = x;
  lists.builtBalls[b].y = y;
  keepBinned(grid, lists.builtBalls, b);
  lookUpNear(grid, lists.builtBalls, b, x, y, ContactGrid::noEntry, lists.skin);
  const std::vector<std::uint32_t>& near = grid.candidates;
  const auto length = static_cast<std::uint32_t>(near.size());
  if (lists.start[b] + length > lists.start[b + 1]) relayout(lists, b, length);
  std::copy(near.begin(), near.end(), lists.balls.begin() + lists.start[b]);
  std::fill_n(lists.hitLastPass.begin() + lists.start[b], length, 0);
  lists.heldEntries = lists.heldEntries - (lists.end[b] - lists.start[b]) + length;
  lists.end[b] = lists.start[b] + length;
  for (const std::uint32_t q : near) addToList(lists, q, b);
  lists.relistedBalls += 1;
}

// The tests of ball p on its list one by one, in the order of the double loop, each outcome kept
// for the next pass when `keepOutcomes` (a pass that cannot run on predictions until the lists are
// built again, which forgets them, need not pay for keeping them). A ball that leaves its skin is
// listed again where it is and p goes on with the balls after the one it has just met; when the
// pass has listed too many, it is finished on the grid and false is returned.
template <bool keepOutcomes>
bool testsOneByOne(std::span<Ball> balls, ContactNeighbours& lists, PassState& pass, std::uint32_t p) {
  std::uint32_t end = lists.end[p];
  float px = lists.discs[p].x;
  float py = lists.discs[p].y;
  const float pr = lists.discs[p].radius;
  const std::int32_t pid = lists.discs[p].id;
  std::uint32_t changed = 0;  // whether an outcome differed from the last pass's
  for (std::uint32_t k = lists.start[p]; k < end; ++k) {
    const std::uint32_t q = lists.balls[k];
    ContactNeighbours::Disc& other = lists.discs[q];
    std::uint32_t before = 0;
    if constexpr (keepOutcomes) {
      before = lists.hitLastPass[k];
      lists.hitLastPass[k] = 0;
    }
    if (other.id == pid) {  // as the double loop: by id, not by index
      changed |= before;
      continue;
    }
    const float dx = px - other.x;
    const float dy = py - other.y;
    if (!centresTouch(dx, dy, pr + other.radius)) {
      changed |= before;
      continue;
    }
    if constexpr (keepOutcomes) {
      changed |= before ^ 1u;
      lists.hitLastPass[k] = 1;
    }
    pass.pairList.push_back(CollisionPair{&balls[p], &balls[q]});
    if (pass.dependencies) pass.dependencies->record(p, q);
    // q's new centre is worked out in registers and stored from there, into its disc and its
    // ball: copying the disc's x and y after the separation had stored them let the compiler load
    // both as one 8-byte word, which waits until the two 4-byte stores have left the core.
    float qx = other.x;
    float qy = other.y;
    separateCentres(px, py, pr, qx, qy, other.radius, dx, dy);
    other.x = qx;
    other.y = qy;
    balls[p].x = px;
    balls[p].y = py;
    balls[q].x = qx;
    balls[q].y = qy;
    const bool pHeld = withinHalfSkin(lists, p, px, py);
    const bool qHeld = withinHalfSkin(lists, q, qx, qy);
    if (pHeld && qHeld) continue;
    if (pass.relistBudget == 0) {
      // Too many balls have left their skins in this pass for listing each again to pay: the rest
      // of the pass, from the next test of p on, looks its pairs up in a grid of the centres as
      // they are now. The lists still hold for their built centres; the next pass lists again
      // the balls outside their skins then.
      lists.fallbacks += 1;
      lists.lastPassOnLists = false;
      binWorld(pass.grid, balls, pass.width, pass.height);
      continueContactPassOnGrid(balls, pass.pairList, pass.grid, p, q);
      return false;
    }
    pass.relistBudget -= 1;
    if (!qHeld) relist(lists, q, qx, qy);
    if (!pHeld) relist(lists, p, px, py);
    // p goes on with the balls after q, on its list as it is now.
    end = lists.end[p];
    std::uint32_t next = lists.start[p];
    while (next < end && lists.balls[next] <= q) ++next;
    k = next - 1;  // the loop's increment takes it to `next`
  }
  lists.discs[p].x = px;
  lists.discs[p].y = py;
  pass.retested += changed;
  return true;
}

// The tests of ball p as the last pass's outcomes predict them: a separation wherever the test
// hit last time, and nothing but the test elsewhere. Whether every outcome came out as predicted,
// and whether the moved balls stayed in their skins, is gathered without branching on it, so that
// the processor can run on into the next separations before this one's outcome is known. True
// when both held; otherwise every change is taken back and false is returned.
bool testsAsPredicted(std::span<Ball> balls, ContactNeighbours& lists, PassState& pass, std::uint32_t p) {
  const std::uint32_t begin = lists.start[p];
  const std::uint32_t end = lists.end[p];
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
  std::vector<CollisionPair>& pairList = pass.pairList;
  PairDependencies* const dependencies = pass.dependencies;
  for (std::uint32_t u = 0; u < movedCount; ++u) {
    const std::uint32_t q = moved[u].ball;
    pairList.push_back(CollisionPair{&balls[p], &balls[q]});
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

// The pass writes the pairs and their dependencies into storage that the response workers of the
// last sub-step read last, on other cores (the record is kept; the pair list gets, as a rule, the
// block the last one had): a store that must first take its line over from them holds up the
// separations behind it. Every few balls the lines a little ahead of the writing are asked for
// with the right to write them, so that they are here when the pairs come.
constexpr std::uint32_t prefetchEveryBalls = 8;  // whose pairs take some six lines of the list in a pile
constexpr std::size_t prefetchAheadPairs = 32;   // about ten balls' pairs
constexpr std::size_t prefetchSpanPairs = 32;

void prefetchWritesAhead(const std::vector<CollisionPair>& pairList, const PairDependencies* dependencies) {
  constexpr std::size_t lineEntries = 64 / sizeof(CollisionPair);
  const std::size_t from = pairList.size() + prefetchAheadPairs;
  if (from + prefetchSpanPairs <= pairList.capacity()) {
    for (std::size_t i = 0; i < prefetchSpanPairs; i += lineEntries) prefetchForWriting(pairList.data() + from + i);
  }
  if (dependencies) dependencies->prefetchAhead(prefetchAheadPairs, prefetchSpanPairs);
}

// Whether a pass over `count` balls may run on the predictions at all: until the lists are built
// again, which happens whenever the ball count changes, the answer stays the same.
bool mayPredict(const ContactNeighbours& lists, std::uint32_t count) {
  switch (lists.predictions) {
    case ContactNeighbours::Predictions::always: return true;
    case ContactNeighbours::Predictions::never: return false;
    case ContactNeighbours::Predictions::chosen: break;
  }
  return count >= predictFromBalls;
}

bool runOnPredictions(const ContactNeighbours& lists, std::uint32_t count) {
  if (lists.predictions == ContactNeighbours::Predictions::always) return true;
  return mayPredict(lists, count) && lists.retestedLastPass <= count / retestedShareDivisor;
}

}  // namespace

void contactPassFast(std::span<Ball> balls, std::vector<CollisionPair>& pairList, ContactNeighbours& lists,
                     ContactGrid& grid, float width, float height, PairDependencies* dependencies) {
  if (balls.empty()) return;
  const auto count = static_cast<std::uint32_t>(balls.size());
  PassState pass{pairList, dependencies, grid, width, height};
  pass.relistBudget = count / relistBudgetDivisor;
  const bool keep = packAndCheck(lists, balls);
  const auto leftSkin = static_cast<std::uint32_t>(lists.leftSkin.size());
  if (!keep || leftSkin > count / rebuildShareDivisor ||
      lists.heldEntries > lists.heldEntriesAtBuild + lists.heldEntriesAtBuild / staleShareDivisor) {
    build(lists, pass, balls);
  } else {
    for (const std::uint32_t b : lists.leftSkin) relist(lists, b, lists.discs[b].x, lists.discs[b].y);
  }
  // The tests of testAndSeparate on the packed copy, with p held in registers through its list,
  // the pairs written straight into the pair list, which is given room for about as many as the
  // last pass found: one allocation in a sub-step that starts with an empty list.
  const bool predict = runOnPredictions(lists, count);
  lists.predicted = predict;
  const std::size_t pairsBefore = pairList.size();
  pairList.reserve(pairsBefore + lists.pairsLastPass + lists.pairsLastPass / 4 + 64);
  lists.lastPassOnLists = true;
  if (!mayPredict(lists, count)) {
    for (std::uint32_t p = 0; p < count; ++p) {
      if (p % prefetchEveryBalls == 0) prefetchWritesAhead(pairList, dependencies);
      if (!testsOneByOne<false>(balls, lists, pass, p)) break;
    }
    lists.retestedLastPass = count;  // no outcome was kept
    lists.pairsLastPass = static_cast<std::uint32_t>(pairList.size() - pairsBefore);
    return;
  }
  for (std::uint32_t p = 0; p < count; ++p) {
    const std::uint32_t retestedBefore = pass.retested;
    if (p % prefetchEveryBalls == 0) prefetchWritesAhead(pairList, dependencies);
    if (predict && testsAsPredicted(balls, lists, pass, p)) continue;
    const bool onLists = testsOneByOne<true>(balls, lists, pass, p);
    if (predict) {
      lists.mispredictedBalls += 1;
      pass.retested = retestedBefore + 1;
    }
    if (!onLists) {
      pass.retested = count;  // the outcomes of the balls after p are not known
      break;
    }
  }
  lists.retestedLastPass = std::min(pass.retested, count);
  lists.pairsLastPass = static_cast<std::uint32_t>(pairList.size() - pairsBefore);
}
