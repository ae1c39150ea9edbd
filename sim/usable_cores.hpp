#pragma once

// The cores the calling thread may run on: its affinity where the system can say, else the
// machine's count (0 where even that is unknown).
int usableCores();
