#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ball.hpp"

class BallPhysics;

// The end state of a run as text: the header line
//   id,x,y,vx,vy,ax,ay,radius,mass,gravity
// then one row per ball in list order, and last `selected,<id>` or `selected,none`. Every float
// is written with %.9g, enough digits for it to read back to the same bits (a negative zero
// stays `-0`), so two runs agree on the text only if they agree on every bit of the world.

inline constexpr std::string_view dumpHeader = "id,x,y,vx,vy,ax,ay,radius,mass,gravity";

// One float in the dump's notation.
std::string dumpFloat(float value);

std::string formatDump(const std::vector<Ball>& balls, std::optional<std::int32_t> selectedBall);
std::string formatDump(const BallPhysics& app);

// A world that went wrong could carry a ball to infinity or NaN; such an end state is not a
// result. Throws a SimError (status 1) naming the first ball whose position, speed or acceleration
// is not finite after `frames` frames.
void requireFiniteBalls(const std::vector<Ball>& balls, std::uint64_t frames);

// The dump read back, for tests and tools that compare end states.
struct WorldDump {
  std::vector<Ball> balls;
  std::optional<std::int32_t> selectedBall;
};

// No value when the text is not a dump in the format above.
std::optional<WorldDump> parseDump(std::string_view text);
