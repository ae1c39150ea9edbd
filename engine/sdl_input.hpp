#pragma once

#include "engine/input.hpp"
#include "engine/view_scale.hpp"

union SDL_Event;

namespace olc {

// Records one window event in the raw state that the next frame samples: what is down at this
// moment and, for the keys, that a key went down or up since the last frame (RawInput keeps
// that). A mouse button pressed and released between two samples leaves the state as it was.
// Pointer positions go through the same scale and offset the picture is drawn with. Events that
// are not keyboard or mouse input are ignored.
void recordInputEvent(RawInput& raw, const SDL_Event& event, const ViewScale& view);

}  // namespace olc
