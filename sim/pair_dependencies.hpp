#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/ball.hpp"
#include "sim/prefetch.hpp"

// For every pair of a sub-step's list, the nearest lower pair that shares its first ball and the
// one that shares its second: what a response worker waits for to keep the index order.
//
// The fast contact pass records them as it finds the pairs, where both indices are at hand and
// the integer work hides behind the floating-point chain of the separations; what it did not
// record (the pass finished on the grid, or another method ran) is found from the list afterwards.
class PairDependencies {
 public:
  static constexpr std::uint32_t noPair = 0xFFFFFFFFu;

  // Starts the record of a new pair list over `ballCount` balls.
  void begin(std::size_t ballCount);

  // The next pair of the list: balls `first` and `second`, by index.
  void record(std::uint32_t first, std::uint32_t second) {
    const auto pair = static_cast<std::uint32_t>(ofFirst.size());
    ofFirst.push_back(lastOfBall[first]);
    ofSecond.push_back(lastOfBall[second]);
    lastOfBall[first] = pair;
    lastOfBall[second] = pair;
  }

  // Asks for the lines that the `span` pairs recorded after the next `ahead` will go to, with the
  // right to write them: the response workers of the last sub-step read them last, on other cores.
  void prefetchAhead(std::size_t ahead, std::size_t span) const {
    const std::size_t from = ofFirst.size() + ahead;
    if (from + span > ofFirst.capacity() || from + span > ofSecond.capacity()) return;
    for (std::size_t i = 0; i < span; i += lineEntries) {
      prefetchForWriting(ofFirst.data() + from + i);
      prefetchForWriting(ofSecond.data() + from + i);
    }
  }

  // Finds the dependencies of the pairs of `pairList` not yet recorded since begin(), or of all
  // of them when begin() was not called for this list, and closes the record.
  void complete(const std::vector<CollisionPair>& pairList, const Ball* firstBall, std::size_t ballCount);

  const std::uint32_t* previousOfFirst() const { return ofFirst.data(); }
  const std::uint32_t* previousOfSecond() const { return ofSecond.data(); }

 private:
  static constexpr std::size_t lineEntries = 64 / sizeof(std::uint32_t);
  bool open = false;
  // Kept from one sub-step to the next, so that they stop growing once they have met the
  // largest pair list.
  std::vector<std::uint32_t> ofFirst;
  std::vector<std::uint32_t> ofSecond;
  std::vector<std::uint32_t> lastOfBall;  // by ball index: the last pair recorded on it
};
