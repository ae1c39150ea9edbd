#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/frame_counter.hpp"
#include "engine/input.hpp"
#include "engine/pixel.hpp"
#include "engine/platform.hpp"
#include "engine/sprite.hpp"

namespace olc {

enum rcode { FAIL = 0, OK = 1 };

// The window title the engine shows once a second.
std::string fpsTitle(const std::string& appName, int framesLastSecond);

// The application class of the engine. An application derives from it, overrides the callbacks
// and calls Construct, then Start; Start returns once the frames have ended (in the browser, whose
// page drives the frames, it may never return).
class PixelGameEngine : private FrameLoop {
 public:
  PixelGameEngine() = default;
  virtual ~PixelGameEngine() = default;
  PixelGameEngine(const PixelGameEngine&) = delete;
  PixelGameEngine& operator=(const PixelGameEngine&) = delete;

  // Fails when a screen dimension is not positive, and for what this engine does not do: pixels
  // larger than one screen pixel (pixelW, pixelH other than 1) and scaling by fractions
  // (cohesion false). The image is always enlarged by whole factors and centred; the window is
  // borderless over the monitor, and full screen in that sense too when fullScreen is set.
  rcode Construct(std::int32_t screenW, std::int32_t screenH, std::int32_t pixelW, std::int32_t pixelH,
                  bool fullScreen = false, bool vsync = false, bool cohesion = true);
  // Runs in a real window: the platform of the window library the program links.
  rcode Start();
  // Runs on the given platform: opens it, then runs the frames where the platform says (see
  // FrameDriver): on an engine thread of its own while the platform's message loop runs on the
  // calling thread, or driven by the platform. FAIL when the platform could not open or a
  // callback threw; LastError() then says why.
  rcode Start(Platform& platform);

  // The keys the application reads, told before Start. Every key's state is reported either way;
  // a platform that shares the keyboard with others (the browser's page) takes only these from
  // them and leaves the rest to their usual use there (reload, Tab, the browser's shortcuts).
  void TakeKeys(std::initializer_list<Key> keys);
  // The longest elapsed time, in seconds, that a frame of a window or a page hands to
  // OnUserUpdate, told before Start: a frame that took longer is handed this instead, so the
  // application then runs slower than real time. By default the measured time is handed on as it
  // is (unboundedFrameSeconds).
  void SetMaxFrameTime(float seconds) { maxFrameSeconds = seconds; }

  virtual bool OnUserCreate();
  virtual bool OnUserUpdate(float fElapsedTime);
  virtual bool OnUserDestroy();

  // Input of the current frame, fixed while OnUserUpdate runs.
  HWButton GetKey(Key k) const { return input.keys[static_cast<std::size_t>(k)]; }
  HWButton GetMouse(std::uint32_t button) const {
    return button < mouseButtonCount ? input.buttons[button] : HWButton{};
  }
  std::int32_t GetMouseX() const { return input.mouseX; }
  std::int32_t GetMouseY() const { return input.mouseY; }

  std::int32_t ScreenWidth() const { return settings.screenWidth; }
  std::int32_t ScreenHeight() const { return settings.screenHeight; }

  // Drawing into the default draw target; pixels are written unchanged, alpha included.
  void Clear(Pixel p) { clearSprite(drawTarget, p); }
  void FillCircle(std::int32_t x, std::int32_t y, std::int32_t radius, Pixel p) {
    fillCircle(drawTarget, x, y, radius, p);
  }
  Sprite& GetDrawTarget() { return drawTarget; }
  const Sprite& GetDrawTarget() const { return drawTarget; }

  const std::string& LastError() const { return lastError; }

  std::string sAppName;
  // The line on standard error, newline included, that reports a failure that ends the process at
  // once: the platform writes it once, from whichever thread found the failure, and then ends the
  // process with status 1 without running destructors or exit handlers, which other threads are
  // still using. Unset: the reason alone on its line.
  std::function<std::string(const std::string& reason)> fatalFailureLine;

 private:
  void engineThread(Platform& platform);
  // The frame loop in steps: the engine thread runs them in a row, a platform that drives the
  // frames calls runFrame from its own events. beginFrames false: the run is over already.
  bool beginFrames(Platform& platform);
  bool runFrame() override;
  void endFrames(Platform& platform);
  // Runs one step of the loop; what it throws ends the run, with its message as the reason.
  template <class Step>
  void runGuarded(Step&& step);

  Platform* framePlatform = nullptr;  // the platform of the running frames
  FrameCounter counter;

  EngineSettings settings;
  std::array<bool, keyCount> keysTaken{};
  float maxFrameSeconds = unboundedFrameSeconds;
  bool constructed = false;
  Sprite drawTarget;
  InputState input;
  std::atomic<bool> running{false};
  std::string lastError;  // written by the thread that runs the frames, read after they have ended
};

}  // namespace olc
