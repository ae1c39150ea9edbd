/*
 * Fills in each pair's predecessors by resuming after those already recorded, which must be the
 * list's leading pairs in order.
 */
#include "sim/pair_dependencies.hpp"

void PairDependencies::begin(std::size_t ballCount) {
  ofFirst.clear();
  ofSecond.clear();
  lastOfBall.assign(ballCount, noPair);
  open = true;
}

void PairDependencies::complete(const std::vector<CollisionPair>& pairList, const Ball* firstBall,
                                std::size_t ballCount) {
  if (!open || lastOfBall.size() != ballCount || ofFirst.size() > pairList.size()) begin(ballCount);
  for (std::size_t i = ofFirst.size(); i < pairList.size(); ++i) {
    record(static_cast<std::uint32_t>(pairList[i].first - firstBall),
           static_cast<std::uint32_t>(pairList[i].second - firstBall));
  }
  // Makes the next complete() rebuild from the first pair unless begin() reopens the record.
  open = false;
}
