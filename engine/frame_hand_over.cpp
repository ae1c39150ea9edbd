/*
 * A mutex guards one slot per kind of message between two threads: input goes to the engine
 * thread, while frame, title and end flag come back. Each giving call stores under the lock and
 * wakes the entry thread after releasing it. Taking a frame empties its slot, which lets a waiting
 * giveFrame go on.
 */
#include "engine/frame_hand_over.hpp"

#include <utility>

namespace olc {

FrameHandOver::FrameHandOver(std::function<void()> wakeEntryThread) : wake(std::move(wakeEntryThread)) {}

void FrameHandOver::start(const RawInput& input) {
  std::lock_guard lock(mutex);
  rawInput = input;
  handedFrame.clear();
  framePending = false;
  pendingTitle.reset();
  ended = false;
}

void FrameHandOver::recordInput(const std::function<void(RawInput&)>& change) {
  std::lock_guard lock(mutex);
  change(rawInput);
}

FrameHandOver::Handed FrameHandOver::take(std::vector<Pixel>& shownFrame) {
  Handed handed;
  {
    std::lock_guard lock(mutex);
    if (framePending) {
      shownFrame.swap(handedFrame);
      framePending = false;
      handed.frame = true;
    }
    // Swapping with the empty title of a new Handed hands a title on at most once.
    handed.title.swap(pendingTitle);
    handed.ended = ended;
  }
  if (handed.frame) frameTaken.notify_all();
  return handed;
}

RawInput FrameHandOver::takeInput() {
  std::lock_guard lock(mutex);
  return rawInput.takeForFrame();
}

void FrameHandOver::giveFrame(const Sprite& drawTarget) {
  {
    std::unique_lock lock(mutex);
    frameTaken.wait(lock, [this] { return !framePending; });
    handedFrame.assign(drawTarget.pixels.begin(), drawTarget.pixels.end());
    framePending = true;
  }
  wake();
}

void FrameHandOver::giveTitle(const std::string& title) {
  {
    std::lock_guard lock(mutex);
    // A title not yet taken is replaced, so the entry thread gets just the latest.
    pendingTitle = title;
  }
  wake();
}

void FrameHandOver::end() {
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  wake();
}

}  // namespace olc
