#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.hpp"

namespace olc {

// Runs the engine's frame loop with no window: each frame's input and elapsed time come from a
// source (a list or a function of the frame number), and the run ends when the source has no
// more frames or OnUserUpdate returns false. Tools and tests read the draw target after frames.
// The frames run on an engine thread of the engine's, as with a window, or on the thread that
// calls Start (FrameDriver::platform), as the maker of the platform chooses.
class HeadlessPlatform : public Platform {
 public:
  using FrameSource = std::function<std::optional<FrameSample>(std::uint64_t frame)>;
  // Called on the thread that runs the frames, after every frame has been presented.
  using FrameObserver = std::function<void(std::uint64_t frame, const Sprite& drawTarget)>;

  explicit HeadlessPlatform(std::vector<FrameSample> frames, FrameDriver driver = FrameDriver::engineThread);
  explicit HeadlessPlatform(FrameSource source, FrameDriver driver = FrameDriver::engineThread);

  FrameObserver afterFrame;

  std::uint64_t framesPresented() const { return presented; }
  const std::vector<std::string>& titles() const { return titleHistory; }

  std::optional<std::string> open(const EngineSettings& settings) override;
  FrameDriver frameDriver() const override { return driver; }
  void close() override {}
  void beginRun() override {}
  std::optional<FrameSample> nextFrame() override;
  void present(const Sprite& drawTarget) override;
  void setTitle(const std::string& title) override { titleHistory.push_back(title); }
  void endRun(const std::string&) override {}

 private:
  FrameSource source;
  FrameDriver driver;
  std::uint64_t next = 0;
  std::uint64_t presented = 0;
  std::vector<std::string> titleHistory;
};

}  // namespace olc
