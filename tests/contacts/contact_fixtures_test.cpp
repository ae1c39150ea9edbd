// The broad phases against the plain double loop on fixtures built to break them, and whole runs
// of the program with either contact method.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scene/starting_field.hpp"
#include "sim/contact_pass.hpp"
#include "sim/integration_pass.hpp"
#include "sim/keyboard_step.hpp"
#include "sim/response_pass.hpp"
#include "sim/world_workspace.hpp"
#include "tests/contacts/contact_compare.hpp"
#include "tests/contacts/contact_script.hpp"
#include "tests/support/world_run.hpp"

using namespace contact_compare;
using namespace contact_script;

namespace {

// --- Fixtures built to break a broad phase ---------------------------------------------------

constexpr float fixtureWidth = 1160.0f;
constexpr float fixtureHeight = 660.0f;

Ball makeBall(float x, float y, float radius, std::int32_t id) {
  Ball ball;
  ball.x = x;
  ball.y = y;
  ball.radius = radius;
  ball.mass = radius * 40.0f;
  ball.gravity = 7000.0f;
  ball.id = id;
  return ball;
}

// A deterministic scatter of small balls over a rectangle, dense enough to overlap.
void addCloud(std::vector<Ball>& balls, float left, float top, float width, float height, std::int32_t count,
              float minRadius, float maxRadius) {
  std::uint32_t state = 12345u + static_cast<std::uint32_t>(balls.size());
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (std::int32_t i = 0; i < count; ++i) {
    const float x = left + width * next();
    const float y = top + height * next();
    const float radius = minRadius + (maxRadius - minRadius) * next();
    balls.push_back(makeBall(x, y, radius, static_cast<std::int32_t>(balls.size())));
  }
}

struct Fixture {
  const char* name;
  std::vector<Ball> (*build)();
  float width = fixtureWidth;
  float height = fixtureHeight;
};

std::ostream& operator<<(std::ostream& out, const Fixture& fixture) { return out << fixture.name; }

std::vector<Ball> nearlyCoincidentCentres() {
  std::vector<Ball> balls;
  addCloud(balls, 400.0f, 300.0f, 60.0f, 60.0f, 150, 3.0f, 6.0f);
  // Centres a hair apart: the separation throws the second ball far, often beyond an edge.
  for (std::int32_t i = 0; i < 40; ++i) {
    const float offset = std::ldexp(1.0f, -20 + i % 12);
    balls.push_back(
        makeBall(430.0f, 330.0f + static_cast<float>(i) * offset, 4.0f, static_cast<std::int32_t>(balls.size())));
  }
  // Exactly coincident centres.
  for (std::int32_t i = 0; i < 6; ++i)
    balls.push_back(makeBall(420.0f, 320.0f, 5.0f, static_cast<std::int32_t>(balls.size())));
  return balls;
}

std::vector<Ball> heavyBallsOnOnePoint() {
  std::vector<Ball> balls;
  addCloud(balls, 0.0f, 200.0f, fixtureWidth, 460.0f, 1500, 2.0f, 6.0f);
  for (std::int32_t i = 0; i < 12; ++i) {
    balls.push_back(
        makeBall(fixtureWidth / 2.0f, fixtureHeight / 2.0f, 42.0f, static_cast<std::int32_t>(balls.size())));
  }
  return balls;
}

std::vector<Ball> heavyBallsAmongSmallOnes() {
  std::vector<Ball> balls;
  addCloud(balls, 0.0f, 300.0f, fixtureWidth, 360.0f, 800, 2.0f, 6.0f);
  // Heavy balls spread through the list, not only at its end.
  for (std::int32_t i = 0; i < 12; ++i) {
    auto at = balls.begin() + 60 * i;
    at = balls.insert(at,
                      makeBall(90.0f * static_cast<float>(i) + 40.0f, 560.0f - 7.0f * static_cast<float>(i), 42.0f, 0));
  }
  for (std::size_t i = 0; i < balls.size(); ++i) balls[i].id = static_cast<std::int32_t>(i);
  return balls;
}

std::vector<Ball> ballsFarBeyondTheEdges() {
  std::vector<Ball> balls;
  addCloud(balls, 0.0f, 400.0f, fixtureWidth, 260.0f, 400, 3.0f, 6.0f);
  // Clusters well outside the screen, which must still meet each other and nothing else.
  addCloud(balls, -300.0f, 100.0f, 40.0f, 40.0f, 60, 3.0f, 6.0f);
  addCloud(balls, fixtureWidth + 5000.0f, -8000.0f, 40.0f, 40.0f, 60, 3.0f, 6.0f);
  addCloud(balls, 200.0f, fixtureHeight + 1.0e6f, 30.0f, 30.0f, 40, 3.0f, 6.0f);
  // Balls astride the edges.
  for (std::int32_t i = 0; i < 30; ++i) {
    const float t = static_cast<float>(i) * 21.0f;
    const auto id = static_cast<std::int32_t>(balls.size());
    balls.push_back(makeBall(-2.0f, t, 5.0f, id));
    balls.push_back(makeBall(fixtureWidth + 1.0f, t + 3.0f, 5.0f, id + 1));
    balls.push_back(makeBall(t + 1.0f, fixtureHeight + 2.0f, 5.0f, id + 2));
  }
  return balls;
}

std::vector<Ball> hugeCoordinates() {
  std::vector<Ball> balls;
  addCloud(balls, 500.0f, 300.0f, 40.0f, 40.0f, 60, 3.0f, 6.0f);
  // Far from the origin the floats are coarse: pairs at one coordinate, or one step apart.
  const float far = 1.0e30f;
  for (std::int32_t i = 0; i < 8; ++i) {
    const auto id = static_cast<std::int32_t>(balls.size());
    balls.push_back(makeBall(far, far, 4.0f, id));
    balls.push_back(makeBall(std::nextafter(far, 0.0f), -far, 4.0f, id + 1));
    balls.push_back(makeBall(-far, 300.0f, 4.0f, id + 2));
    balls.push_back(makeBall(1.0e7f + static_cast<float>(i), 1.0e7f, 4.0f, id + 3));
  }
  return balls;
}

std::vector<Ball> tinyBallsOnALargeArea() {
  std::vector<Ball> balls;
  addCloud(balls, 0.0f, 0.0f, 6.0f, 6.0f, 400, 0.01f, 0.3f);
  return balls;
}

std::vector<Ball> onlyHeavyBalls() {
  std::vector<Ball> balls;
  addCloud(balls, 100.0f, 100.0f, 700.0f, 400.0f, 200, 42.0f, 42.0f);
  return balls;
}

// The skip is on id, not on the record: two balls sharing an id are never tested together.
std::vector<Ball> sharedIds() {
  std::vector<Ball> balls;
  addCloud(balls, 300.0f, 300.0f, 50.0f, 50.0f, 120, 3.0f, 6.0f);
  for (std::size_t i = 0; i < balls.size(); ++i) balls[i].id = static_cast<std::int32_t>(i / 3);
  return balls;
}

// The same balls on a screen too small for them and on one far too large.
std::vector<Ball> packedField() {
  std::vector<Ball> balls;
  addCloud(balls, 0.0f, 0.0f, 300.0f, 200.0f, 900, 2.0f, 6.0f);
  return balls;
}

// The whole program, workers and all, with either method, from a crowded start: a dense cloud
// over the lower half of the screen that bursts apart at once, heavy balls dropped into it, mouse
// flicks. The same world after every frame.
World crowdedWorld(const BuildConfiguration& configuration, std::int32_t crowdSize) {
  World world(configuration);
  const auto width = static_cast<float>(configuration.screenWidth);
  const auto height = static_cast<float>(configuration.screenHeight);
  const float radius = static_cast<float>(configuration.radiusBase);
  addCloud(world.ballList, 0.0f, height / 2.0f, width, height / 2.0f, crowdSize, radius / 2.0f, radius * 1.5f);
  return world;
}

class WholeRuns : public testing::TestWithParam<BuildConfiguration> {};

TEST_P(WholeRuns, BothMethodsGiveTheSameWorldAfterEveryFrame) {
  const BuildConfiguration& configuration = GetParam();
  const bool large = configuration.name == 'C';
  std::vector<olc::FrameSample> frames = idle(large ? 1 : 6);
  append(frames, xStorm(3, 2, large ? 1 : 4));
  append(frames, mouseFlicks(configuration, 1, large ? 2 : 4));
  std::vector<std::uint64_t> hashes[2];
  for (const ContactMethod method : {ContactMethod::brute, ContactMethod::fast}) {
    BallPhysics app(crowdedWorld(configuration, large ? 2500 : 1200));
    app.world.contactMethod = method;
    auto& record = hashes[method == ContactMethod::fast ? 1 : 0];
    ASSERT_EQ(testing_support::runHeadless(
                  app, frames,
                  [&](std::uint64_t, const olc::Sprite&) { record.push_back(testing_support::hashWorld(app.world)); }),
              olc::OK);
    EXPECT_GT(app.world.workspace().profile.pairsFound,
              app.world.workspace().profile.subSteps * 10);  // the crowd really collides
  }
  EXPECT_EQ(hashes[0].size(), frames.size());
  EXPECT_EQ(hashes[0], hashes[1]);
}

INSTANTIATE_TEST_SUITE_P(AllConfigurations, WholeRuns, testing::ValuesIn(allConfigurations),
                         [](const testing::TestParamInfo<BuildConfiguration>& param) {
                           return std::string(1, param.param.name);
                         });

class Adversarial : public testing::TestWithParam<Fixture> {};

// Many passes in a row on the evolving fixture, the balls drifting under the separations alone
// (the lists are kept from pass to pass, as from sub-step to sub-step), with each form.
TEST_P(Adversarial, BroadPhasesMatchTheDoubleLoopPassAfterPass) {
  const Fixture& fixture = GetParam();
  for (const FastForm& form : {gridForm, listForm, listFormPredicting, listFormOneByOne}) {
    SCOPED_TRACE(form.name);
    std::vector<Ball> balls = fixture.build();
    ContactNeighbours lists;
    ContactGrid grid;
    std::vector<CollisionPair> pairs;
    std::size_t pairsSeen = 0;
    constexpr std::int32_t passes = 12;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
      const std::string difference = compareOnePass(form, balls, lists, grid, fixture.width, fixture.height, pairs);
      ASSERT_EQ(difference, "") << "pass " << pass;
      pairsSeen += pairs.size();
      for (const Ball& ball : balls) {
        ASSERT_FALSE(std::isnan(ball.x) || std::isnan(ball.y)) << "ball " << ball.id << " pass " << pass;
      }
    }
    EXPECT_GT(pairsSeen, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(BroadPhaseBreakers, Adversarial,
                         testing::Values(Fixture{"nearlyCoincidentCentres", nearlyCoincidentCentres},
                                         Fixture{"heavyBallsOnOnePoint", heavyBallsOnOnePoint},
                                         Fixture{"heavyBallsAmongSmallOnes", heavyBallsAmongSmallOnes},
                                         Fixture{"ballsFarBeyondTheEdges", ballsFarBeyondTheEdges},
                                         Fixture{"hugeCoordinates", hugeCoordinates},
                                         Fixture{"tinyBallsOnALargeArea", tinyBallsOnALargeArea, 1366.0f, 768.0f},
                                         Fixture{"onlyHeavyBalls", onlyHeavyBalls}, Fixture{"sharedIds", sharedIds},
                                         Fixture{"packedFieldOnATinyScreen", packedField, 10.0f, 10.0f},
                                         Fixture{"packedFieldOnAHugeScreen", packedField, 1.0e6f, 1.0e6f}),
                         [](const testing::TestParamInfo<Fixture>& param) { return std::string(param.param.name); });

// Rows of balls a little apart, none touching: a pile at rest.
std::vector<Ball> restingRows() {
  std::vector<Ball> balls;
  for (std::int32_t row = 0; row < 20; ++row) {
    for (std::int32_t column = 0; column < 30; ++column) {
      balls.push_back(makeBall(20.0f + 8.4f * static_cast<float>(column), 20.0f + 8.4f * static_cast<float>(row), 4.0f,
                               static_cast<std::int32_t>(balls.size())));
    }
  }
  return balls;
}

// A few balls of a resting pile moved far out of their skins between two passes, each onto balls
// with lower and higher indices than its own, must meet them in both orders of the double loop:
// listed again alone, each joins the lists of its new neighbours, and no list is built afresh.
// Then one ball thrown out of its skin by a separation within a pass: listed again at once, the
// pass goes on on the lists.
TEST(NeighbourLists, BallsThatLeaveTheirSkinsAreListedAgainAlone) {
  for (const FastForm& form : {listForm, listFormPredicting, listFormOneByOne}) {
    SCOPED_TRACE(form.name);
    std::vector<Ball> balls = restingRows();
    ContactNeighbours lists;
    ContactGrid grid;
    std::vector<CollisionPair> pairs;
    ASSERT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "");
    EXPECT_TRUE(pairs.empty());
    ASSERT_EQ(lists.builds, 1u);
    ASSERT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "");  // outcomes known
    // Each onto the middle of the gap between four balls of another part of the pile.
    const auto moveBetween = [&balls](std::size_t moved, std::size_t corner) {
      balls[moved].x = balls[corner].x + 4.2f;
      balls[moved].y = balls[corner].y + 4.2f;
    };
    moveBetween(5, 300);    // among higher indices
    moveBetween(560, 40);   // among lower ones
    moveBetween(310, 311);  // next to itself
    const std::uint64_t relistedBefore = lists.relistedBalls;
    for (std::int32_t pass = 0; pass < 6; ++pass) {
      ASSERT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "") << "pass " << pass;
      if (pass == 0) {
        EXPECT_GE(pairs.size(), 12u);  // each moved ball touches four, in both orders
      }
    }
    EXPECT_EQ(lists.builds, 1u);
    EXPECT_GE(lists.relistedBalls - relistedBefore, 3u);
    EXPECT_EQ(lists.fallbacks, 0u);

    // Two balls on one centre: the separation throws the second of them a whole radius, far out
    // of its skin, in the middle of a pass.
    balls[200].x = balls[100].x;
    balls[200].y = balls[100].y;
    const std::uint64_t relistedThen = lists.relistedBalls;
    for (std::int32_t pass = 0; pass < 6; ++pass) {
      ASSERT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "") << "pass " << pass;
    }
    EXPECT_EQ(lists.builds, 1u);
    EXPECT_GE(lists.relistedBalls - relistedThen, 2u);
    EXPECT_EQ(lists.fallbacks, 0u);
  }
}

// Storage reused across worlds of different sizes keeps nothing stale, in particular no lists
// built for other balls; the same balls moved, or with other radii, are other balls.
TEST(ContactScratchReuse, OneScratchServesWorldsOfEverySize) {
  for (const FastForm& form : {gridForm, listForm, listFormPredicting, listFormOneByOne}) {
    SCOPED_TRACE(form.name);
    ContactNeighbours lists;
    ContactGrid grid;
    std::vector<CollisionPair> pairs;
    for (const auto build :
         {heavyBallsOnOnePoint, sharedIds, nearlyCoincidentCentres, tinyBallsOnALargeArea, packedField}) {
      std::vector<Ball> balls = build();
      EXPECT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "");
      for (Ball& ball : balls) ball.x += 7.0f;
      EXPECT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "");
      for (Ball& ball : balls) ball.radius *= 1.5f;
      EXPECT_EQ(compareOnePass(form, balls, lists, grid, fixtureWidth, fixtureHeight, pairs), "");
    }
    std::vector<Ball> none;
    EXPECT_EQ(compareOnePass(form, none, lists, grid, fixtureWidth, fixtureHeight, pairs), "");
    EXPECT_TRUE(pairs.empty());
  }
}

}  // namespace
