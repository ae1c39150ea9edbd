#include "app/ball_physics.hpp"

#include <cstdint>
#include <utility>

#include "app/draw_world.hpp"
#include "scene/starting_field.hpp"
#include "sim/frame_update.hpp"
#include "sim/keyboard_step.hpp"
#include "sim/reference_step.hpp"

namespace {

ButtonState buttonState(olc::HWButton button) { return {button.bPressed, button.bReleased, button.bHeld}; }

// The keys the program reads: X drops the heavy ball, SPACE slows the motion, ESC ends the run.
constexpr olc::Key spawnKey = olc::Key::X;
constexpr olc::Key slowKey = olc::Key::SPACE;
constexpr olc::Key quitKey = olc::Key::ESCAPE;

}  // namespace

BallPhysics::BallPhysics(const BuildConfiguration& buildConfiguration) : world(buildConfiguration) {
  sAppName = "Zuvoz!";
}

BallPhysics::BallPhysics(World startingWorld) : world(std::move(startingWorld)), startingFieldWanted(false) {
  sAppName = "Zuvoz!";
}

BallPhysics::~BallPhysics() = default;

bool BallPhysics::OnUserCreate() {
  if (startingFieldWanted) appendStartingField(world.ballList, world.configuration);
  return true;
}

bool BallPhysics::OnUserUpdate(float elapsed) {
  const auto frameStart = ProfileClock::now();
  const FrameInput frameInput = readFrameInput(*this);
#if defined(BALLS_ONE_THREAD)
  // The browser's form for a page that cannot have threads: the same sub-steps, with the same
  // bits, on this thread.
  for (std::int32_t step = 0; step < world.configuration.subStepCount; ++step) {
    referenceSubStep(world, frameInput, elapsed);
  }
#else
  stepFrame(world, frameInput, elapsed);
#endif

  const auto drawStart = ProfileClock::now();
  drawWorld(world, GetDrawTarget());
  world.profile.drawNanoseconds += nanosecondsSince(drawStart);

  const bool goOn = keyboardStep(world, frameInput);
  world.profile.frames += 1;
  world.profile.frameNanoseconds += nanosecondsSince(frameStart);
  return goOn;
}

olc::rcode constructEngine(olc::PixelGameEngine& engine, const BuildConfiguration& configuration) {
  engine.TakeKeys({spawnKey, slowKey, quitKey});
  return engine.Construct(configuration.screenWidth, configuration.screenHeight, 1, 1, true, false, true);
}

FrameInput readFrameInput(const olc::PixelGameEngine& engine) {
  FrameInput input;
  input.mouseX = engine.GetMouseX();
  input.mouseY = engine.GetMouseY();
  input.leftButton = buttonState(engine.GetMouse(olc::leftMouseButton));
  input.rightButton = buttonState(engine.GetMouse(olc::rightMouseButton));
  input.keyX = buttonState(engine.GetKey(spawnKey));
  input.keySpace = buttonState(engine.GetKey(slowKey));
  input.keyEscape = buttonState(engine.GetKey(quitKey));
  return input;
}
