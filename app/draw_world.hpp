#pragma once

#include "engine/sprite.hpp"
#include "sim/world.hpp"

// Clears the target to magenta and paints every ball, the selected one in its own colour.
void drawWorld(const World& world, olc::Sprite& target);
