#include "engine/sdl_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/pixel_game_engine.hpp"
#include "engine/sdl_input.hpp"
#include "engine/window_system.hpp"

namespace olc {

std::unique_ptr<Platform> makeWindowPlatform() { return std::make_unique<SdlPlatform>(); }

// The draw target goes to the texture as it is: red, green, blue, alpha in memory order.
static_assert(sizeof(Pixel) == 4 && std::is_trivially_copyable_v<Pixel>);

void SdlWindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void SdlRendererDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlTextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

namespace {

// How long the entry thread sleeps in the event queue when nothing happens. A lost wake-up
// (full event queue) costs at most this much delay, never a stall.
constexpr int idleWaitMilliseconds = 10;

// The caller prints this on one line, so SDL's message must not break it.
std::string sdlFailure(const char* what) {
  std::string message = std::string(what) + ": " + SDL_GetError();
  std::replace(message.begin(), message.end(), '\n', ' ');
  return message;
}

// SDL's number of the render driver called `name`, if it has one.
std::optional<int> renderDriverIndex(std::string_view name) {
  const int count = SDL_GetNumRenderDrivers();
  for (int index = 0; index < count; ++index) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(index, &info) == 0 && name == info.name) return index;
  }
  return std::nullopt;
}

}  // namespace

SdlPlatform::~SdlPlatform() { close(); }

std::optional<std::string> SdlPlatform::open(const EngineSettings& engineSettings) {
  settings = engineSettings;
  // The system's part, from before SDL's start until the window and renderer are made.
  const WindowSystemStart systemStart(settings);
  std::optional<std::string> failure = startVideo();
  if (!failure) failure = openWindow();
  if (!failure) failure = prepareRenderer();
  if (failure) {
    close();
    return failure;
  }
  placeImage();
  startWithPointerWhereItIs();
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::startVideo() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::string failure = sdlFailure("cannot open the window");
    SDL_Quit();
    return failure;
  }
  sdlStarted = true;
  wakeEvent = SDL_RegisterEvents(1);
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::openWindow() {
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return sdlFailure("cannot read the monitor's size");
  // Borderless at the desktop's size at (0, 0) as well as the full-screen request: without a
  // window manager (Xvfb) the request alone leaves a small window while SDL reports the full size.
  const Uint32 flags = static_cast<Uint32>(SDL_WINDOW_BORDERLESS) | static_cast<Uint32>(SDL_WINDOW_SHOWN) |
                       (settings.fullScreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  // The window is made for the renderer that will draw into it: an OpenGL renderer given a
  // window without OpenGL destroys it and makes another, which shows as a second window a
  // moment after the first. Where no OpenGL window can be had (a display without GLX) the
  // window is a plain one, drawn into by SDL's software renderer. A render driver named in
  // SDL_RENDER_DRIVER is SDL's choice, made as SDL makes it, and so is the renderer on a system
  // whose own is not OpenGL (Windows: Direct3D).
  renderDriver = -1;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && WindowSystemStart::makesOpenGlWindowFirst()) {
    if (const std::optional<int> openGl = renderDriverIndex("opengl")) {
      // Titled with the application's name from the start; the frame count follows after a second.
      window.reset(SDL_CreateWindow(settings.appName.c_str(), 0, 0, desktop.w, desktop.h,
                                    flags | static_cast<Uint32>(SDL_WINDOW_OPENGL)));
      if (window) renderDriver = *openGl;
    }
    if (!window) {
      renderDriver = renderDriverIndex("software").value_or(-1);
      // The software renderer would otherwise try to show its pixels through an OpenGL
      // texture, remaking the window for that.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
  }
  if (!window) window.reset(SDL_CreateWindow(settings.appName.c_str(), 0, 0, desktop.w, desktop.h, flags));
  if (!window) return sdlFailure("cannot open the window");
  // Without a window manager nobody gives the new window the keyboard; take it, so that keys
  // reach the program even when the pointer was left outside the window.
  SDL_RaiseWindow(window.get());
  SDL_SetWindowInputFocus(window.get());
  return std::nullopt;
}

std::optional<std::string> SdlPlatform::prepareRenderer() {
  // Scaling, up by whole factors or down to fit a small screen, must pick pixels, never blend them.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, settings.vsync ? "1" : "0");
  const Uint32 vsyncFlag = settings.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
  renderer.reset(SDL_CreateRenderer(window.get(), renderDriver, vsyncFlag));
  // The software renderer draws into any kind of window without remaking it.
  if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE | vsyncFlag));
  if (renderer) {
    texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                    settings.screenWidth, settings.screenHeight));
  }
  // The draw target's alpha is data, not transparency: the image replaces what is under it.
  if (!texture || SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE) != 0) {
    return sdlFailure("cannot prepare the renderer");
  }
  return std::nullopt;
}

void SdlPlatform::placeImage() {
  std::int32_t windowWidth = 0;
  std::int32_t windowHeight = 0;
  SDL_GetWindowSize(window.get(), &windowWidth, &windowHeight);
  view = fitWholeMultiple(windowWidth, windowHeight, settings.screenWidth, settings.screenHeight);
  shownFrame.clear();
  repaintNeeded = false;
}

void SdlPlatform::startWithPointerWhereItIs() {
  // Where the pointer already is, so that the first frames do not see it at the image's corner.
  int pointerX = 0;
  int pointerY = 0;
  int windowX = 0;
  int windowY = 0;
  SDL_GetGlobalMouseState(&pointerX, &pointerY);
  SDL_GetWindowPosition(window.get(), &windowX, &windowY);
  RawInput start;
  start.mouseX = windowToImage(pointerX - windowX, view.offsetX, view.x);
  start.mouseY = windowToImage(pointerY - windowY, view.offsetY, view.y);
  handOver.start(start);
}

void SdlPlatform::close() {
  texture.reset();
  renderer.reset();
  window.reset();
  if (sdlStarted) SDL_Quit();
  sdlStarted = false;
}

void SdlPlatform::runMessageLoop(std::atomic<bool>& running) {
  // The loop ends only after the engine thread has said its last frame is done, so that thread
  // never waits for a frame to be taken by a loop that is no longer there.
  do {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, idleWaitMilliseconds) != 0) {
      do {
        handleEvent(event, running);
      } while (SDL_PollEvent(&event) != 0);
    }
  } while (showHandedOver());
}

void SdlPlatform::handleEvent(const SDL_Event& event, std::atomic<bool>& running) {
  switch (event.type) {
    case SDL_QUIT: running = false; return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
      // What was drawn before the window was mapped, or while it was covered, is lost.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
        repaintNeeded = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // A window manager may apply the full-screen request after the window exists.
        view = fitWholeMultiple(event.window.data1, event.window.data2, settings.screenWidth, settings.screenHeight);
        repaintNeeded = true;
      }
      return;
    default: break;
  }
  handOver.recordInput([&](RawInput& raw) { recordInputEvent(raw, event, view); });
}

bool SdlPlatform::showHandedOver() {
  const FrameHandOver::Handed handed = handOver.take(shownFrame);
  if (handed.title) SDL_SetWindowTitle(window.get(), handed.title->c_str());
  if (handed.frame || (repaintNeeded && !shownFrame.empty())) render();
  repaintNeeded = false;
  return !handed.ended;
}

void SdlPlatform::render() {
  SDL_UpdateTexture(texture.get(), nullptr, shownFrame.data(), settings.screenWidth * static_cast<int>(sizeof(Pixel)));
  SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer.get());
  const SDL_Rect placed{view.offsetX, view.offsetY, view.width, view.height};
  SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &placed);
  SDL_RenderPresent(renderer.get());
}

void SdlPlatform::wakeEntryThread() const {
  SDL_Event event{};
  event.type = wakeEvent;
  SDL_PushEvent(&event);
}

void SdlPlatform::beginRun() {
  clock.setMaxFrameSeconds(settings.maxFrameSeconds);
  clock.start();
}

std::optional<FrameSample> SdlPlatform::nextFrame() {
  FrameSample sample;
  sample.elapsed = clock.nextFrame();
  sample.input = handOver.takeInput();
  return sample;
}

void SdlPlatform::present(const Sprite& drawTarget) { handOver.giveFrame(drawTarget); }

void SdlPlatform::setTitle(const std::string& title) { handOver.giveTitle(title); }

void SdlPlatform::endRun(const std::string&) { handOver.end(); }

}  // namespace olc
