/*
 * Writes the balls and the selection as comma-separated text and reads that text back. A dump is a
 * header line, one row of ten fields per ball, and a closing line with the selected ball's id or
 * "none". formatDump and parseDump each list the ball's fields, and the two orders must stay the
 * same. parseDump gives no value as soon as a line does not fit, so a caller gets no partial dump.
 */
#include "tools/balls_sim/world_dump.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/ball_physics.hpp"
#include "tools/balls_sim/exact_number.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

// %.9g of a float needs at most 16 characters ("-1.17549435e-38"); room to spare.
constexpr std::size_t floatTextCapacity = 32;

// Empty fields are kept: "1,,2" gives three and an empty line gives one, which lets the caller
// detect a malformed row by its count. The views point into `line`, whose text must outlive them.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace

// Nine significant digits are enough to tell any two floats apart, so a finite value reads back as
// the same float; 0.1f is written as 0.100000001.
std::string dumpFloat(float value) {
  std::array<char, floatTextCapacity> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.9g", static_cast<double>(value));
  return std::string(text.data(), static_cast<std::size_t>(length));
}

std::string formatDump(const std::vector<Ball>& balls, std::optional<std::int32_t> selectedBall) {
  std::string text(dumpHeader);
  text += '\n';
  for (const Ball& ball : balls) {
    text += std::to_string(ball.id);
    for (float field : {ball.x, ball.y, ball.vx, ball.vy, ball.ax, ball.ay, ball.radius, ball.mass, ball.gravity}) {
      text += ',';
      text += dumpFloat(field);
    }
    text += '\n';
  }
  text += "selected,";
  text += selectedBall ? std::to_string(*selectedBall) : std::string("none");
  text += '\n';
  return text;
}

std::string formatDump(const BallPhysics& app) { return formatDump(app.world.ballList, app.world.selectedBall); }

// Throws at the first ball whose position, velocity or acceleration is infinite or NaN. Radius,
// mass and gravity are not checked.
void requireFiniteBalls(const std::vector<Ball>& balls, std::uint64_t frames) {
  for (const Ball& ball : balls) {
    for (float value : {ball.x, ball.y, ball.vx, ball.vy, ball.ax, ball.ay}) {
      if (std::isfinite(value)) continue;
      throw fileError("the run failed: ball " + std::to_string(ball.id) + " is no longer finite after " +
                      std::to_string(frames) + " frames (x " + dumpFloat(ball.x) + ", y " + dumpFloat(ball.y) +
                      ", vx " + dumpFloat(ball.vx) + ", vy " + dumpFloat(ball.vy) + "); nothing written");
    }
  }
}

std::optional<WorldDump> parseDump(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with a newline
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The header and the selection line are the least a dump can have; with no balls, those two are
  // all of it.
  if (lines.size() < 2 || lines.front() != dumpHeader) return std::nullopt;

  WorldDump dump;
  // Stops one short of the end because the last line is the selection: of five lines, rows 1 to 3
  // are balls.
  for (std::size_t row = 1; row + 1 < lines.size(); ++row) {
    const std::vector<std::string_view> fields = splitFields(lines[row]);
    if (fields.size() != 10) return std::nullopt;
    Ball ball;
    const std::optional<std::int32_t> id = exactNumber<std::int32_t>(fields[0]);
    if (!id) return std::nullopt;
    ball.id = *id;
    // In the order formatDump writes them after the id; a field added there needs its place here
    // and a new count above.
    float* targets[] = {&ball.x,  &ball.y,      &ball.vx,   &ball.vy,     &ball.ax,
                        &ball.ay, &ball.radius, &ball.mass, &ball.gravity};
    // Field 0 is the id, so target i takes field i + 1: the radius, target 6, comes from field 7.
    for (std::size_t i = 0; i < std::size(targets); ++i) {
      const std::optional<float> value = exactNumber<float>(fields[i + 1]);
      if (!value) return std::nullopt;
      *targets[i] = *value;
    }
    dump.balls.push_back(ball);
  }

  const std::vector<std::string_view> last = splitFields(lines.back());
  if (last.size() != 2 || last[0] != "selected") return std::nullopt;
  if (last[1] != "none") {
    const std::optional<std::int32_t> selected = exactNumber<std::int32_t>(last[1]);
    if (!selected) return std::nullopt;
    dump.selectedBall = *selected;
  }
  return dump;
}
