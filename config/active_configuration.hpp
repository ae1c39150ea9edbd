#pragma once

#include "config/build_configuration.hpp"

// The configuration this executable was built for: the build defines BALLS_CONFIGURATION as its
// name, a string such as "A" (app/CMakeLists.txt).
#if !defined(BALLS_CONFIGURATION)
#error "Build with BALLS_CONFIGURATION defined as the name of a configuration, e.g. \"A\""
#endif
inline constexpr BuildConfiguration activeConfiguration = configurationOf(BALLS_CONFIGURATION[0]);
static_assert(std::string_view(BALLS_CONFIGURATION).size() == 1, "BALLS_CONFIGURATION is one letter");
