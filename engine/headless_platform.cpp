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
  return std::nullopt;
}

FrameDriver HeadlessPlatform::frameDriver() const {
#if defined(__EMSCRIPTEN__)
  // In the browser's runtime a thread started from the main thread takes one of the pre-started
  // web workers at once, and a join hands it back at once; a thread started from any other thread
  // has to wait for the main thread to hand it a worker, several times as long. The frames start
  // six workers per sub-step, so there they run on the calling thread, not on an engine thread.
  return FrameDriver::platform;
#else
  return FrameDriver::engineThread;
#endif
}

std::optional<FrameSample> HeadlessPlatform::nextFrame() { return source(next++); }

void HeadlessPlatform::present(const Sprite& drawTarget) {
  if (afterFrame) afterFrame(presented, drawTarget);
  ++presented;
}

}  // namespace olc
