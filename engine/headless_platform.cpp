#include "engine/headless_platform.hpp"

#include <memory>
#include <utility>

namespace olc {

HeadlessPlatform::HeadlessPlatform(std::vector<FrameSample> frames, FrameDriver chosenDriver)
    : HeadlessPlatform(
          [list = std::make_shared<std::vector<FrameSample>>(std::move(frames))](
              std::uint64_t frame) -> std::optional<FrameSample> {
            if (frame >= list->size()) return std::nullopt;
            return (*list)[static_cast<std::size_t>(frame)];  // below size(), so it fits
          },
          chosenDriver) {}

HeadlessPlatform::HeadlessPlatform(FrameSource frameSource, FrameDriver chosenDriver)
    : source(std::move(frameSource)), driver(chosenDriver) {}

std::optional<std::string> HeadlessPlatform::open(const EngineSettings&) {
  next = 0;
  presented = 0;
  return std::nullopt;
}

std::optional<FrameSample> HeadlessPlatform::nextFrame() { return source(next++); }

void HeadlessPlatform::present(const Sprite& drawTarget) {
  if (afterFrame) afterFrame(presented, drawTarget);
  ++presented;
}

}  // namespace olc
