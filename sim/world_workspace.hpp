#pragma once

#include "sim/frame_profile.hpp"
#include "sim/sub_step_scratch.hpp"

struct ResponseTimeline;  // sim/response_phase_times.hpp

// What stepping a world uses besides the world itself, reached through World::workspace(): none
// of it decides a result. A copy of a world gets a copy of it.
struct WorldWorkspace {
  // Reused by every sub-step so that the passes allocate nothing but the pair list.
  SubStepScratch scratch;
  // Time spent in each pass, summed over frames, for the tools and benchmarks.
  FrameProfile profile;
  // For the benchmarks: when set, every sub-step's response phase is timed step by step into it.
  ResponseTimeline* responseTimeline = nullptr;
};
