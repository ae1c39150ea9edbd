#pragma once

#include <vector>

#include "app/world.hpp"
#include "config/build_configuration.hpp"

// Appends the configuration's starting grid of balls, column by column, each column top down.
void appendStartingField(std::vector<Ball>& ballList, const BuildConfiguration& configuration);
