#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "sim/keyboard_step.hpp"
#include "tests/reliability/world_invariants.hpp"

// The checks that the random-input and stress runs make after every frame must see each kind of
// broken world, and must pass a sound one.

namespace {

using reliability::CreatedBalls;
using reliability::FrameExpectation;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Velocity and acceleration keep the defaults of Ball. The radius, mass and gravity set here are
// free choices, because findViolation compares them with the record in created and not with
// constants.
Ball smallBall(std::int32_t id, float x, float y) {
  Ball ball;
  ball.x = x;
  ball.y = y;
  ball.radius = 5.0f;
  ball.mass = 80.0f;
  ball.gravity = 100.0f;
  ball.id = id;
  return ball;
}

// Unlike the small balls, this one is not in created.startingField, so it must carry exactly the
// heavy ball constants that findViolation expects past the end of the field.
Ball heavyBall(std::int32_t id) {
  Ball ball = smallBall(id, configurationB.spawnX(), configurationB.spawnY());
  ball.radius = heavyBallRadius;
  ball.mass = heavyBallMass;
  ball.gravity = heavyBallGravity;
  return ball;
}

// One way to spoil the sound world. breakIt gets both the application and the expectation, since a
// mismatch can be made from either side: a missed spawn, for instance, is a raised ballCount with
// the world untouched.
struct BrokenWorld {
  const char* name;
  std::function<void(BallPhysics&, FrameExpectation&)> breakIt;
  const char* expectedWords;  // part of the description of what broke
};

// SetUp must not call GetParam, because the TEST_F tests share this fixture and have no parameter.
class InvariantCheck : public testing::TestWithParam<BrokenWorld> {
 protected:
  // Two small balls and one dropped by X, in the middle of the screen of configuration B.
  void SetUp() override {
    created.startingField = {smallBall(0, 100.0f, 100.0f), smallBall(1, 200.0f, 100.0f)};
    // The world gets its own copy of the balls, so a row that changes a ball leaves the record in
    // created intact and the difference can be seen.
    app.world.ballList = created.startingField;
    app.world.ballList.push_back(heavyBall(2));
    app.world.timeScale = 0.12f;
    expectation.ballCount = 3;
    expectation.nextElapsed = 1.0f / 60.0f;
  }

  BallPhysics app{configurationB};
  CreatedBalls created;
  FrameExpectation expectation;
};

TEST_F(InvariantCheck, ASoundWorldPasses) {
  EXPECT_EQ(reliability::findViolation(app, created, expectation), std::nullopt);
  app.world.selectedBall = 2;
  app.world.timeScale = 0.024f;
  expectation.slowMotionHeld = true;
  EXPECT_EQ(reliability::findViolation(app, created, expectation), std::nullopt);
}

TEST_F(InvariantCheck, ABallWiderThanTheScreenEndsAgainstTheRightWall) {
  Ball wide = smallBall(0, 10.0f, 300.0f);
  // The motion step has to end at x = 1160 - 700 = 460. The ball is also taller than the screen,
  // so y has to end at 660 - 700 = -40.
  wide.radius = 700.0f;  // wider than the 1160 pixels of the screen
  created.startingField = {wide};
  app.world.ballList = {wide};
  expectation.ballCount = 1;
  EXPECT_EQ(reliability::findViolation(app, created, expectation), std::nullopt);
}

TEST_P(InvariantCheck, ABrokenWorldIsSeen) {
  GetParam().breakIt(app, expectation);
  const std::optional<std::string> violation = reliability::findViolation(app, created, expectation);
  // Stops the test here when nothing was found, since the next line dereferences the result.
  ASSERT_TRUE(violation.has_value());
  EXPECT_NE(violation->find(GetParam().expectedWords), std::string::npos) << *violation;
}

const BrokenWorld brokenWorlds[] = {
    {"NonNumberVelocity", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[1].vx = nan; }, "not a finite"},
    {"InfinitePosition", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[0].y = -infinity; }, "not a finite"},
    {"NonNumberAcceleration", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[2].ax = nan; }, "not a finite"},
    {"LostBall", [](BallPhysics& a, FrameExpectation&) { a.world.ballList.pop_back(); },
     "there are 2 balls, expected 3"},
    {"MissedSpawn", [](BallPhysics&, FrameExpectation& e) { e.ballCount = 4; }, "expected 4"},
    {"IdNotIndex", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[1].id = 0; }, "has id 0"},
    {"SelectionPastTheEnd", [](BallPhysics& a, FrameExpectation&) { a.world.selectedBall = 3; }, "selectedBall is 3"},
    {"NegativeSelection", [](BallPhysics& a, FrameExpectation&) { a.world.selectedBall = -1; }, "selectedBall is -1"},
    {"FirstFrameScaleLeftOver", [](BallPhysics& a, FrameExpectation&) { a.world.timeScale = 1.0f; }, "timeScale is 1"},
    {"SlowScaleWithoutSpace", [](BallPhysics& a, FrameExpectation&) { a.world.timeScale = 0.024f; }, "timeScale"},
    {"NormalScaleWithSpace", [](BallPhysics&, FrameExpectation& e) { e.slowMotionHeld = true; }, "expected 0.024"},
    {"RadiusChanged", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[0].radius = 6.0f; },
     "changed after creation"},
    {"HeavyMassChanged", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[2].mass = 1.0f; },
     "changed after creation"},
    {"GravityChanged", [](BallPhysics& a, FrameExpectation&) { a.world.ballList[1].gravity = 0.0f; },
     "changed after creation"},
    // A step so long that gravity's increment overflows: the motion step itself leaves an infinity.
    {"MotionOverflows", [](BallPhysics&, FrameExpectation& e) { e.nextElapsed = 1.0e38f; }, "non-finite"},
};

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Table, InvariantCheck, testing::ValuesIn(brokenWorlds),
                         [](const testing::TestParamInfo<BrokenWorld>& test) { return std::string(test.param.name); });

}  // namespace
