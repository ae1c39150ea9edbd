#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "config/build_configuration.hpp"
#include "sim/ball.hpp"
#include "sim/contact_method.hpp"
#include "sim/frame_profile.hpp"
#include "sim/response_timeline.hpp"
#include "sim/sub_step_scratch.hpp"

// Everything the simulation works on, owned outright: the balls, the selection, the time scale and
// what the passes keep from one sub-step to the next. A plain value: nothing in it refers to a
// window, an engine or the program that shows it.
struct World {
  explicit World(const BuildConfiguration& buildConfiguration) : configuration(buildConfiguration) {}

  const BuildConfiguration configuration;  // fixed for the life of the world
  float timeScale = 1.0f;                  // real frame time to simulated time
  std::vector<Ball> ballList;
  // The picked ball as its index (equal to its id), so that it survives the list's growth.
  std::optional<std::int32_t> selectedBall;

  // How the contact pass finds its pairs; both give the same pairs and the same bits.
  ContactMethod contactMethod = ContactMethod::fast;
  // Reused by every sub-step so that the passes allocate nothing but the pair list.
  SubStepScratch scratch;
  // Time spent in each pass, summed over frames, for the tools and benchmarks.
  FrameProfile profile;
  // For the benchmarks: when set, every sub-step's response phase is timed step by step into it.
  ResponseTimeline* responseTimeline = nullptr;
};
