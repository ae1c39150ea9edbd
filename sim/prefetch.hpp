#pragma once

// Asks for the cache line at `address` with the right to write it. A worker that reads and then
// writes balls last written by a worker on another core otherwise pays two trips for each line:
// one to read it, one to take it over. Never faults.
#if defined(__x86_64__)
// PREFETCHW: a no-op on the x86-64 processors that lack it, so it needs no target option.
inline void prefetchForWriting(const void* address) {
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
}
#else
inline void prefetchForWriting(const void* address) { __builtin_prefetch(address, 1, 3); }
#endif
