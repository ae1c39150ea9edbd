#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/ball.hpp"

// The momentum exchange of the pair at `index`.
void resolvePair(const std::vector<CollisionPair>& pairList, std::size_t index);
