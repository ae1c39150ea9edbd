// balls-sim under Node.js (the browser build): Node's signal handlers run only on its main thread
// and only between its own tasks, so the run is started on a worker thread by a launcher that
// stays on the main thread (web/balls_sim_node.js.in). The launcher hears the signals and sets a
// word in memory it shares with the run; the run reads it where the native tool reads its signal
// flag. The temporaries are written into that memory too, so that the launcher can remove what a
// run it had to end at once (one held in a wait the word cannot end) or one that failed left.
//
// Run without the launcher (the program's script started directly) nothing asks it to stop.
#include <emscripten.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "tools/balls_sim/interruption.hpp"

namespace {

// The launcher's shared memory, as it laid it out: {shared, slots, slotBytes} in workerData.
EM_JS(int, launcherAskedToStop, (), {
  var link = require('worker_threads').workerData;
  if (!link || !link.ballsSim) return 0;
  return Atomics.load(new Int32Array(link.ballsSim.shared, 0, 1), 0);
});

// Slot `slot` holds `length` bytes of the name at `name`; a length of 0 empties it.
EM_JS(void, shareTemporary, (int slot, const char* name, int length), {
  var link = require('worker_threads').workerData;
  if (!link || !link.ballsSim) return;
  var layout = link.ballsSim;
  if (slot >= layout.slots) return;
  var lengths = new Int32Array(layout.shared, 4, layout.slots);
  Atomics.store(lengths, slot, 0);
  if (!length || length > layout.slotBytes) return;
  new Uint8Array(layout.shared, 4 + 4 * layout.slots + slot * layout.slotBytes, length)
      .set(HEAPU8.subarray(name, name + length));
  Atomics.store(lengths, slot, length);
});

std::array<std::atomic<const char*>, temporaryCapacity> temporaries{};

}  // namespace

void catchInterrupts() {
  // The launcher's: it installed the handlers before the run started.
}

bool interruptRequested() { return launcherAskedToStop() != 0; }

// Node's file calls block in the worker's thread whatever the descriptor's flags say here, and no
// signal reaches that thread: a write a reader holds up is the launcher's to end.
int waitUntilWritable(int) { return ENOSYS; }

void registerTemporary(const char* name) {
  for (std::size_t slot = 0; slot < temporaries.size(); ++slot) {
    const char* expected = nullptr;
    if (temporaries[slot].compare_exchange_strong(expected, name)) {
      shareTemporary(static_cast<int>(slot), name, static_cast<int>(std::strlen(name)));
      return;
    }
  }
}

void unregisterTemporary(const char* name) {
  for (std::size_t slot = 0; slot < temporaries.size(); ++slot) {
    const char* expected = name;
    if (temporaries[slot].compare_exchange_strong(expected, nullptr)) {
      shareTemporary(static_cast<int>(slot), nullptr, 0);
      return;
    }
  }
}
