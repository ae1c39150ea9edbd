#pragma once

// Where the contact worker of each sub-step runs. The worker is a fresh thread every sub-step;
// left to the scheduler it lands on whatever core is free, whose branch history and caches hold
// other work, and its pass costs more than the same pass run again at once. Kept on one core, it
// finds there what the last sub-step's contact worker left. The core is chosen once, and only on
// a machine with at least as many cores as the sub-step has workers, so that the other workers
// of the sub-step never queue behind it.
enum class ContactWorkerPlacement {
  automatic,  // one core where the machine has enough of them and the system lets threads be placed
  scheduler,  // wherever the scheduler puts it
  oneCore,    // one core, whatever the number of cores (for tests and measurements)
};

void setContactWorkerPlacement(ContactWorkerPlacement placement);
ContactWorkerPlacement contactWorkerPlacement();

// Called by the contact worker as it starts: moves it onto its core when the placement says so.
// Nothing changes where the system cannot place threads.
void placeContactWorker();

// The core the contact worker is kept on, -1 when it is left to the scheduler.
int contactWorkerCore();
