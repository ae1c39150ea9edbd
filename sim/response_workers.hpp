#pragma once

#include <cstddef>

// The workers that share a sub-step's collision responses, each over its own range of the pairs.
inline constexpr std::size_t responseWorkerCount = 4;
