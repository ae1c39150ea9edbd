#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "sim/contact_pass.hpp"
#include "sim/frame.hpp"
#include "sim/frame_input.hpp"
#include "sim/integration_pass.hpp"
#include "sim/response_pass.hpp"
#include "sim/world.hpp"

// The sub-step in its plainest form, on the calling thread: the motion and the mouse over every
// ball, the whole contact pass, then every pair's response in index order. The six workers of
// subStep are bound to give exactly these bits. This form starts no thread and uses none of the
// workers' atomics or pair ordering, so comparing the two really tests them; tests and benchmarks
// that want the world without the workers' timing use it too.
//
// `findContacts(world, pairList)` makes the contact pass; the plain form below takes the world's
// own method. The sub-steps and pairs are counted in world.workspace().profile, the passes' times are not.
template <class FindContacts>
void referenceSubStep(World& world, const FrameInput& input, float elapsed, FindContacts&& findContacts) {
  integrationPass(world, input, elapsed);
  std::vector<CollisionPair> pairList;
  findContacts(world, pairList);
  for (std::size_t i = 0; i < pairList.size(); ++i) resolvePair(pairList, i);
  world.workspace().profile.subSteps += 1;
  world.workspace().profile.pairsFound += pairList.size();
}

inline void referenceSubStep(World& world, const FrameInput& input, float elapsed) {
  referenceSubStep(world, input, elapsed, contactPass);
}

// A frame (runFrame) of reference sub-steps with the world's own contact method, then `draw(world)`
// and the keyboard step, whose decision it returns (true: go on). The one-thread form of stepFrame:
// the same bits, without the workers. A caller that wants its own contact pass passes
// `referenceSubStep(world, input, elapsed, findContacts)` to runFrame as its sub-step.
template <class Draw = NoDrawing>
bool referenceFrame(World& world, const FrameInput& input, float elapsed, Draw&& draw = {}) {
  const auto oneThreadSubStep = [](World& stepped, const FrameInput& frameInput, float frameElapsed) {
    referenceSubStep(stepped, frameInput, frameElapsed);
  };
  return runFrame(world, input, elapsed, oneThreadSubStep, std::forward<Draw>(draw));
}
