#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/world.hpp"
#include "config/build_configuration.hpp"
#include "engine/pixel_game_engine.hpp"
#include "sim/contact_method.hpp"
#include "sim/frame_profile.hpp"
#include "sim/sub_step_scratch.hpp"

// The application: the engine calls OnUserCreate once and OnUserUpdate every frame, on its
// engine thread. The members are plain data that the passes in sim/ work on.
class BallPhysics : public olc::PixelGameEngine {
 public:
  explicit BallPhysics(const BuildConfiguration& buildConfiguration);
  ~BallPhysics() override;

  bool OnUserCreate() override;
  bool OnUserUpdate(float elapsed) override;

  const BuildConfiguration configuration;  // fixed for the life of the object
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
};
