// What recording costs a frame, and how many bytes of the 64 MiB a frame takes: a session in which
// the frame time changes in every frame (a page's own clock), the pointer moves in every frame and a
// button or key changes in one frame of ten. Run: build/release/bench/balls_replay_bench
#include <benchmark/benchmark.h>

#include <cstdint>

#include "config/build_configuration.hpp"
#include "sim/world.hpp"
#include "tools/replay/replay_recorder.hpp"

namespace {

FrameInput inputOf(std::uint64_t frame) {
  FrameInput input;
  input.mouseX = static_cast<std::int32_t>(200 + frame % 700);
  input.mouseY = static_cast<std::int32_t>(100 + frame % 400);
  const bool down = frame / 10 % 2 == 0;
  input.pull = {frame % 10 == 0 && down, frame % 10 == 0 && !down, down};
  return input;
}

void recordFrame(benchmark::State& state) {
  const World world(configurationC);
  ReplayRecorder recorder('C');
  std::uint64_t frame = 0;
  for (auto _ : state) {
    recorder.recordFrame(inputOf(frame), 0.0166f + 0.0001f * static_cast<float>(frame % 13), world);
    ++frame;
    if (recorder.stopped()) state.SkipWithError("the recorder stopped");
  }
  state.counters["bytes per frame"] =
      static_cast<double>(recorder.bytes()) / static_cast<double>(recorder.frames() == 0 ? 1 : recorder.frames());
  // At 60 frames a second, the hours of such a session that the 64 MiB hold.
  state.counters["hours at 60 fps"] = static_cast<double>(longestScriptBytes - ReplayRecorder::roomForHeader) /
                                      state.counters["bytes per frame"] / 60.0 / 3600.0;
}
BENCHMARK(recordFrame)->Iterations(1000000);

void recordIdleFrame(benchmark::State& state) {
  const World world(configurationC);
  ReplayRecorder recorder('C');
  std::uint64_t frame = 0;
  for (auto _ : state) {
    recorder.recordFrame(FrameInput{}, 0.0166f + 0.0001f * static_cast<float>(frame % 13), world);
    ++frame;
  }
  state.counters["bytes per frame"] =
      static_cast<double>(recorder.bytes()) / static_cast<double>(recorder.frames() == 0 ? 1 : recorder.frames());
  state.counters["hours at 60 fps"] = static_cast<double>(longestScriptBytes - ReplayRecorder::roomForHeader) /
                                      state.counters["bytes per frame"] / 60.0 / 3600.0;
}
BENCHMARK(recordIdleFrame)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
