// The hand-over between the engine thread and a window on the entry thread: every frame reaches
// the entry thread once and in order, the input recorded there reaches the next frame, and the
// end is seen only after the last frame.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/frame_hand_over.hpp"

namespace {

TEST(FrameHandOver, EveryFrameIsTakenOnceInOrderThenTheEnd) {
  constexpr int frameCount = 200;
  std::atomic<int> wakes{0};
  olc::FrameHandOver handOver([&wakes] { ++wakes; });
  handOver.start(olc::RawInput{});
  std::thread engine([&handOver] {
    olc::Sprite target(2, 1);
    for (int frame = 1; frame <= frameCount; ++frame) {
      target.SetPixel(0, 0, olc::Pixel(static_cast<std::uint8_t>(frame % 256), 0, 0));
      target.SetPixel(1, 0, olc::Pixel(static_cast<std::uint8_t>(frame / 256), 0, 0));
      handOver.giveFrame(target);
      if (frame % 50 == 0) handOver.giveTitle("frame " + std::to_string(frame));
    }
    handOver.end();
  });
  std::vector<int> seen;
  std::vector<std::string> titles;
  std::vector<olc::Pixel> shown;
  for (;;) {
    const olc::FrameHandOver::Handed handed = handOver.take(shown);
    if (handed.frame) {
      ASSERT_EQ(shown.size(), 2u);
      seen.push_back(shown[0].r + 256 * shown[1].r);
    }
    if (handed.title) titles.push_back(*handed.title);
    if (handed.ended) break;
    std::this_thread::yield();
  }
  engine.join();
  std::vector<int> expected(frameCount);
  for (int i = 0; i < frameCount; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(seen, expected);
  // A title not taken before the next one came is replaced by it; the last one always arrives.
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "frame 200");
  EXPECT_GE(wakes.load(), frameCount + 1);
}

TEST(FrameHandOver, InputRecordedBetweenFramesReachesTheNextFrameOnce) {
  olc::FrameHandOver handOver([] {});
  olc::RawInput start;
  start.mouseX = 5;
  start.mouseY = 6;
  handOver.start(start);
  const auto x = static_cast<std::size_t>(olc::Key::X);

  handOver.recordInput([](olc::RawInput& raw) {
    raw.recordKey(olc::Key::X, true);
    raw.recordKey(olc::Key::X, false);
  });
  const olc::RawInput first = handOver.takeInput();
  EXPECT_EQ(first.mouseX, 5);
  EXPECT_EQ(first.mouseY, 6);
  EXPECT_TRUE(first.keysWentDown[x]);  // the tap between two frames
  EXPECT_TRUE(first.keysWentUp[x]);
  EXPECT_FALSE(first.keysDown[x]);

  const olc::RawInput second = handOver.takeInput();
  EXPECT_FALSE(second.keysWentDown[x]);  // handed on once
  EXPECT_FALSE(second.keysWentUp[x]);
  EXPECT_EQ(second.mouseX, 5);
}

}  // namespace
