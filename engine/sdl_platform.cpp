#include "engine/sdl_platform.hpp"

#include <SDL.h>

#include "engine/pixel_game_engine.hpp"
#include "engine/view_scale.hpp"

namespace olc {

rcode PixelGameEngine::Start() {
  SdlPlatform platform;
  return Start(platform);
}

namespace {

std::optional<Key> keyFor(SDL_Keycode code) {
  switch (code) {
    case SDLK_x: return Key::X;
    case SDLK_SPACE: return Key::SPACE;
    case SDLK_ESCAPE: return Key::ESCAPE;
    default: return std::nullopt;
  }
}

std::optional<std::size_t> buttonFor(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

std::string sdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

SdlPlatform::~SdlPlatform() { close(); }

std::optional<std::string> SdlPlatform::open(const EngineSettings& engineSettings) {
  settings = engineSettings;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return sdlFailure("cannot start the video system");
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    std::string failure = sdlFailure("cannot read the monitor's size");
    SDL_Quit();
    return failure;
  }
  // Borderless at the desktop's size at (0, 0) as well as the full-screen request: without a
  // window manager (Xvfb) the request alone leaves a small window while SDL reports the full size.
  const Uint32 flags = static_cast<Uint32>(SDL_WINDOW_BORDERLESS) |
                      (settings.fullScreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  window = SDL_CreateWindow("", 0, 0, desktop.w, desktop.h, flags);
  if (window == nullptr) {
    std::string failure = sdlFailure("cannot open the window");
    SDL_Quit();
    return failure;
  }
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  if (!settings.vsync) SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer = SDL_CreateRenderer(window, -1, settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer != nullptr) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                settings.screenWidth, settings.screenHeight);
  }
  if (renderer == nullptr || texture == nullptr) {
    std::string failure = sdlFailure("cannot prepare the renderer");
    close();
    return failure;
  }
  wakeEvent = SDL_RegisterEvents(1);
  framePending = false;
  runEnded = false;
  pendingTitle.reset();
  return std::nullopt;
}

void SdlPlatform::close() {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    SDL_Quit();
  }
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
}

void SdlPlatform::runMessageLoop(std::atomic<bool>& running) {
  const ViewScale view = fitWholeMultiple(windowWidth, windowHeight, settings.screenWidth, settings.screenHeight);
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (runEnded) break;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 10) == 0) continue;
    do {
      std::lock_guard lock(mutex);
      switch (event.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (auto key = keyFor(event.key.keysym.sym)) {
            rawInput.keysDown[static_cast<std::size_t>(*key)] = event.type == SDL_KEYDOWN;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (auto button = buttonFor(event.button.button)) {
            rawInput.buttonsDown[*button] = event.type == SDL_MOUSEBUTTONDOWN;
          }
          rawInput.mouseX = windowToImage(event.button.x, view.offsetX, view.scaleX);
          rawInput.mouseY = windowToImage(event.button.y, view.offsetY, view.scaleY);
          break;
        case SDL_MOUSEMOTION:
          rawInput.mouseX = windowToImage(event.motion.x, view.offsetX, view.scaleX);
          rawInput.mouseY = windowToImage(event.motion.y, view.offsetY, view.scaleY);
          break;
        default:
          break;
      }
    } while (SDL_PollEvent(&event) != 0);
    showPendingFrame();
  }
}

void SdlPlatform::showPendingFrame() {
  std::vector<std::uint32_t> pixels;
  std::optional<std::string> title;
  {
    std::lock_guard lock(mutex);
    if (pendingTitle) title.swap(pendingTitle);
    if (framePending) pixels.swap(frame);
  }
  if (title) SDL_SetWindowTitle(window, title->c_str());
  if (!pixels.empty()) {
    const ViewScale view = fitWholeMultiple(windowWidth, windowHeight, settings.screenWidth, settings.screenHeight);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), settings.screenWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect placed{view.offsetX, view.offsetY, settings.screenWidth * view.scaleX,
                          settings.screenHeight * view.scaleY};
    SDL_RenderCopy(renderer, texture, nullptr, &placed);
    SDL_RenderPresent(renderer);
    std::lock_guard lock(mutex);
    frame.swap(pixels);  // hand the buffer back for reuse
    framePending = false;
  }
  presented.notify_all();
}

void SdlPlatform::wakeEntryThread() {
  SDL_Event event{};
  event.type = wakeEvent;
  SDL_PushEvent(&event);
}

void SdlPlatform::beginRun() { previousFrameTicks = static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

std::optional<FrameSample> SdlPlatform::nextFrame() {
  const auto now = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
  FrameSample sample;
  sample.elapsed = static_cast<float>(static_cast<double>(now - previousFrameTicks) /
                                      static_cast<double>(SDL_GetPerformanceFrequency()));
  previousFrameTicks = now;
  std::lock_guard lock(mutex);
  sample.input = rawInput;
  return sample;
}

void SdlPlatform::present(const Sprite& drawTarget) {
  {
    std::unique_lock lock(mutex);
    frame.resize(drawTarget.pixels.size());
    for (std::size_t i = 0; i < drawTarget.pixels.size(); ++i) frame[i] = drawTarget.pixels[i].n();
    framePending = true;
  }
  wakeEntryThread();
  // Wait until the entry thread has shown it, so that every frame reaches the screen.
  std::unique_lock lock(mutex);
  presented.wait_for(lock, std::chrono::milliseconds(100), [this] { return !framePending; });
}

void SdlPlatform::setTitle(const std::string& title) {
  {
    std::lock_guard lock(mutex);
    pendingTitle = title;
  }
  wakeEntryThread();
}

void SdlPlatform::endRun() {
  {
    std::lock_guard lock(mutex);
    runEnded = true;
  }
  wakeEntryThread();
}

}  // namespace olc
