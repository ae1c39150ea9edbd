#pragma once

class BallPhysics;

// Clears the draw target to magenta and paints every ball, the selected one in its own colour.
void drawWorld(BallPhysics& app);
