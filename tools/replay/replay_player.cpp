#include "tools/replay/replay_player.hpp"

#include <utility>

#include "app/ball_physics.hpp"
#include "app/controls.hpp"
#include "app/draw_world.hpp"
#include "scene/starting_field.hpp"
#include "tools/balls_sim/command_line.hpp"

namespace {

std::uint64_t framesOf(const InputScript& script) {
  if (script.header) return script.header->frames;
  return script.events.empty() ? 0 : script.events.back().frame + 1;
}

}  // namespace

ReplayPlayer::ReplayPlayer(const BuildConfiguration& configuration, InputScript replay)
    : replayHeader(replay.header),
      frameCount(framesOf(replay)),
      // Frames before the script's first time get balls-sim's own default, as they do there.
      cursor(std::move(replay), defaultElapsedSeconds),
      replayWorld(configuration) {
  appendStartingField(replayWorld.ballList, replayWorld.configuration);
}

void ReplayPlayer::draw(olc::Sprite& target) const { drawWorld(replayWorld, target); }

void ReplayPlayer::playFrame(olc::Sprite& target, SubStepForm form) {
  if (finished()) return;
  const olc::FrameSample sample = cursor.sampleFor(played);
  input.sample(sample.input, replayWorld.configuration.screenWidth, replayWorld.configuration.screenHeight);
  const bool goOn = programFrame(replayWorld, readFrameInput(input), sample.elapsed, target, form);
  ++played;
  if (!goOn) escapeRead = true;
}
