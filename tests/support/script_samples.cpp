#include "tests/support/script_samples.hpp"

std::vector<olc::FrameSample> frameSamples(const InputScript& script, std::uint64_t count, float defaultElapsed) {
  ScriptCursor cursor(script, defaultElapsed);
  std::vector<olc::FrameSample> samples;
  samples.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t frame = 0; frame < count; ++frame) samples.push_back(cursor.sampleFor(frame));
  return samples;
}
