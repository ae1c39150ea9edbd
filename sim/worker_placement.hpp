#pragma once

// Where the contact worker of each sub-step runs. The worker is a fresh thread every sub-step;
// left to the scheduler it lands on whatever core is free, whose branch history and caches hold
// other work, and its pass costs more than the same pass run again at once. Kept on one core
// (chosen once: the last the process may use), it finds there what the last sub-step's contact
// worker left, but it also waits behind whatever else that core runs: on a loaded machine that
// made the frame slower in every configuration, so the scheduler places it unless this is set.
enum class ContactWorkerPlacement {
  scheduler,  // wherever the scheduler puts it
  oneCore,    // on one core, where the system lets threads be placed and the process has two or more
};

void setContactWorkerPlacement(ContactWorkerPlacement placement);
ContactWorkerPlacement contactWorkerPlacement();

// Called by the contact worker as it starts: moves it onto its core when the placement says so.
// Nothing changes where the system cannot place threads.
void placeContactWorker();

// The core the contact worker is kept on, -1 when it is left to the scheduler.
int contactWorkerCore();
