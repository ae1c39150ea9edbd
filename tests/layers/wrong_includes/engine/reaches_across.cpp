// A fixture of the include check, never compiled: the engine reaching across into the simulation.
#include "engine/pixel.hpp"
#include "sim/world.hpp"
