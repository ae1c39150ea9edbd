#include "sim/contact_grid.hpp"

#include <algorithm>
#include <cmath>

#include "sim/contact_kernel.hpp"

namespace {

// A ball counts as large, and stays out of the grid, when its radius exceeds this many times the
// mean radius: a few heavy balls among small ones would otherwise force cells big enough for them.
constexpr float largeRadiusFactor = 3.0f;
// Margins as shares of the largest binned radius. Larger margins mean fewer re-binnings and
// repeated lookups but more balls looked at per lookup.
constexpr float binMarginShare = 0.5f;
constexpr float queryMarginShare = 0.25f;
// No more cells per side than this: tiny balls on a big screen would otherwise make the grid
// larger than the world it holds.
constexpr std::int32_t maximumCellsPerSide = 1024;
// The bounds of the lookups are widened by this share (and by a tiny absolute amount) so that
// the rounding of the single-precision contact test can never let a contact pass unseen.
constexpr float roundingSlack = 1.0f / 1024.0f;
constexpr float absoluteSlack = 1.0e-3f;

float withSlack(float bound) { return bound + bound * roundingSlack + absoluteSlack; }

// The cell column (or row) of a coordinate, clamped into the grid. Monotone in the coordinate,
// so every centre inside a lookup's bounds falls into the lookup's range of cells; balls beyond
// the edge share the edge cells. A non-number goes to cell 0: it is never in contact anyway.
std::int32_t cellCoordinate(float value, float origin, float inverseCellSize, std::int32_t count) {
  const float cell = (value - origin) * inverseCellSize;
  if (!(cell >= 0.0f)) return 0;
  if (cell >= static_cast<float>(count)) return count - 1;
  return std::min(static_cast<std::int32_t>(cell), count - 1);
}

std::uint32_t cellOf(const ContactGrid& grid, float x, float y) {
  const std::int32_t column = cellCoordinate(x, grid.originX, grid.inverseCellSize, grid.columns);
  const std::int32_t row = cellCoordinate(y, grid.originY, grid.inverseCellSize, grid.rows);
  return static_cast<std::uint32_t>(row * grid.columns + column);
}

// Puts every ball of the grid into its cell by its centre now, in increasing index order, and
// forgets every earlier binning.
void binAll(ContactGrid& grid, std::span<const Ball> balls) {
  const std::size_t cellCount = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
  grid.cellStart.assign(cellCount + 1, 0);
  grid.overflowHead.assign(cellCount, ContactGrid::noEntry);
  grid.overflowNext.clear();
  grid.overflowBall.clear();
  std::uint32_t binned = 0;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    if (grid.cellOfBall[i] == ContactGrid::noEntry) continue;
    const std::uint32_t cell = cellOf(grid, balls[i].x, balls[i].y);
    grid.cellOfBall[i] = cell;
    grid.binX[i] = balls[i].x;
    grid.binY[i] = balls[i].y;
    grid.cellStart[cell + 1] += 1;
    binned += 1;
  }
  for (std::size_t c = 0; c < cellCount; ++c) grid.cellStart[c + 1] += grid.cellStart[c];
  grid.cellBalls.resize(binned);
  // overflowHead serves as the fill cursor of each cell for the moment.
  for (std::size_t c = 0; c < cellCount; ++c) grid.overflowHead[c] = grid.cellStart[c];
  for (std::size_t i = 0; i < balls.size(); ++i) {
    const std::uint32_t cell = grid.cellOfBall[i];
    if (cell == ContactGrid::noEntry) continue;
    const std::uint32_t entry = grid.overflowHead[cell]++;
    grid.cellBalls[entry] = static_cast<std::uint32_t>(i);
    grid.entryOfBall[i] = entry;
  }
  std::fill(grid.overflowHead.begin(), grid.overflowHead.end(), ContactGrid::noEntry);
}

}  // namespace

void binWorld(ContactGrid& grid, std::span<const Ball> balls, float width, float height) {
  const std::size_t count = balls.size();
  float radiusSum = 0.0f;
  for (const Ball& ball : balls) radiusSum += std::fabs(ball.radius);
  const float largeRadius = largeRadiusFactor * (radiusSum / static_cast<float>(count));

  grid.cellOfBall.resize(count);
  grid.entryOfBall.resize(count);
  grid.binX.resize(count);
  grid.binY.resize(count);
  grid.largeBalls.clear();
  grid.largestGridRadius = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    // Radii are taken by size: the test squares their sum. Not `<=`: a non-number radius must land
    // in the short list, where nothing is assumed of it.
    const float radius = std::fabs(balls[i].radius);
    if (radius > largeRadius || !(radius == radius)) {
      grid.cellOfBall[i] = ContactGrid::noEntry;
      grid.entryOfBall[i] = ContactGrid::noEntry;
      grid.largeBalls.push_back(static_cast<std::uint32_t>(i));
    } else {
      grid.cellOfBall[i] = 0;
      grid.largestGridRadius = std::max(grid.largestGridRadius, radius);
    }
  }

  const float r = grid.largestGridRadius;
  grid.binMargin = r * binMarginShare;
  grid.queryMargin = r * queryMarginShare;
  // A small ball's lookup then reaches at most one cell beyond its own on each side.
  const float reach = 2.0f * r + grid.binMargin + grid.queryMargin;
  const float spanX = std::max(width, 1.0f);
  const float spanY = std::max(height, 1.0f);
  const float cellSize = std::max({reach, spanX / maximumCellsPerSide, spanY / maximumCellsPerSide});
  grid.originX = 0.0f;
  grid.originY = 0.0f;
  grid.inverseCellSize = 1.0f / cellSize;
  grid.columns = std::clamp(static_cast<std::int32_t>(std::ceil(spanX / cellSize)), 1, maximumCellsPerSide);
  grid.rows = std::clamp(static_cast<std::int32_t>(std::ceil(spanY / cellSize)), 1, maximumCellsPerSide);

  // Re-binnings beyond one per ball rebuild the grid instead of growing the overflow.
  grid.overflowBall.reserve(count);
  grid.overflowNext.reserve(count);
  grid.candidates.reserve(count);
  binAll(grid, balls);
}

void keepBinned(ContactGrid& grid, std::span<const Ball> balls, std::uint32_t index) {
  const std::uint32_t oldCell = grid.cellOfBall[index];
  if (oldCell == ContactGrid::noEntry) return;
  const Ball& ball = balls[index];
  if (std::fabs(ball.x - grid.binX[index]) <= grid.binMargin &&
      std::fabs(ball.y - grid.binY[index]) <= grid.binMargin) {
    return;
  }
  if (grid.overflowBall.size() == grid.overflowBall.capacity()) {
    binAll(grid, balls);
    return;
  }
  const std::uint32_t cell = cellOf(grid, ball.x, ball.y);
  grid.binX[index] = ball.x;
  grid.binY[index] = ball.y;
  grid.cellOfBall[index] = cell;
  const auto entry = static_cast<std::uint32_t>(grid.overflowBall.size());
  grid.entryOfBall[index] = static_cast<std::uint32_t>(grid.cellBalls.size()) + entry;
  grid.overflowBall.push_back(index);
  grid.overflowNext.push_back(grid.overflowHead[cell]);
  grid.overflowHead[cell] = entry;
}

namespace {

// Adds `q` when its centre lies close enough to where p may be at its test: p within the query
// margin of (px, py), q where it is now (it cannot move before its test).
inline void consider(ContactGrid& grid, std::span<const Ball> balls, std::uint32_t q, float px, float py, float pRadius,
                     float margin) {
  const Ball& ball = balls[q];
  const float bound = withSlack(std::fabs(pRadius + ball.radius) + margin);
  if (std::fabs(px - ball.x) <= bound && std::fabs(py - ball.y) <= bound) grid.candidates.push_back(q);
}

}  // namespace

void lookUpNear(ContactGrid& grid, std::span<const Ball> balls, std::uint32_t p, float px, float py,
                std::uint32_t after, float margin) {
  grid.candidates.clear();
  const float pRadius = balls[p].radius;
  // The first index that may be taken; `after + 1` wraps noEntry round to 0.
  const std::uint32_t first = after + 1;
  if (pRadius == pRadius) {
    const float reach = withSlack(std::fabs(pRadius) + grid.largestGridRadius + grid.binMargin + margin);
    const std::int32_t column0 = cellCoordinate(px - reach, grid.originX, grid.inverseCellSize, grid.columns);
    const std::int32_t column1 = cellCoordinate(px + reach, grid.originX, grid.inverseCellSize, grid.columns);
    const std::int32_t row0 = cellCoordinate(py - reach, grid.originY, grid.inverseCellSize, grid.rows);
    const std::int32_t row1 = cellCoordinate(py + reach, grid.originY, grid.inverseCellSize, grid.rows);
    const auto overflowBase = static_cast<std::uint32_t>(grid.cellBalls.size());
    for (std::int32_t row = row0; row <= row1; ++row) {
      for (std::int32_t column = column0; column <= column1; ++column) {
        const auto cell = static_cast<std::uint32_t>(row * grid.columns + column);
        for (std::uint32_t k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; ++k) {
          const std::uint32_t q = grid.cellBalls[k];
          // A ball binned again is found through its newest entry only.
          if (q < first || q == p || grid.entryOfBall[q] != k) continue;
          consider(grid, balls, q, px, py, pRadius, margin);
        }
        for (std::uint32_t e = grid.overflowHead[cell]; e != ContactGrid::noEntry; e = grid.overflowNext[e]) {
          const std::uint32_t q = grid.overflowBall[e];
          if (q < first || q == p || grid.entryOfBall[q] != overflowBase + e) continue;
          consider(grid, balls, q, px, py, pRadius, margin);
        }
      }
    }
  }
  for (const std::uint32_t q : grid.largeBalls) {
    if (q < first || q == p) continue;
    // A non-number radius never gives a contact, but keep such a ball for the exact test all the same.
    if (balls[q].radius == balls[q].radius && pRadius == pRadius) {
      consider(grid, balls, q, px, py, pRadius, margin);
    } else {
      grid.candidates.push_back(q);
    }
  }
  // Few candidates, mostly in order already: insertion sort.
  std::vector<std::uint32_t>& c = grid.candidates;
  for (std::size_t i = 1; i < c.size(); ++i) {
    const std::uint32_t value = c[i];
    std::size_t j = i;
    for (; j > 0 && c[j - 1] > value; --j) c[j] = c[j - 1];
    c[j] = value;
  }
}

void continueContactPassOnGrid(std::span<Ball> balls, std::vector<CollisionPair>& pairList, ContactGrid& grid,
                               std::uint32_t firstBall, std::uint32_t after) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  for (std::uint32_t p = firstBall; p < count; ++p) {
    Ball& ball = balls[p];
    float lookupX = ball.x;
    float lookupY = ball.y;
    lookUpNear(grid, balls, p, lookupX, lookupY, p == firstBall ? after : ContactGrid::noEntry, grid.queryMargin);
    // Only p and the balls it has just been tested against move during its inner loop, so the
    // untested candidates are still where the lookup saw them; p's own drift is watched.
    for (std::size_t k = 0; k < grid.candidates.size(); ++k) {
      const std::uint32_t q = grid.candidates[k];
      if (!testAndSeparate(ball, balls[q], pairList)) continue;
      keepBinned(grid, balls, q);
      if (!(std::fabs(ball.x - lookupX) <= grid.queryMargin && std::fabs(ball.y - lookupY) <= grid.queryMargin)) {
        lookupX = ball.x;
        lookupY = ball.y;
        lookUpNear(grid, balls, p, lookupX, lookupY, q, grid.queryMargin);
        k = static_cast<std::size_t>(-1);  // the loop's increment starts the new list at 0
      }
    }
    keepBinned(grid, balls, p);
  }
}
