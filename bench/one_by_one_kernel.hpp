#pragma once

#include <vector>

#include "sim/ball.hpp"
#include "sim/contact_neighbours.hpp"

// The plainest exact contact pass on the neighbour lists, the yardstick of the fast pass: ball
// after ball in index order, each against its list, with the double loop's own test on the ball
// records. While the lists hold it gives the pairs and centres of the double loop, and so of the
// fast pass. It is compiled on its own (bench/CMakeLists.txt) without the vectoriser that joins
// the loads of a ball's x and y into one 8-byte load: that load, just after the separation has
// stored x and y one by one, waits for both stores to leave the core, which made the same source
// 1.3 to 1.4 times slower where the compiler chose it.
void oneByOneOnLists(std::vector<Ball>& balls, const ContactNeighbours& lists, std::vector<CollisionPair>& pairList);
