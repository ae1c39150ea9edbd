#pragma once

#include "engine/input.hpp"
#include "engine/view_scale.hpp"

union SDL_Event;

namespace olc {

// Records one window event in the raw state that the next frame samples. The state is what is
// down at this moment, not a list of changes: a press and a release between two samples leave
// it as it was, so that frame never sees them. Pointer positions go through the same scale and
// offset the picture is drawn with. Events that are not keyboard or mouse input are ignored.
void recordInputEvent(RawInput& raw, const SDL_Event& event, const ViewScale& view);

}  // namespace olc
