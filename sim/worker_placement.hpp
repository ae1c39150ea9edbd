#pragma once

#include <cstdint>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#define BALLS_CAN_PLACE_THREADS 1
#else
#define BALLS_CAN_PLACE_THREADS 0
#endif

// Where the contact worker of each sub-step runs. The worker is a fresh thread every sub-step;
// left to the scheduler it lands on whatever core went idle last, whose branch history and
// caches hold other work (mostly a response worker's), and its pass costs more than the same pass
// run again at once. Kept on one core it finds there what the last sub-step's contact worker
// left, but it pays for being put there, and on a loaded machine it waits behind whatever else
// that core runs.
enum class ContactWorkerPlacement {
  scheduler,  // wherever the scheduler puts it
  oneCore,    // moved, once started, onto the last core the process may use
  // Started on a core of its own while it finds that core free, left to the scheduler for a
  // while after it did not: see ContactWorkerSeat.
  idleCore,
};

// Threads are placed only where the system lets them be, and only when the process may use at
// least as many cores as a sub-step has workers: with fewer, a worker kept on one core would
// wait for the others.
inline constexpr int coresForPlacement = 6;

// The cores the calling thread may run on (the machine's, where the system cannot say).
int usableCores();

// The cores the calling thread may run on, 0 where threads cannot be placed: where the system has
// no way to place them, or refuses to, or cannot tell a thread which core it runs on.
int placeableCores();

void setContactWorkerPlacement(ContactWorkerPlacement placement);
ContactWorkerPlacement contactWorkerPlacement();

// What the idle-core placement carries from one sub-step to the next. Each contact worker is
// started on the seat's core (which the integration worker started just before it is kept off),
// and notes whether it found that core shared: started elsewhere because another thread had it,
// or waiting there behind another thread for more than a quarter of its time. When more than
// half of a stretch of `stretchLength` seated workers found it shared, the next workers try
// another core, and the sub-steps in between are left to the scheduler: a stretch's worth at
// first, twice as many each time the next stretch fares no better, up to `longestBackOff`
// sub-steps (a few frames of any configuration).
struct ContactWorkerSeat {
  static constexpr std::uint32_t stretchLength = 16;
  static constexpr std::uint32_t longestBackOff = 1024;

  int core = -1;              // the core the workers are started on; -1 until the first
  std::uint32_t skip = 0;     // sub-steps still left to the scheduler
  std::uint32_t backOff = 0;  // the last such stretch; 0 after a stretch that had its core
  std::uint32_t seatedInStretch = 0;
  std::uint32_t sharedInStretch = 0;
  std::uint64_t seatedSubSteps = 0;  // sub-steps whose contact worker was seated
  std::uint64_t sharedCores = 0;     // of them, those whose worker found its core shared

  // The cores the engine thread had before it was narrowed, and whether it is.
#if BALLS_CAN_PLACE_THREADS
  cpu_set_t engineCores{};
#endif
  bool engineNarrowed = false;

  // The present sub-step: whether its contact worker is seated, and what the worker notes.
  bool seated = false;
  bool shared = false;
  std::int64_t landedWall = 0;
  std::int64_t landedCpu = 0;
};

// The core the calling thread runs on, -1 where that cannot be known. No system call on the
// systems that can place threads.
int currentCore();

// Called by the engine thread at the start of every sub-step, with the core it runs on: decides
// whether this sub-step's contact worker is seated, and if it is, lets the engine thread run on
// every core it may use but the seat's, so that the integration worker it starts next (which
// starts with its cores) leaves that core to the contact worker.
void seatSubStep(ContactWorkerSeat& seat, int engineCore);

// Made by the engine thread just before it starts the contact worker, and ended just after: in a
// seated sub-step it lets the engine thread, and so the worker it starts, run only on its own
// core and the seat's. The scheduler starts a thread on the idlest of its cores, which with the
// engine thread busy starting it is the seat's unless another thread has it: the worker starts
// there rather than being moved there once running. At its end the engine thread has all its
// cores back, so that the response workers may run anywhere, the seat's core too, where the pair
// list the contact worker wrote is at hand.
class ContactWorkerSeating {
 public:
  explicit ContactWorkerSeating(ContactWorkerSeat& seat);
  ~ContactWorkerSeating();
  ContactWorkerSeating(const ContactWorkerSeating&) = delete;
  ContactWorkerSeating& operator=(const ContactWorkerSeating&) = delete;

 private:
  ContactWorkerSeat& seat;
};

// Gives the engine thread back all the cores it had before it was narrowed, if it still is: after
// every contact worker's start, and at the end of every frame (a start that failed may have left
// it narrowed), so that nothing of the placement outlives the frame.
void releaseEngineCores(ContactWorkerSeat& seat);

// Called by the contact worker as it starts: a one-core placement moves it onto its core, a
// seated worker notes where it landed. A refusal of the system leaves the worker where it is:
// the result is the same either way, only its speed differs.
void placeContactWorker(ContactWorkerSeat& seat);

// Called by the contact worker after its pass: whether it had its core to itself since it
// started.
void contactWorkerDone(ContactWorkerSeat& seat);

// Called by the engine thread once the contact worker is joined, with the core it ran on at the
// start of the sub-step: counts the sub-step into its stretch, and at the end of a stretch in
// which the core was found shared, moves the seat and leaves some sub-steps to the scheduler.
void contactSubStepDone(ContactWorkerSeat& seat, int engineCore);

// The core a one-core placement keeps the worker on, -1 when it is left to the scheduler.
int contactWorkerCore();

// For tests, so that the paths a machine takes only with many cores or under load run anywhere:
// place workers whatever the number of cores (two or more), and judge every seated worker to have
// found its core shared.
void placeWithAnyCoreCount(bool any);
void judgeEverySeatShared(bool shared);
