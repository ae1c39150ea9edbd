#include "engine/headless_platform.hpp"

#include <memory>
#include <utility>

namespace olc {

HeadlessPlatform::HeadlessPlatform(std::vector<FrameSample> frames)
    : source([list = std::make_shared<std::vector<FrameSample>>(std::move(frames))](
                 std::uint64_t frame) -> std::optional<FrameSample> {
        if (frame >= list->size()) return std::nullopt;
        return (*list)[static_cast<std::size_t>(frame)];  // below size(), so it fits
      }) {}

HeadlessPlatform::HeadlessPlatform(FrameSource frameSource) : source(std::move(frameSource)) {}

std::optional<std::string> HeadlessPlatform::open(const EngineSettings&) {
  next = 0;
  presented = 0;
  finished = false;
  return std::nullopt;
}

void HeadlessPlatform::runMessageLoop(std::atomic<bool>&) {
  // There are no window events; the entry thread only waits for the engine thread to finish.
  std::unique_lock lock(mutex);
  finishedSignal.wait(lock, [this] { return finished; });
}

std::optional<FrameSample> HeadlessPlatform::nextFrame() { return source(next++); }

void HeadlessPlatform::present(const Sprite& drawTarget) {
  if (afterFrame) afterFrame(presented, drawTarget);
  ++presented;
}

void HeadlessPlatform::endRun(const std::string&) {
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  finishedSignal.notify_all();
}

}  // namespace olc
