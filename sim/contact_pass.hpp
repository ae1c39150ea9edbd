#pragma once

#include <span>
#include <vector>

#include "app/world.hpp"

class BallPhysics;

// Finds every touching pair, appends it to the pair list and pushes the two balls apart,
// with the method the application has chosen.
void contactPass(BallPhysics& app, std::vector<CollisionPair>& pairList);

// The plain double loop over all ordered pairs: the reference behaviour.
void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList);
