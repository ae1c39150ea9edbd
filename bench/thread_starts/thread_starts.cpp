// The thread starts of a sub-step alone: six threads that do nothing, started and joined the way a
// sub-step starts its workers (two at once, joined; then four, joined), many times over. Built for
// the desktop and for the browser by scripts/web-bench.sh, to tell how much of a frame's time in the
// browser is its thread starts and how much its code.
//   thread-starts [ROUNDS]      prints "thread starts: N microseconds per round of six"
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void round() {
  {
    std::thread motion([] {});
    std::thread contact([] {});
    contact.join();
    motion.join();
  }
  std::array<std::thread, 4> responses;
  for (std::thread& worker : responses) worker = std::thread([] {});
  for (std::thread& worker : responses) worker.join();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
  if (rounds <= 0) {
    std::fprintf(stderr, "thread-starts: ROUNDS must be a positive number\n");
    return 2;
  }
  for (int i = 0; i < rounds / 10 + 1; ++i) round();  // the pool's workers, warmed up
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) round();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  std::printf("thread starts: %.2f microseconds per round of six\n", spent.count() / rounds);
  return 0;
}
