#pragma once

#include <functional>

// What a response worker does while the pairs it has set aside wait on another range.
enum class ResponseWait {
  yieldAtOnce,  // gives its core away after every sweep that frees nothing
  spinFirst,    // keeps sweeping for a while first, then gives its core away
  byCoreCount,  // spinFirst where the workers may count on a core each, else yieldAtOnce
};

// Called just before each worker thread of a sub-step is started. It may refuse the start by
// throwing std::system_error, as the thread library does when the system has no thread to give;
// the sub-step then ends as it would on such a failure. An empty policy starts every worker.
using WorkerStartPolicy = std::function<void()>;

// How a world's workers run, chosen when the world is made: none of it changes a result, only
// how the threads wait and start. Two worlds in one process may differ in every one.
struct WorldSettings {
  ResponseWait responseWait = ResponseWait::byCoreCount;
  // The cores the workers may count on; 0 (or less): the cores the thread that makes the world
  // may run on.
  int cores = 0;
  WorkerStartPolicy workerStart;
};
