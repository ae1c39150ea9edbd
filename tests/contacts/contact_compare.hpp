#pragma once

#include <span>
#include <string>
#include <vector>

#include "sim/ball.hpp"
#include "sim/contact_grid.hpp"
#include "sim/contact_neighbours.hpp"

namespace contact_compare {

// A broad-phase form of the contact pass, with the lists and the grid it keeps between passes.
struct FastForm {
  const char* name;
  void (*pass)(std::span<Ball>, std::vector<CollisionPair>&, ContactNeighbours&, ContactGrid&, float, float);
};

extern const FastForm gridForm;  // the grid alone, built afresh in every pass
extern const FastForm listForm;  // ContactMethod::fast: neighbour lists, the grid as fallback
// The same with the tests always, or never, run on the last pass's outcomes.
extern const FastForm listFormPredicting;
extern const FastForm listFormOneByOne;

// Makes one contact pass over `balls` with the double loop (on a copy) and with `form` (in place,
// its pairs into `fastPairs`) and compares the pair lists, as ball indices, and every bit of
// every ball. Returns what differs first, or an empty string when the two agree.
std::string compareOnePass(const FastForm& form, std::vector<Ball>& balls, ContactNeighbours& lists, ContactGrid& grid,
                           float width, float height, std::vector<CollisionPair>& fastPairs);

}  // namespace contact_compare
