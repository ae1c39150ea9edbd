#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.hpp"
#include "engine/pixel.hpp"
#include "engine/sprite.hpp"

namespace olc {

// What passes between the engine thread, which runs the frames, and the entry thread, which owns
// a platform's window: the input the window's events record, each finished frame, the titles,
// and the end of the run. A platform whose window lives on the entry thread keeps one and hands
// its engine-thread calls to it; `wakeEntryThread` must make the entry thread's event wait
// return soon, from any thread (a lost wake-up may only delay, never stall: the entry thread
// should also look now and then on its own).
class FrameHandOver {
 public:
  explicit FrameHandOver(std::function<void()> wakeEntryThread);

  // Entry thread, before the frames start: the input the first frame starts from.
  void start(const RawInput& input);
  // Entry thread: changes the recorded input under the lock.
  void recordInput(const std::function<void(RawInput&)>& change);
  struct Handed {
    bool frame = false;  // a new frame is in the buffer passed to take
    std::optional<std::string> title;
    bool ended = false;  // the engine thread has handed over its last frame
  };
  // Entry thread: what the engine thread left since the last call. A new frame trades places
  // with `shownFrame`: the engine thread writes its next frame into the buffer that was shown.
  Handed take(std::vector<Pixel>& shownFrame);

  // Engine thread: the input for the frame about to run (key changes are handed on once).
  RawInput takeInput();
  // Engine thread: waits until the entry thread has taken the previous frame, so that every
  // frame reaches the screen and the engine never runs more than one frame ahead of it. The
  // entry thread takes frames until the end, which only the engine thread announces, so the
  // wait always ends.
  void giveFrame(const Sprite& drawTarget);
  void giveTitle(const std::string& title);
  // Engine thread, once after the last frame: the entry thread's loop may then return.
  void end();

 private:
  std::function<void()> wake;
  std::mutex mutex;
  std::condition_variable frameTaken;
  RawInput rawInput;
  std::vector<Pixel> handedFrame;
  bool framePending = false;
  std::optional<std::string> pendingTitle;
  bool ended = false;
};

}  // namespace olc
