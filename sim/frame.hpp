#pragma once

#include <cstdint>
#include <utility>

#include "sim/frame_input.hpp"
#include "sim/keyboard_step.hpp"
#include "sim/world.hpp"
#include "sim/world_workspace.hpp"

// A drawing callback that draws nothing, for runs that want only the world.
struct NoDrawing {
  void operator()(const World&) const {}
};

// One frame, in the one order every caller shares:
//   1. the configuration's subStepCount sub-steps, `subStep(world, input, elapsed)`, all with the
//      frame's input and elapsed time and the time scale the previous frame set;
//   2. `draw(world)`, the frame's only drawing, of the world as the last sub-step left it;
//   3. keyboardStep: X may append a ball (first moved and drawn in the next frame), SPACE sets the
//      next frame's time scale, ESC decides the result.
// Returns keyboardStep's decision, true to go on and false to stop; an ESC frame still runs whole.
//
// The sub-step is the one thing that differs between callers: stepFrame passes the program's six
// workers (`subStep`), referenceFrame the one-thread reference form. The frame counts itself and
// times itself and its drawing in world.workspace().profile; the sub-step keeps its own figures.
template <class SubStep, class Draw>
bool runFrame(World& world, const FrameInput& input, float elapsed, SubStep&& subStep, Draw&& draw) {
  const auto frameStart = ProfileClock::now();
  for (std::int32_t step = 0; step < world.configuration.subStepCount; ++step) subStep(world, input, elapsed);

  const auto drawStart = ProfileClock::now();
  std::forward<Draw>(draw)(std::as_const(world));
  world.workspace().profile.drawNanoseconds += nanosecondsSince(drawStart);

  const bool goOn = keyboardStep(world, input);
  world.workspace().profile.frames += 1;
  world.workspace().profile.frameNanoseconds += nanosecondsSince(frameStart);
  return goOn;
}
