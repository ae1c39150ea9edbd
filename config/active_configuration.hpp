#pragma once

#include "config/build_configuration.hpp"

// The configuration this executable was built for; the build defines exactly one of these.
#if defined(BALLS_CONFIGURATION_A)
inline constexpr BuildConfiguration activeConfiguration = configurationA;
#elif defined(BALLS_CONFIGURATION_B)
inline constexpr BuildConfiguration activeConfiguration = configurationB;
#elif defined(BALLS_CONFIGURATION_C)
inline constexpr BuildConfiguration activeConfiguration = configurationC;
#elif defined(BALLS_CONFIGURATION_D)
inline constexpr BuildConfiguration activeConfiguration = configurationD;
#else
#error "Build with exactly one of BALLS_CONFIGURATION_A, _B, _C or _D defined"
#endif
