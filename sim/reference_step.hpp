#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/contact_pass.hpp"
#include "sim/frame_input.hpp"
#include "sim/integration_pass.hpp"
#include "sim/keyboard_step.hpp"
#include "sim/response_pass.hpp"
#include "sim/world.hpp"

// The sub-step in its plainest form, on the calling thread: the motion and the mouse over every
// ball, the whole contact pass, then every pair's response in index order. The six workers of
// subStep are bound to give exactly these bits. This form starts no thread and uses none of the
// workers' atomics or pair ordering, so comparing the two really tests them; tests and benchmarks
// that want the world without the workers' timing use it too.
//
// `findContacts(world, pairList)` makes the contact pass; the plain form below takes the world's
// own method. The pairs found are counted in world.profile, the times are not.
template <class FindContacts>
void referenceSubStep(World& world, const FrameInput& input, float elapsed, FindContacts&& findContacts) {
  integrationPass(world, input, elapsed);
  std::vector<CollisionPair> pairList;
  findContacts(world, pairList);
  for (std::size_t i = 0; i < pairList.size(); ++i) resolvePair(pairList, i);
  world.profile.subSteps += 1;
  world.profile.pairsFound += pairList.size();
}

inline void referenceSubStep(World& world, const FrameInput& input, float elapsed) {
  referenceSubStep(world, input, elapsed, contactPass);
}

// A frame of reference sub-steps, then the keyboard step, whose result it returns. The drawing
// between the two changes nothing of the world and is left to the caller.
template <class FindContacts>
bool referenceFrame(World& world, const FrameInput& input, float elapsed, FindContacts&& findContacts) {
  for (std::int32_t step = 0; step < world.configuration.subStepCount; ++step) {
    referenceSubStep(world, input, elapsed, findContacts);
  }
  const bool goOn = keyboardStep(world, input);
  world.profile.frames += 1;
  return goOn;
}

inline bool referenceFrame(World& world, const FrameInput& input, float elapsed) {
  return referenceFrame(world, input, elapsed, contactPass);
}
