#pragma once

// A fixture of the include check, never compiled: the simulation reaching up into the application.
#include "app/ball_physics.hpp"
#include "config/build_configuration.hpp"
