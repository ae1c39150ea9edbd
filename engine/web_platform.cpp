#include "engine/web_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/pixel_game_engine.hpp"

namespace olc {

std::unique_ptr<Platform> makeWindowPlatform() { return std::make_unique<WebPlatform>(); }

namespace {

// The draw target goes to the page's image data as it is: red, green, blue, alpha in memory order.
static_assert(sizeof(Pixel) == 4);

WebPlatform* openPlatform = nullptr;

// The page learns the image's size, the program's name and how to tell the keys the program
// takes (which it then keeps from the browser's own use of them).
EM_JS(void, announceOpen, (int width, int height, const char* title, const char* keyTable, const char* keysTaken), {
  Module.pageChannel.post({
    type : 'opened',
    width : width,
    height : height,
    title : UTF8ToString(title),
    keyTable : JSON.parse(UTF8ToString(keyTable)),
    keysTaken : JSON.parse(UTF8ToString(keysTaken))
  });
});

// Where the canvas goes, in CSS pixels.
EM_JS(void, announcePlace, (double left, double top, double width, double height),
      { Module.pageChannel.post({type : 'place', left : left, top : top, width : width, height : height}); });

EM_JS(void, announceTitle, (const char* title),
      { Module.pageChannel.post({type : 'title', text : UTF8ToString(title)}); });

// A copy of the frame in a buffer of its own (the heap may be shared memory, which image data
// cannot wrap), handed over to the page without another copy.
EM_JS(void, showFrame, (const void* pixels, int byteCount), {
  var buffer = Module.pageChannel.pictureBuffer(byteCount);
  new Uint8Array(buffer).set(HEAPU8.subarray(pixels, pixels + byteCount));
  Module.pageChannel.post({type : 'picture', buffer : buffer}, [buffer]);
});

// A frame the page asked for that shows nothing new: the run is over, or has not begun.
EM_JS(void, announceNoFrame, (), { Module.pageChannel.post({type : 'no-picture'}); });

EM_JS(void, announceEnd, (const char* reason),
      { Module.pageChannel.post({type : 'ended', reason : UTF8ToString(reason)}); });

}  // namespace

WebPlatform* WebPlatform::listening() { return openPlatform; }

WebPlatform::~WebPlatform() { close(); }

std::optional<std::string> WebPlatform::open(const EngineSettings& engineSettings) {
  settings = engineSettings;
  rawInput = RawInput{};
  shownFrame.assign(static_cast<std::size_t>(settings.screenWidth) * static_cast<std::size_t>(settings.screenHeight),
                    Pixel{});
  std::string taken = "[";
  for (std::size_t key = 0; key < keyCount; ++key) {
    if (!settings.keysTaken[key]) continue;
    if (taken.size() > 1) taken += ',';
    taken += std::to_string(key);
  }
  taken += ']';
  announceOpen(settings.screenWidth, settings.screenHeight, settings.appName.c_str(), keyNamingTable().c_str(),
               taken.c_str());
  openPlatform = this;
  opened = true;
  return std::nullopt;
}

void WebPlatform::close() {
  if (!opened) return;
  if (openPlatform == this) openPlatform = nullptr;
  opened = false;
}

void WebPlatform::setViewport(double width, double height, double ratio) {
  viewportWidth = width;
  viewportHeight = height;
  devicePixelRatio = ratio > 0.0 ? ratio : 1.0;
  // Whole factors of device pixels, as the desktop window has; the page's layout is in CSS pixels.
  const auto windowWidth = static_cast<std::int32_t>(std::floor(viewportWidth * devicePixelRatio));
  const auto windowHeight = static_cast<std::int32_t>(std::floor(viewportHeight * devicePixelRatio));
  view = fitWholeMultiple(windowWidth, windowHeight, settings.screenWidth, settings.screenHeight);
  announcePlace(view.offsetX / devicePixelRatio, view.offsetY / devicePixelRatio, view.width / devicePixelRatio,
                view.height / devicePixelRatio);
}

void WebPlatform::pressKey(std::string_view value, std::string_view code) { keyboard.press(value, code, rawInput); }

void WebPlatform::releaseKey(std::string_view value, std::string_view code) { keyboard.release(value, code, rawInput); }

void WebPlatform::touch(int phase, long identifier, double pageX, double pageY) {
  const bool starts = phase == touchStarts;
  // One finger at a time holds the button; the others change nothing.
  if (starts ? heldTouch.has_value() : heldTouch != identifier) return;
  placePointer(pageX, pageY);
  if (starts) {
    heldTouch = identifier;
    setButton(0, true);
  } else if (phase == touchEnds || phase == touchCancelled) {
    heldTouch.reset();
    setButton(0, false);
  }
}

void WebPlatform::setButton(std::size_t button, bool down) {
  if (button < rawInput.buttonsDown.size()) rawInput.buttonsDown[button] = down;
}

void WebPlatform::placePointer(double pageX, double pageY) {
  const auto x = static_cast<std::int32_t>(std::floor(pageX * devicePixelRatio));
  const auto y = static_cast<std::int32_t>(std::floor(pageY * devicePixelRatio));
  rawInput.mouseX = windowToImage(x, view.offsetX, view.x);
  rawInput.mouseY = windowToImage(y, view.offsetY, view.y);
}

void WebPlatform::releaseEverything() {
  keyboard.releaseAll(rawInput);
  rawInput.buttonsDown.fill(false);
  heldTouch.reset();
}

void WebPlatform::beginRun() {
  clock.setMaxFrameSeconds(settings.maxFrameSeconds);
  clock.start();
}

std::optional<FrameSample> WebPlatform::nextFrame() {
  FrameSample sample;
  sample.elapsed = clock.nextFrame();
  sample.input = rawInput.takeForFrame();
  return sample;
}

void WebPlatform::present(const Sprite& drawTarget) {
  // Shown opaque: an alpha below 255 in the draw target is the application's data, which the
  // canvas would otherwise blend with the page behind it.
  for (std::size_t i = 0; i < shownFrame.size(); ++i) {
    Pixel p = drawTarget.pixels[i];
    p.a = 255;
    shownFrame[i] = p;
  }
  showFrame(shownFrame.data(), static_cast<int>(shownFrame.size() * sizeof(Pixel)));
}

void WebPlatform::setTitle(const std::string& title) { announceTitle(title.c_str()); }

void WebPlatform::endRun(const std::string& failure) {
  running = false;
  frames = nullptr;
  announceEnd(failure.c_str());
}

bool WebPlatform::runFrame() {
  if (frames == nullptr || !running) {
    olc::announceNoFrame();
    return false;
  }
  // runFrame presents the frame (the picture goes to the page) or ends the run (endRun tells it).
  const bool goesOn = frames->runFrame();
  if (goesOn) return true;
  announceNoFrame();
  return false;
}

void WebPlatform::driveFrames(FrameLoop& loop) {
  frames = &loop;
  running = true;
  // The page asks for each frame (pageRunFrame); until then the worker waits for its messages.
  // Leaving main without unwinding its stack keeps the application object on it alive.
  emscripten_exit_with_live_runtime();
}

}  // namespace olc

// The page's messages, from engine/web_worker_channel.js. Each goes to the open platform; before
// the program has opened it, or after, there is no one to hear it.
namespace {
olc::WebPlatform* platform() { return olc::WebPlatform::listening(); }
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void pageViewport(double width, double height, double ratio) {
  if (auto* p = platform()) p->setViewport(width, height, ratio);
}

EMSCRIPTEN_KEEPALIVE void pageKey(int down, const char* value, const char* code) {
  if (auto* p = platform()) {
    if (down != 0) {
      p->pressKey(value, code);
    } else {
      p->releaseKey(value, code);
    }
  }
}

EMSCRIPTEN_KEEPALIVE void pageButton(int pageButton, int down, double pageX, double pageY) {
  auto* p = platform();
  if (p == nullptr) return;
  p->placePointer(pageX, pageY);
  // The page's numbering: 0 left, 1 middle, 2 right; the engine's: 0 left, 1 right, 2 middle.
  switch (pageButton) {
    case 0: p->setButton(0, down != 0); break;
    case 2: p->setButton(1, down != 0); break;
    case 1: p->setButton(2, down != 0); break;
    default: break;
  }
}

EMSCRIPTEN_KEEPALIVE void pagePointer(double pageX, double pageY) {
  if (auto* p = platform()) p->placePointer(pageX, pageY);
}

EMSCRIPTEN_KEEPALIVE void pageTouch(int phase, double identifier, double pageX, double pageY) {
  if (auto* p = platform()) p->touch(phase, static_cast<long>(identifier), pageX, pageY);
}

EMSCRIPTEN_KEEPALIVE void pageReleaseEverything() {
  if (auto* p = platform()) p->releaseEverything();
}

EMSCRIPTEN_KEEPALIVE void pageRunFrame() {
  if (auto* p = platform()) {
    p->runFrame();
  } else {
    olc::announceNoFrame();
  }
}

}  // extern "C"
