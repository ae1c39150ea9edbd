// The registry of temporaries that a stop or a fault removes, the same on POSIX and Windows; under
// Node.js the registry lives in memory the launcher shares (system/interruption_node.cpp).
#include "tools/balls_sim/system/registered_temporaries.hpp"

std::array<std::atomic<const char*>, temporaryCapacity> registeredTemporaries{};

void registerTemporary(const char* name) {
  for (std::atomic<const char*>& slot : registeredTemporaries) {
    const char* expected = nullptr;
    if (slot.compare_exchange_strong(expected, name)) return;
  }
}

void unregisterTemporary(const char* name) {
  for (std::atomic<const char*>& slot : registeredTemporaries) {
    const char* expected = name;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}
