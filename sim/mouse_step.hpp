#pragma once

class BallPhysics;

// Selection, pull and flick of a ball with the mouse; the last step of integrationPass.
void mouseStep(BallPhysics& app);
