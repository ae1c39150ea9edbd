#pragma once

#include <span>
#include <vector>

#include "sim/ball.hpp"
#include "sim/world.hpp"

// Finds every touching pair, appends it to the pair list and pushes the two balls apart,
// with the world's contact method.
void contactPass(World& world, std::vector<CollisionPair>& pairList);

// The plain double loop over all ordered pairs: the reference behaviour.
void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList);
