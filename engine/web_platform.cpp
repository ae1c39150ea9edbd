#include "engine/web_platform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/pixel_game_engine.hpp"

namespace olc {

std::unique_ptr<Platform> makeWindowPlatform() { return std::make_unique<WebPlatform>(); }

namespace {

// The handlers listen in the bubble phase, after the page's own elements have seen the event.
constexpr bool useCapture = false;

// The draw target goes to the canvas's image data as it is: red, green, blue, alpha in memory order.
static_assert(sizeof(Pixel) == 4);

// The page's numbering: 0 left, 1 middle, 2 right; the engine's: 0 left, 1 right, 2 middle.
std::optional<std::size_t> buttonFor(unsigned short pageButton) {
  switch (pageButton) {
    case 0: return 0;
    case 2: return 1;
    case 1: return 2;
    default: return std::nullopt;
  }
}

WebPlatform& platformOf(void* userData) { return *static_cast<WebPlatform*>(userData); }

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* userData) {
  WebPlatform& platform = platformOf(userData);
  // Taken from the page only when the application reads the key (SPACE must not scroll it);
  // every other key keeps its use there (F5, Ctrl+R, Tab).
  const bool taken = eventType == EMSCRIPTEN_EVENT_KEYDOWN ? platform.pressKey(event->key, event->code)
                                                           : platform.releaseKey(event->key, event->code);
  return taken ? EM_TRUE : EM_FALSE;
}

EM_BOOL onMouseButton(int eventType, const EmscriptenMouseEvent* event, void* userData) {
  WebPlatform& platform = platformOf(userData);
  platform.placePointer(event->clientX, event->clientY);
  if (const std::optional<std::size_t> button = buttonFor(event->button)) {
    platform.setButton(*button, eventType == EMSCRIPTEN_EVENT_MOUSEDOWN);
  }
  return EM_TRUE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* event, void* userData) {
  platformOf(userData).placePointer(event->clientX, event->clientY);
  return EM_FALSE;
}

EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* userData) {
  WebPlatform& platform = platformOf(userData);
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& point = event->touches[i];
    if (point.isChanged) platform.touch(eventType, point.identifier, point.clientX, point.clientY);
  }
  // Taken: no mouse events made up from the touch, which would press the button a second time.
  return EM_TRUE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* userData) {
  // Whatever goes up while the page has no focus is never reported to it.
  platformOf(userData).releaseEverything();
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* userData) {
  platformOf(userData).placeCanvas();
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* userData) {
  if (event->hidden) platformOf(userData).releaseEverything();
  return EM_FALSE;
}

// Hands the page's events to `platform`, or to no one (null).
void listenToPage(WebPlatform* platform) {
  const bool on = platform != nullptr;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, platform, useCapture, on ? onKey : nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, platform, useCapture, on ? onKey : nullptr);
  // A press anywhere in the page counts, as one anywhere in the desktop window does (the border
  // maps to the image's edge); a release counts wherever it happens, even outside the page.
  emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, platform, useCapture,
                                    on ? onMouseButton : nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, platform, useCapture, on ? onMouseButton : nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, platform, useCapture, on ? onMouseMove : nullptr);
  // A touch anywhere in the page, as a press; it moves and ends wherever the finger goes.
  emscripten_set_touchstart_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, platform, useCapture, on ? onTouch : nullptr);
  emscripten_set_touchmove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, platform, useCapture, on ? onTouch : nullptr);
  emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, platform, useCapture, on ? onTouch : nullptr);
  emscripten_set_touchcancel_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, platform, useCapture, on ? onTouch : nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, platform, useCapture, on ? onBlur : nullptr);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, platform, useCapture, on ? onResize : nullptr);
  emscripten_set_visibilitychange_callback(platform, useCapture, on ? onVisibility : nullptr);
}

// The canvas gets the screen image's size, the focus, and no context menu; a finger on the page
// neither scrolls nor zooms it (the document's touch listeners are passive in some browsers).
EM_JS(int, prepareCanvas, (int width, int height), {
  var canvas = document.getElementById('canvas');
  if (!canvas) return 0;
  canvas.width = width;
  canvas.height = height;
  canvas.style.position = 'absolute';
  canvas.style.imageRendering = 'pixelated';
  canvas.tabIndex = 0;
  document.addEventListener(
      'contextmenu', function(e) { e.preventDefault(); });
  document.documentElement.style.touchAction = 'none';
  canvas.focus();
  Module.ballsImage = canvas.getContext('2d').createImageData(width, height);
  return 1;
});

// Size and place in CSS pixels, from the rectangle in device pixels.
EM_JS(void, placeCanvasElement, (double left, double top, double width, double height), {
  var style = document.getElementById('canvas').style;
  style.left = left + 'px';
  style.top = top + 'px';
  style.width = width + 'px';
  style.height = height + 'px';
});

EM_JS(double, viewportWidth, (), { return document.documentElement.clientWidth; });
EM_JS(double, viewportHeight, (), { return document.documentElement.clientHeight; });

// The heap is shared memory, which image data cannot wrap: the frame is copied into it.
EM_JS(void, showFrame, (const void* pixels, int byteCount), {
  var image = Module.ballsImage;
  image.data.set(HEAPU8.subarray(pixels, pixels + byteCount));
  document.getElementById('canvas').getContext('2d').putImageData(image, 0, 0);
});

EM_JS(void, announceEnd, (const char* reason), {
  if (Module.onRunEnded) Module.onRunEnded(UTF8ToString(reason));
});

}  // namespace

WebPlatform::~WebPlatform() { close(); }

std::optional<std::string> WebPlatform::open(const EngineSettings& engineSettings) {
  settings = engineSettings;
  if (prepareCanvas(settings.screenWidth, settings.screenHeight) == 0) {
    return "the page has no <canvas id=\"canvas\"> to show the program in";
  }
  rawInput = RawInput{};
  emscripten_set_window_title(settings.appName.c_str());
  shownFrame.assign(static_cast<std::size_t>(settings.screenWidth) * static_cast<std::size_t>(settings.screenHeight),
                    Pixel{});
  placeCanvas();

  listenToPage(this);
  listening = true;
  return std::nullopt;
}

void WebPlatform::close() {
  if (!listening) return;
  listenToPage(nullptr);
  listening = false;
}

void WebPlatform::placeCanvas() {
  // Whole factors of device pixels, as the desktop window has; the page's layout is in CSS pixels.
  devicePixelRatio = emscripten_get_device_pixel_ratio();
  if (!(devicePixelRatio > 0.0)) devicePixelRatio = 1.0;
  const auto windowWidth = static_cast<std::int32_t>(std::floor(viewportWidth() * devicePixelRatio));
  const auto windowHeight = static_cast<std::int32_t>(std::floor(viewportHeight() * devicePixelRatio));
  view = fitWholeMultiple(windowWidth, windowHeight, settings.screenWidth, settings.screenHeight);
  placeCanvasElement(view.offsetX / devicePixelRatio, view.offsetY / devicePixelRatio, view.width / devicePixelRatio,
                     view.height / devicePixelRatio);
}

bool WebPlatform::pressKey(std::string_view value, std::string_view code) {
  const std::optional<Key> key = keyboard.press(value, code, rawInput);
  return key && settings.keysTaken[static_cast<std::size_t>(*key)];
}

bool WebPlatform::releaseKey(std::string_view value, std::string_view code) {
  const std::optional<Key> key = keyboard.release(value, code, rawInput);
  return key && settings.keysTaken[static_cast<std::size_t>(*key)];
}

void WebPlatform::touch(int eventType, long identifier, double clientX, double clientY) {
  const bool starts = eventType == EMSCRIPTEN_EVENT_TOUCHSTART;
  // One finger at a time holds the button; the others change nothing.
  if (starts ? heldTouch.has_value() : heldTouch != identifier) return;
  placePointer(clientX, clientY);
  if (starts) {
    heldTouch = identifier;
    setButton(0, true);
  } else if (eventType == EMSCRIPTEN_EVENT_TOUCHEND || eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
    heldTouch.reset();
    setButton(0, false);
  }
}

void WebPlatform::setButton(std::size_t button, bool down) { rawInput.buttonsDown[button] = down; }

void WebPlatform::placePointer(double clientX, double clientY) {
  const auto x = static_cast<std::int32_t>(std::floor(clientX * devicePixelRatio));
  const auto y = static_cast<std::int32_t>(std::floor(clientY * devicePixelRatio));
  rawInput.mouseX = windowToImage(x, view.offsetX, view.x);
  rawInput.mouseY = windowToImage(y, view.offsetY, view.y);
}

void WebPlatform::releaseEverything() {
  keyboard.releaseAll(rawInput);
  rawInput.buttonsDown.fill(false);
  heldTouch.reset();
}

void WebPlatform::beginRun() { clock.start(); }

std::optional<FrameSample> WebPlatform::nextFrame() {
  FrameSample sample;
  sample.elapsed = clock.nextFrame();
  sample.input = rawInput.takeForFrame();
  return sample;
}

void WebPlatform::present(const Sprite& drawTarget) {
  // Shown opaque: the selected ball's colour carries an alpha below 255, which the canvas would
  // otherwise blend with the page behind it.
  for (std::size_t i = 0; i < shownFrame.size(); ++i) {
    Pixel p = drawTarget.pixels[i];
    p.a = 255;
    shownFrame[i] = p;
  }
  showFrame(shownFrame.data(), static_cast<int>(shownFrame.size() * sizeof(Pixel)));
}

void WebPlatform::setTitle(const std::string& title) { emscripten_set_window_title(title.c_str()); }

void WebPlatform::endRun(const std::string& failure) {
  emscripten_cancel_main_loop();
  close();
  announceEnd(failure.c_str());
}

void WebPlatform::animationFrame(void* userData) {
  WebPlatform& platform = platformOf(userData);
  if (platform.frames != nullptr) platform.frames->runFrame();
}

void WebPlatform::driveFrames(FrameLoop& loop) {
  frames = &loop;
  // One frame per animation frame (0 frames a second: the browser's own pace); `true` leaves
  // the caller's stack as it is, so that the application object on main's stack lives on.
  emscripten_set_main_loop_arg(animationFrame, this, 0, EM_TRUE);
}

}  // namespace olc
