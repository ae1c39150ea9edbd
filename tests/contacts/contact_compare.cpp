#include "tests/contacts/contact_compare.hpp"

#include <cstring>
#include <sstream>
#include <utility>

#include "sim/contact_grid.hpp"
#include "sim/contact_pass.hpp"

namespace contact_compare {

namespace {

using IndexPairs = std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>;

// The two passes' pairs point into different vectors, so they become comparable only as offsets
// from their own list's first ball.
IndexPairs indexPairs(const std::vector<CollisionPair>& pairs, const Ball* base) {
  IndexPairs result;
  result.reserve(pairs.size());
  for (const CollisionPair& pair : pairs) result.emplace_back(pair.first - base, pair.second - base);
  return result;
}

// The first ball whose record differs in any bit, or -1.
std::ptrdiff_t firstDifferentBall(const std::vector<Ball>& a, const std::vector<Ball>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Compares bytes rather than values: 0.0f and -0.0f differ, while a NaN matches one with the
    // same bits.
    if (std::memcmp(&a[i], &b[i], sizeof(Ball)) != 0) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// A whole pass on the grid alone, as the list pass finishes one: the grid's own exactness, tested
// apart from the lists that usually spare it.
void gridPass(std::span<Ball> balls, std::vector<CollisionPair>& pairs, ContactNeighbours&, ContactGrid& grid,
              float width, float height) {
  if (balls.empty()) return;
  binWorld(grid, balls, width, height);
  continueContactPassOnGrid(balls, pairs, grid, 0, ContactGrid::noEntry);
}

void listPass(std::span<Ball> balls, std::vector<CollisionPair>& pairs, ContactNeighbours& lists, ContactGrid& grid,
              float width, float height) {
  contactPassFast(balls, pairs, lists, grid, width, height);
}

void listPassPredicting(std::span<Ball> balls, std::vector<CollisionPair>& pairs, ContactNeighbours& lists,
                        ContactGrid& grid, float width, float height) {
  lists.predictions = ContactNeighbours::Predictions::always;
  contactPassFast(balls, pairs, lists, grid, width, height);
}

void listPassOneByOne(std::span<Ball> balls, std::vector<CollisionPair>& pairs, ContactNeighbours& lists,
                      ContactGrid& grid, float width, float height) {
  lists.predictions = ContactNeighbours::Predictions::never;
  contactPassFast(balls, pairs, lists, grid, width, height);
}

}  // namespace

const FastForm gridForm{"grid", gridPass};
const FastForm listForm{"neighbour lists", listPass};
const FastForm listFormPredicting{"neighbour lists, always on the predictions", listPassPredicting};
const FastForm listFormOneByOne{"neighbour lists, one by one", listPassOneByOne};

std::string compareOnePass(const FastForm& form, std::vector<Ball>& balls, ContactNeighbours& lists, ContactGrid& grid,
                           float width, float height, std::vector<CollisionPair>& fastPairs) {
  std::vector<Ball> reference = balls;
  std::vector<CollisionPair> referencePairs;
  contactPassBrute(reference, referencePairs);
  fastPairs.clear();
  form.pass(balls, fastPairs, lists, grid, width, height);
  std::ostringstream out;
  const IndexPairs expected = indexPairs(referencePairs, reference.data());
  const IndexPairs actual = indexPairs(fastPairs, balls.data());
  if (expected != actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    out << form.name << ": pair lists differ at entry " << at << " of " << expected.size() << " (brute) / "
        << actual.size() << " (fast)";
    if (at < expected.size()) out << "; brute has (" << expected[at].first << ", " << expected[at].second << ")";
    if (at < actual.size()) out << "; fast has (" << actual[at].first << ", " << actual[at].second << ")";
  }
  const std::ptrdiff_t ball = firstDifferentBall(reference, balls);
  if (ball >= 0) {
    const auto i = static_cast<std::size_t>(ball);
    out << " " << form.name << ": ball " << ball << " differs: brute (" << reference[i].x << ", " << reference[i].y
        << "), fast (" << balls[i].x << ", " << balls[i].y << ")";
  }
  return out.str();
}

}  // namespace contact_compare
