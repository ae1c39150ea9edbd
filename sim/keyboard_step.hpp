#pragma once

class BallPhysics;

// X drops a heavy ball, SPACE sets the next frame's time scale, ESC gives false.
bool keyboardStep(BallPhysics& app);
