#include "app/ball_physics.hpp"

#include <utility>

#include "app/controls.hpp"
#include "app/draw_world.hpp"
#include "scene/starting_field.hpp"
#include "sim/frame_update.hpp"
#include "sim/reference_step.hpp"

BallPhysics::BallPhysics(const BuildConfiguration& buildConfiguration, const WorldSettings& worldSettings)
    : world(buildConfiguration, worldSettings) {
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
  return programFrame(world, readFrameInput(*this), elapsed, GetDrawTarget(), subStepForm);
}

bool programFrame(World& world, const FrameInput& input, float elapsed, olc::Sprite& target, SubStepForm form) {
  const auto drawStepped = [&target](const World& stepped) { drawWorld(stepped, target); };
#if defined(BALLS_ONE_THREAD)
  // The browser's form for a page that cannot have threads: the same frame and the same bits,
  // with the sub-steps on this thread.
  (void)form;
  return referenceFrame(world, input, elapsed, drawStepped);
#else
  if (form == SubStepForm::oneThread) return referenceFrame(world, input, elapsed, drawStepped);
  return stepFrame(world, input, elapsed, drawStepped);
#endif
}

olc::rcode constructEngine(olc::PixelGameEngine& engine, const BuildConfiguration& configuration) {
  // The page passes every other key on to the browser (F5, Tab, ...).
  for (const olc::Key key : controlKeys) engine.TakeKeys({key});
  engine.SetMaxFrameTime(maxFrameSeconds);
  return engine.Construct(configuration.screenWidth, configuration.screenHeight, 1, 1, true, false, true);
}
