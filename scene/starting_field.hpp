#pragma once

#include <vector>

#include "config/build_configuration.hpp"
#include "sim/ball.hpp"

// Appends the configuration's starting grid of balls, column by column, each column top down.
void appendStartingField(std::vector<Ball>& ballList, const BuildConfiguration& configuration);
