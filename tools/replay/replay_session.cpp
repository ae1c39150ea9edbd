#include "tools/replay/replay_session.hpp"

#include <cstdio>
#include <utility>
#include <variant>

#include "app/ball_physics.hpp"
#include "app/controls.hpp"
#include "app/draw_world.hpp"
#include "sim/world_hash.hpp"
#include "sim/world_workspace.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/replay_header.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

ButtonState liveButtonAfter(bool wasHeld, const ButtonState& engine) {
  if (!wasHeld) {
    // A press the live world did not see leaves the control up for it.
    if (!engine.pressed) return {};
    return {true, engine.released || !engine.held, engine.held};
  }
  if (engine.pressed && engine.released) return engine;
  if (engine.held) return {false, false, true};
  return {false, true, false};
}

// Text for a JSON string: quotes, backslashes and control bytes escaped.
std::string jsonText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

FrameInput liveInputAfter(const FrameInput& previous, const FrameInput& engine) {
  FrameInput input = engine;
  for (const ControlBinding& binding : controls) {
    input.*binding.field = liveButtonAfter((previous.*binding.field).held, engine.*binding.field);
  }
  return input;
}

ReplaySession::ReplaySession(const BuildConfiguration& buildConfiguration)
    : configuration(buildConfiguration), recording(buildConfiguration.name) {}

bool ReplaySession::frame(World& live, const FrameInput& engineInput, float elapsed, olc::Sprite& target,
                          SubStepForm form) {
  if (player) {
    if (engineInput.quit.pressed) {
      escapeEndedReplay = true;
      backToLive();
      // The live world's picture again, unchanged: its next frame goes on from there.
      drawWorld(live, target);
    } else {
      player->playFrame(target, form);
    }
    return true;
  }
  const FrameInput input = liveInputAfter(lastLiveInput, engineInput);
  recording.recordFrame(input, elapsed, live);
  lastLiveInput = input;
  return programFrame(live, input, elapsed, target, form);
}

std::string ReplaySession::save(const World& live, std::string_view comments) const {
  return recording.replay(live, comments);
}

std::optional<std::string> ReplaySession::open(std::string_view fileName, std::string_view text) {
  if (text.size() > longestScriptBytes) {
    return quotedPath(fileName) + ": the script is longer than " + std::to_string(longestScriptBytes >> 20) +
           " MiB, the most balls-sim reads";
  }
  ScriptParse parsed = parseScript(text, fileName);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) return error->describe();
  InputScript script = std::get<InputScript>(std::move(parsed));
  if (script.header && script.header->configuration != configuration.name) {
    const std::string recorded(1, script.header->configuration);
    return quotedPath(fileName) + " is a replay of configuration " + recorded + ", and this page runs configuration " +
           std::string(1, configuration.name) +
           ": the same inputs give another world here. Open it in the page of configuration " + recorded + " (balls-" +
           recorded + ".html).";
  }
  player.emplace(configuration, std::move(script));
  playedFile = std::string(fileName);
  escapeEndedReplay = false;
  return std::nullopt;
}

void ReplaySession::backToLive() { player.reset(); }

std::string ReplaySession::status(const World& live) const {
  std::string json = "{\"mode\":";
  json += player ? "\"replay\"" : "\"live\"";
  json += ",\"liveFrames\":" + std::to_string(live.workspace().profile.frames);
  json += ",\"recordedFrames\":" + std::to_string(recording.frames());
  json += ",\"recordedBytes\":" + std::to_string(recording.bytes());
  json += ",\"recording\":";
  json += recording.stopped() ? "\"stopped\"" : "\"on\"";
  json += ",\"escapeEndedReplay\":";
  json += escapeEndedReplay ? "true" : "false";
  if (player) {
    json += ",\"file\":" + jsonText(playedFile.value_or(""));
    json += ",\"frame\":" + std::to_string(player->framesPlayed());
    json += ",\"frames\":" + std::to_string(player->framesToPlay());
    json += ",\"finished\":";
    json += player->finished() ? "true" : "false";
    json += ",\"endedByEscapeInScript\":";
    json += player->endedByEscape() ? "true" : "false";
    json += ",\"worldHash\":\"" + formatWorldHash(hashWorld(player->replayedWorld())) + "\"";
    if (player->header()) json += ",\"headerHash\":\"" + formatWorldHash(player->header()->worldHash) + "\"";
  } else {
    json += ",\"worldHash\":\"" + formatWorldHash(hashWorld(live)) + "\"";
  }
  return json + "}";
}
