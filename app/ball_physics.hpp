#pragma once

#include "config/build_configuration.hpp"
#include "engine/pixel_game_engine.hpp"
#include "sim/frame_input.hpp"
#include "sim/world.hpp"

// How a frame's sub-steps run: on six fresh workers each (the program's form), or all on the
// calling thread in the plain order of referenceSubStep (the same bits). A build without threads
// (the browser's one-thread form) has only the second.
enum class SubStepForm { workers, oneThread };
#if defined(BALLS_ONE_THREAD)
inline constexpr SubStepForm buildSubStepForm = SubStepForm::oneThread;
#else
inline constexpr SubStepForm buildSubStepForm = SubStepForm::workers;
#endif

// The application: the engine calls OnUserCreate once and OnUserUpdate every frame, on its
// engine thread. It owns the world, hands the simulation each frame's input and draws the result.
class BallPhysics : public olc::PixelGameEngine {
 public:
  // The program: OnUserCreate lays out the configuration's starting field, in a world whose
  // workers run as `worldSettings` say.
  explicit BallPhysics(const BuildConfiguration& buildConfiguration, const WorldSettings& worldSettings = {});
  // A world made beforehand (by a test or a tool), which OnUserCreate leaves as it is.
  explicit BallPhysics(World startingWorld);
  ~BallPhysics() override;

  bool OnUserCreate() override;
  bool OnUserUpdate(float elapsed) override;

  World world;
  // The desktop programs keep the workers; the browser's page may choose the other form where it
  // measures faster (web/page_main.cpp).
  SubStepForm subStepForm = buildSubStepForm;

 private:
  bool startingFieldWanted = true;
};

// One frame of the program on `world`, as OnUserUpdate runs it: the sub-steps with this frame's
// input, the world drawn into `target`, then the keyboard step, whose decision it returns (true:
// go on). For a second world beside the program's own (a replay's) that must get the same bits.
// Both forms give the same bits; a build without threads runs the one-thread form whatever it asks.
bool programFrame(World& world, const FrameInput& input, float elapsed, olc::Sprite& target,
                  SubStepForm form = buildSubStepForm);

// The longest elapsed time, in seconds, that one frame of the window or the page is handed. A frame
// that took longer is simulated as if it had taken this long: the world then runs slower than
// real time instead of taking a step so large that the next frame is slower still and the pile
// boils. It lies above the frame times of A, B and D even with a dozen heavy balls, and it is the
// longest step after which C, with heavy balls dropped on its pile, comes back to rest and to its
// usual frame time (the runs it was chosen from: docs/design.md, "Keys, taps and the frame clock").
inline constexpr float maxFrameSeconds = 0.1f;

// The engine's settings for the configuration, as every run of the application uses them: the
// screen image one to one, full screen, no vertical synchronisation, whole-multiple scaling; the
// keys the program reads, and maxFrameSeconds.
olc::rcode constructEngine(olc::PixelGameEngine& engine, const BuildConfiguration& configuration);
