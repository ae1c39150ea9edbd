// The engine's frame loop on a platform without a window: order of the callbacks, what each
// frame sees, and every way a run ends.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/frame_counter.hpp"
#include "engine/headless_platform.hpp"
#include "engine/pixel_game_engine.hpp"

namespace {

using namespace std::chrono_literals;

// One frame's input as the platform would sample it; keys other than X keep their default state.
olc::FrameSample frameWith(float elapsed, bool xDown = false, std::int32_t mouseX = 0, std::int32_t mouseY = 0) {
  olc::FrameSample sample;
  sample.elapsed = elapsed;
  sample.input.keysDown[static_cast<std::size_t>(olc::Key::X)] = xDown;
  sample.input.mouseX = mouseX;
  sample.input.mouseY = mouseY;
  return sample;
}

// Records what every callback saw, and draws the frame number into pixel (0, 0).
class RecordingEngine : public olc::PixelGameEngine {
 public:
  // What one OnUserUpdate call saw, kept so that the test can check it after the run.
  struct Update {
    float elapsed;
    olc::HWButton x;
    std::int32_t mouseX, mouseY;
    std::thread::id thread;
  };

  bool OnUserCreate() override {
    ++creates;
    createThread = std::this_thread::get_id();
    return createResult;
  }
  // The record is added first, so updates.size() is the 1-based number of this call and a throwing
  // call is counted too. The throw comes before drawing, while a stopping call still draws its
  // frame. The number is stored as red in 8 bits, so it would wrap at 256.
  bool OnUserUpdate(float elapsed) override {
    updates.push_back({elapsed, GetKey(olc::Key::X), GetMouseX(), GetMouseY(), std::this_thread::get_id()});
    if (throwAtUpdate && updates.size() == *throwAtUpdate) throw std::runtime_error("the frame failed");
    Clear(olc::Pixel(static_cast<std::uint8_t>(updates.size()), 0, 0));
    return !(stopAtUpdate && updates.size() == *stopAtUpdate);
  }

  // What OnUserCreate returns; false makes the engine end before the first frame.
  bool createResult = true;
  std::optional<std::size_t> stopAtUpdate;   // 1-based: OnUserUpdate returns false in this call
  std::optional<std::size_t> throwAtUpdate;  // 1-based
  int creates = 0;
  std::thread::id createThread;
  std::vector<Update> updates;
};

// The list of three samples ends the run by running out, and that counts as success. The mouse at
// (3, 2) lies inside the 8 x 4 image, so it arrives unclamped.
TEST(EngineLoop, CreatesOnceThenUpdatesAndPresentsEveryFrameOnItsOwnThread) {
  RecordingEngine engine;
  ASSERT_EQ(engine.Construct(8, 4, 1, 1, true, false, true), olc::OK);
  olc::HeadlessPlatform platform({frameWith(0.25f), frameWith(0.0f), frameWith(1.5f, false, 3, 2)});
  std::vector<std::uint8_t> marks;
  // Reads back the frame number that OnUserUpdate drew. A frame presented before its update, or
  // twice, would break the sequence 1, 2, 3.
  platform.afterFrame = [&marks](std::uint64_t, const olc::Sprite& target) {
    marks.push_back(target.GetPixel(0, 0).r);
  };

  EXPECT_EQ(engine.Start(platform), olc::OK);
  EXPECT_EQ(engine.creates, 1);
  ASSERT_EQ(engine.updates.size(), 3u);
  EXPECT_EQ(engine.updates[0].elapsed, 0.25f);  // handed over unchanged
  EXPECT_EQ(engine.updates[1].elapsed, 0.0f);
  EXPECT_EQ(engine.updates[2].elapsed, 1.5f);
  EXPECT_EQ(engine.updates[2].mouseX, 3);
  EXPECT_EQ(engine.updates[2].mouseY, 2);
  // Each frame is presented after its update, with what that update drew.
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 2, 3}));
  // Start was called on this thread, so the callbacks must have run on another one, and all of
  // them on the same.
  EXPECT_NE(engine.createThread, std::this_thread::get_id());
  for (const RecordingEngine::Update& update : engine.updates) EXPECT_EQ(update.thread, engine.createThread);
}

// X is up, down, down, up over the four frames, which covers the press, the hold and the release.
TEST(EngineLoop, EachFrameSeesTheInputSampledBeforeItsUpdate) {
  RecordingEngine engine;
  ASSERT_EQ(engine.Construct(100, 50, 1, 1), olc::OK);
  olc::HeadlessPlatform platform({frameWith(0.1f, false, -5, 10), frameWith(0.1f, true, 99, 49),
                                  frameWith(0.1f, true, 100, 50), frameWith(0.1f, false, 50, -1)});
  ASSERT_EQ(engine.Start(platform), olc::OK);
  ASSERT_EQ(engine.updates.size(), 4u);
  // The first flag is set only in the frame where X goes down, the second only where it comes up,
  // and the third while it is down.
  const olc::HWButton expectedX[] = {
      {false, false, false}, {true, false, true}, {false, false, true}, {false, true, false}};
  // The third sample, (100, 50), is one past the last pixel in both directions and becomes (99,
  // 49); -5 and -1 become 0.
  const std::int32_t expectedMouse[][2] = {{0, 10}, {99, 49}, {99, 49}, {50, 0}};  // clamped to the image
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(engine.updates[i].x, expectedX[i]) << "frame " << i;
    EXPECT_EQ(engine.updates[i].mouseX, expectedMouse[i][0]) << "frame " << i;
    EXPECT_EQ(engine.updates[i].mouseY, expectedMouse[i][1]) << "frame " << i;
  }
}

// The sampler never runs out, so only the false result can end this run. Two samples asked for two
// updates show that the engine does not fetch a third before it stops.
TEST(EngineLoop, AFalseUpdateEndsTheRunAfterThatFrameIsPresented) {
  RecordingEngine engine;
  engine.stopAtUpdate = 2;
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
  std::uint64_t framesAsked = 0;
  olc::HeadlessPlatform platform([&framesAsked](std::uint64_t) -> std::optional<olc::FrameSample> {
    ++framesAsked;
    return frameWith(0.01f);
  });
  EXPECT_EQ(engine.Start(platform), olc::OK);
  EXPECT_EQ(engine.updates.size(), 2u);
  EXPECT_EQ(platform.framesPresented(), 2u);
  EXPECT_EQ(framesAsked, 2u);
}

// Two frames are on offer, so an empty update list is due to OnUserCreate alone. Declining to run
// is not an error: Start still returns OK.
TEST(EngineLoop, AFalseCreateRunsNoFrame) {
  RecordingEngine engine;
  engine.createResult = false;
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
  olc::HeadlessPlatform platform({frameWith(0.01f), frameWith(0.01f)});
  EXPECT_EQ(engine.Start(platform), olc::OK);
  EXPECT_EQ(engine.creates, 1);
  EXPECT_TRUE(engine.updates.empty());
  EXPECT_EQ(platform.framesPresented(), 0u);
}

// The exception thrown on the engine's thread must come back to the caller of Start as FAIL with
// its text. The third update was begun and recorded, but its frame is never presented: 3 updates,
// 2 frames.
TEST(EngineLoop, AFailingFrameEndsTheRunWithItsMessage) {
  RecordingEngine engine;
  engine.throwAtUpdate = 3;
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
  olc::HeadlessPlatform platform([](std::uint64_t) -> std::optional<olc::FrameSample> { return frameWith(0.01f); });
  EXPECT_EQ(engine.Start(platform), olc::FAIL);
  EXPECT_EQ(engine.LastError(), "the frame failed");
  EXPECT_EQ(engine.updates.size(), 3u);
  EXPECT_EQ(platform.framesPresented(), 2u);
}

// A window whose close button is pressed while a given frame is being presented: the entry
// thread clears the running flag, and the engine must finish that frame and start no other.
class ClosingPlatform : public olc::Platform {
 public:
  // The frame number counts from 0, so 3 means the fourth frame.
  explicit ClosingPlatform(std::uint64_t closeDuringFrame) : closeAt(closeDuringFrame) {}

  // The settings are kept even when a failure is returned, so a test can inspect them without a
  // run. An empty optional means the window opened.
  std::optional<std::string> open(const olc::EngineSettings& settings) override {
    ++opens;
    opened = settings;
    return failure;
  }
  // Runs on the entry thread while the engine thread calls present and endRun. It waits for the
  // chosen frame, clears the flag, and then stays until endRun, as a real window's loop outlives
  // the close request.
  void runMessageLoop(std::atomic<bool>& running) override {
    std::unique_lock lock(mutex);
    // `presenting` is empty before the first frame and so differs even from a closeAt of 0.
    // `ended` is checked as well because a run that stops before the chosen frame would otherwise
    // leave this thread waiting for ever.
    changed.wait(lock, [this] { return presenting == closeAt || ended; });
    // Both flags are set with the mutex held, so present cannot return before the engine can see
    // `running` cleared.
    running = false;  // the close request
    closed = true;
    changed.notify_all();
    changed.wait(lock, [this] { return ended; });
  }
  void close() override { ++closes; }
  void beginRun() override {}
  // Always offers another frame: an engine that ignored the cleared flag would never stop.
  std::optional<olc::FrameSample> nextFrame() override { return frameWith(0.01f); }
  // Holds the chosen frame until the close request has been made, which makes the test independent
  // of thread timing. The count goes up only afterwards, so during the call `presented` is the
  // index of the current frame.
  void present(const olc::Sprite&) override {
    std::unique_lock lock(mutex);
    presenting = presented;
    changed.notify_all();
    if (presented == closeAt) changed.wait(lock, [this] { return closed; });
    ++presented;
  }
  void setTitle(const std::string&) override {}
  // Wakes the message loop from either of its waits.
  void endRun(const std::string&) override {
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
  }

  // Set by a test before Start to make open fail with this reason.
  std::optional<std::string> failure;
  olc::EngineSettings opened;
  int opens = 0;
  int closes = 0;
  std::uint64_t presented = 0;

 private:
  std::uint64_t closeAt;
  // Index of the frame last handed to present; guarded by the mutex, like `closed` and `ended`.
  std::optional<std::uint64_t> presenting;
  bool closed = false;
  bool ended = false;
  std::mutex mutex;
  std::condition_variable changed;
};

// The request comes during frame 3, after its update, so 4 updates and 4 presented frames mean
// that it was finished and no fifth began.
TEST(EngineLoop, ACloseRequestEndsTheRunAfterTheCurrentFrame) {
  RecordingEngine engine;
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
  ClosingPlatform platform(3);
  EXPECT_EQ(engine.Start(platform), olc::OK);
  EXPECT_EQ(engine.updates.size(), 4u);  // frames 0..3, the last one finished
  EXPECT_EQ(platform.presented, 4u);
  EXPECT_EQ(platform.closes, 1);
}

// The reason from open must reach LastError word for word, and neither OnUserCreate nor a frame
// may run.
TEST(EngineLoop, NoWindowMeansNoCallbacksAndTheReason) {
  RecordingEngine engine;
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
  ClosingPlatform platform(0);
  platform.failure = "cannot open the window: no display";
  EXPECT_EQ(engine.Start(platform), olc::FAIL);
  EXPECT_EQ(engine.LastError(), "cannot open the window: no display");
  EXPECT_EQ(engine.creates, 0);
  EXPECT_TRUE(engine.updates.empty());
  EXPECT_EQ(platform.presented, 0u);
}

// TakeKeys is called before and after Construct; the two sets must add up, neither replacing the
// other. The failing open ends Start early, as the recorded settings are all this test needs.
TEST(EngineLoop, ThePlatformIsToldTheKeysTheApplicationTakes) {
  RecordingEngine engine;
  engine.TakeKeys({olc::Key::X, olc::Key::SPACE});
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);  // keeps them
  engine.TakeKeys({olc::Key::ESCAPE});
  ClosingPlatform platform(0);
  platform.failure = "no window here";
  EXPECT_EQ(engine.Start(platform), olc::FAIL);
  // Goes through every key, so one reported as taken without being asked for fails too.
  for (std::size_t key = 0; key < olc::keyCount; ++key) {
    const auto k = static_cast<olc::Key>(key);
    EXPECT_EQ(platform.opened.keysTaken[key], k == olc::Key::X || k == olc::Key::SPACE || k == olc::Key::ESCAPE) << key;
  }
}

TEST(EngineLoop, ThePlatformIsToldTheLongestFrameTimeTheApplicationChose) {
  struct Case {
    const char* what;
    std::optional<float> chosen;
    float told;
  };
  const Case cases[] = {{"nothing chosen: the measured time unbounded", std::nullopt, olc::unboundedFrameSeconds},
                        {"a tenth of a second", 0.1f, 0.1f},
                        {"a thirtieth", 1.0f / 30.0f, 1.0f / 30.0f}};
  for (const Case& c : cases) {
    RecordingEngine engine;
    if (c.chosen) engine.SetMaxFrameTime(*c.chosen);
    ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);  // keeps it
    ClosingPlatform platform(0);
    platform.failure = "no window here";
    EXPECT_EQ(engine.Start(platform), olc::FAIL);
    EXPECT_EQ(platform.opened.maxFrameSeconds, c.told) << c.what;
  }
}

TEST(EngineLoop, AHeadlessRunIsHandedItsFrameTimesUnbounded) {
  // The bound is for measured time; a scripted run's times are what the script says.
  RecordingEngine engine;
  engine.SetMaxFrameTime(0.1f);
  ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
  olc::HeadlessPlatform platform({frameWith(0.5f), frameWith(2.0f)});
  ASSERT_EQ(engine.Start(platform), olc::OK);
  ASSERT_EQ(engine.updates.size(), 2u);
  EXPECT_EQ(engine.updates[0].elapsed, 0.5f);
  EXPECT_EQ(engine.updates[1].elapsed, 2.0f);
}

TEST(EngineLoop, AHeadlessPlatformRunsTheFramesWhereItsMakerChose) {
  for (const olc::FrameDriver driver : {olc::FrameDriver::engineThread, olc::FrameDriver::platform}) {
    const bool onEngineThread = driver == olc::FrameDriver::engineThread;
    SCOPED_TRACE(onEngineThread ? "engine thread" : "the caller's thread");
    RecordingEngine engine;
    ASSERT_EQ(engine.Construct(4, 4, 1, 1), olc::OK);
    olc::HeadlessPlatform platform({frameWith(0.01f), frameWith(0.01f), frameWith(0.01f)}, driver);
    std::vector<std::thread::id> presentedOn;
    platform.afterFrame = [&presentedOn](std::uint64_t, const olc::Sprite&) {
      presentedOn.push_back(std::this_thread::get_id());
    };
    EXPECT_EQ(platform.frameDriver(), driver);
    EXPECT_EQ(engine.Start(platform), olc::OK);
    ASSERT_EQ(engine.updates.size(), 3u);
    EXPECT_EQ(engine.createThread == std::this_thread::get_id(), !onEngineThread);
    for (const RecordingEngine::Update& update : engine.updates) EXPECT_EQ(update.thread, engine.createThread);
    EXPECT_EQ(presentedOn, std::vector<std::thread::id>(3, engine.createThread));
  }
}

// Screens that are not positive, and pixel sizes and scalings this engine does not do, are
// refused rather than stored and ignored.
TEST(EngineConstruct, RefusesWhatItCannotShow) {
  struct Dimensions {
    std::int32_t screenW, screenH, pixelW, pixelH;
    bool wholeMultiple;
    olc::rcode expected;
  };
  // The refused rows vary the accepted 1160 x 660 case: a zero or negative value, a pixel size
  // other than 1 x 1, or no whole multiple. 1 x 1 is the smallest screen accepted.
  const Dimensions cases[] = {
      {1160, 660, 1, 1, true, olc::OK},   {1, 1, 1, 1, true, olc::OK},         {0, 660, 1, 1, true, olc::FAIL},
      {1160, 0, 1, 1, true, olc::FAIL},   {1160, 660, 0, 1, true, olc::FAIL},  {1160, 660, 1, 0, true, olc::FAIL},
      {-1, 660, 1, 1, true, olc::FAIL},   {1160, 660, 1, -2, true, olc::FAIL}, {1160, 660, 2, 1, true, olc::FAIL},
      {1160, 660, 1, 2, true, olc::FAIL}, {1160, 660, 4, 4, true, olc::FAIL},  {1160, 660, 1, 1, false, olc::FAIL},
  };
  for (const Dimensions& d : cases) {
    // A new engine for each row, so no size carries over from the one before.
    RecordingEngine engine;
    EXPECT_EQ(engine.Construct(d.screenW, d.screenH, d.pixelW, d.pixelH, true, false, d.wholeMultiple), d.expected)
        << d.screenW << "x" << d.screenH << " pixel " << d.pixelW << "x" << d.pixelH << " whole multiple "
        << d.wholeMultiple;
    if (d.expected == olc::OK) {
      EXPECT_EQ(engine.ScreenWidth(), d.screenW);
      EXPECT_EQ(engine.ScreenHeight(), d.screenH);
    }
  }
}

// Start must refuse before it touches the platform, hence no call to open at all.
TEST(EngineConstruct, StartWithoutASuccessfulConstructOpensNothing) {
  RecordingEngine engine;
  ASSERT_EQ(engine.Construct(0, 0, 1, 1), olc::FAIL);
  ClosingPlatform platform(0);
  EXPECT_EQ(engine.Start(platform), olc::FAIL);
  EXPECT_EQ(platform.opens, 0);
  EXPECT_EQ(engine.creates, 0);
}

// The times are passed in, so the test needs no waiting and does not depend on the machine's
// speed.
TEST(FrameCounter, ReportsTheFramesOfEachSecondOnce) {
  using Clock = olc::FrameCounter::Clock;
  const Clock::time_point t0{};
  olc::FrameCounter counter;
  counter.start(t0);
  std::vector<int> reports;
  // 60 frames in the first second, the 61st frame ends just past it; then 10 slow frames.
  for (int i = 1; i <= 61; ++i) {
    if (auto frames = counter.countFrame(t0 + i * 16400us)) reports.push_back(*frames);
  }
  // Frame 60 ends at 984 ms and frame 61 at 1000.4 ms, so the first report comes with the 61st and
  // includes it.
  EXPECT_EQ(reports, std::vector<int>{61});
  const Clock::time_point afterFirst = t0 + 61 * 16400us;
  for (int i = 1; i <= 10; ++i) {
    if (auto frames = counter.countFrame(afterFirst + i * 100ms)) reports.push_back(*frames);
  }
  EXPECT_EQ(reports, (std::vector<int>{61, 10}));
}

// The first frame spans three and a half seconds but gives a single report of 1; the surplus does
// not cause another at 3600 ms. The 2 at 4500 ms are the frames counted since that report.
TEST(FrameCounter, AFrameLongerThanASecondIsReportedOnce) {
  using Clock = olc::FrameCounter::Clock;
  const Clock::time_point t0{};
  olc::FrameCounter counter;
  counter.start(t0);
  EXPECT_EQ(counter.countFrame(t0 + 3500ms), 1);
  EXPECT_EQ(counter.countFrame(t0 + 3600ms), std::nullopt);
  EXPECT_EQ(counter.countFrame(t0 + 4500ms), 2);
}

// The window tests find a counting program by the prefix "Zuvoz! - FPS: ", so this format must
// stay in step with them.
TEST(FrameCounter, TitleIsTheNameThenTheCount) {
  EXPECT_EQ(olc::fpsTitle("Zuvoz!", 57), "Zuvoz! - FPS: 57");
  EXPECT_EQ(olc::fpsTitle("Zuvoz!", 0), "Zuvoz! - FPS: 0");
}

}  // namespace
