// The casts' grid of moving bodies offers a line exactly the boxes the line may meet
// (CastLine::EntersLoosely) no further along it than the reach, each once: for rays and sweeps
// in every direction, straight down, almost straight down, from off the grid and of any length,
// among boxes in cells, boxes too wide for a cell and boxes off the grid, and after boxes moved,
// left and the cells were laid out again. And a sweep's shape numbers kept between sweeps are
// the ones worked out afresh, also when the very same shape object changed its size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/physics/CastGrid.h"
#include "engine/physics/WorldImpl.h"

using Engine::PhysicsDetail::Body;
using Engine::PhysicsDetail::CastGrid;
using Engine::PhysicsDetail::CastLine;

namespace {

struct Crowd {
    std::mt19937 random{23};
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); }

    CastGrid grid;
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<btVector3> lows, highs;
    std::vector<bool> filed;
    std::unordered_map<const Body*, size_t> index;

    // A box somewhere: mostly character- and projectile-sized over [-50, 50]^2, some as wide
    // as a cell or wider, some far off.
    void Place(size_t i) {
        const int kind = static_cast<int>(i % 20);
        btVector3 centre(Uniform(-50, 50), Uniform(0, 3), Uniform(-50, 50));
        btVector3 half(Uniform(0.1f, 0.7f), Uniform(0.1f, 1.2f), Uniform(0.1f, 0.7f));
        if (kind == 0) half = btVector3(Uniform(1.5f, 8), 1, Uniform(0.2f, 3));  // a long kinematic wall
        if (kind == 1) centre = btVector3(Uniform(-400, 400), 1, Uniform(-400, 400));  // flown off
        if (kind == 2) half = btVector3(1.99f, 0.5f, 1.99f);  // just fits a cell
        lows[i] = centre - half;
        highs[i] = centre + half;
    }

    void Fill(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            bodies.push_back(std::make_unique<Body>());
            index[bodies.back().get()] = i;
        }
        lows.resize(count);
        highs.resize(count);
        filed.assign(count, true);
        for (size_t i = 0; i < count; ++i) {
            Place(i);
            grid.File(bodies[i].get(), bodies[i]->castSlot, lows[i], highs[i]);
        }
    }

    CastLine RandomLine(int i) {
        CastLine line;
        const btVector3 from(Uniform(-70, 70), Uniform(-1, 4), Uniform(-70, 70));
        btVector3 direction(Uniform(-1, 1), i % 4 == 0 ? Uniform(-0.3f, 0.3f) : 0.0f, Uniform(-1, 1));
        if (i % 25 == 0) direction = btVector3(0, -1, 0);
        if (i % 25 == 1) direction = btVector3(1e-7f, -1, 0);
        if (i % 25 == 2) direction = btVector3(0, 0, 1);
        if (i % 25 == 3) direction = btVector3(-1, 0, 0);
        const float length = i % 5 == 0 ? 1.0e5f : Uniform(0.1f, 60);
        const btVector3 to = from + direction.normalized() * length;
        if (i % 3 != 0) {
            EXPECT_TRUE(line.ForRay(from, to));
            return line;
        }
        // A ball swept along the line, or one that does not move.
        const btSphereShape ball(Uniform(0.05f, 1.5f));
        const btTransform start(btQuaternion::getIdentity(), from);
        const btTransform end(btQuaternion::getIdentity(), i % 21 == 0 ? from : to);
        EXPECT_TRUE(line.ForSweep(ball, start, end));
        return line;
    }

    // Walks the grid with the reach given and checks what it offered against every box.
    void Check(const CastLine& line, btScalar reach, const std::string& what) {
        std::vector<int> offered(bodies.size(), 0);
        grid.Walk(
            line, [&] { return reach; },
            [&](Body* b) { ++offered[index.at(b)]; });
        for (size_t i = 0; i < bodies.size(); ++i) {
            btScalar entry = 0;
            const bool expected = filed[i] && line.EntersLoosely(lows[i], highs[i], entry) && entry <= reach;
            ASSERT_EQ(offered[i], expected ? 1 : 0)
                << what << ": box " << i << " (" << lows[i].x() << ", " << lows[i].z() << ") - (" << highs[i].x()
                << ", " << highs[i].z() << ") from (" << line.from.x() << ", " << line.from.y() << ", "
                << line.from.z() << ") along (" << line.direction.x() << ", " << line.direction.y() << ", "
                << line.direction.z() << ") for " << line.length << ", reach " << reach;
        }
    }

    // Lines from anywhere, with no reach limit and with a reach somewhere along them; returns
    // how many boxes were met, so a caller can tell the lines did not all go through air.
    int CheckMany(int count, const std::string& when) {
        int met = 0;
        for (int i = 0; i < count; ++i) {
            const CastLine line = RandomLine(i);
            Check(line, btScalar(BT_LARGE_FLOAT), fmt::format("{}: line {}", when, i));
            Check(line, line.length * Uniform(0, 1), fmt::format("{}: line {}, shortened", when, i));
            for (size_t b = 0; b < bodies.size(); ++b) met += filed[b] && line.EntersLoosely(lows[b], highs[b]);
            if (HasFatalFailure()) return met;
        }
        return met;
    }
    static bool HasFatalFailure() { return ::testing::Test::HasFatalFailure(); }
};

TEST(CastGrid, OffersExactlyTheBoxesALineMayMeetWithinReach) {
    Crowd crowd;
    crowd.Fill(400);
    // Not laid out yet: every box in the one list.
    EXPECT_GT(crowd.CheckMany(200, "before the layout"), 50);
    crowd.grid.Layout(-60, -60, 60, 60);
    EXPECT_GT(crowd.grid.OffGrid(), 0u);
    EXPECT_GT(crowd.CheckMany(3000, "laid out"), 750);
}

TEST(CastGrid, KeepsOfferingExactlyThoseAfterBoxesMovedLeftAndTheCellsChanged) {
    Crowd crowd;
    crowd.Fill(300);
    crowd.grid.Layout(-60, -60, 60, 60);
    for (int round = 0; round < 6; ++round) {
        // Most boxes move a little (a step), some jump (a teleport), some leave, some come back.
        for (size_t i = 0; i < crowd.bodies.size(); ++i) {
            Body& body = *crowd.bodies[i];
            if (i % 7 == static_cast<size_t>(round)) {
                crowd.grid.Unfile(body.castSlot);
                crowd.filed[i] = false;
                continue;
            }
            if (i % 3 == 0) {
                crowd.Place(i);
            } else {
                const btVector3 shift(crowd.Uniform(-0.5f, 0.5f), 0, crowd.Uniform(-0.5f, 0.5f));
                crowd.lows[i] += shift;
                crowd.highs[i] += shift;
            }
            crowd.grid.File(&body, body.castSlot, crowd.lows[i], crowd.highs[i]);
            crowd.filed[i] = true;
        }
        if (round == 3) crowd.grid.Layout(-700, -700, 700, 700);  // coarser cells, nobody off
        if (round == 4) crowd.grid.Layout(-20, -20, 20, 20);      // most off the grid
        EXPECT_GT(crowd.CheckMany(600, fmt::format("round {}", round)), 150);
        if (::testing::Test::HasFatalFailure()) return;
    }
    size_t filed = 0;
    for (bool f : crowd.filed) filed += f;
    EXPECT_EQ(crowd.grid.Count(), filed);
}

// The swept shape's box and reach, kept or worked out afresh, bit for bit: balls, boxes and
// capsules (kept), a cylinder (never kept), the same objects resized, rescaled and given new
// margins, swept straight and turning, again and again in a different order.
TEST(SweepShapeMemo, GivesTheNumbersWorkedOutAfresh) {
    btSphereShape ball(0.15f);
    btBoxShape brick(btVector3(0.3f, 0.2f, 0.5f));
    btCapsuleShape pill(0.4f, 1.0f);
    btCylinderShape post(btVector3(0.3f, 1.0f, 0.3f));
    btConvexShape* shapes[] = {&ball, &brick, &pill, &post};
    Engine::PhysicsDetail::SweepShapeMemo memo;
    std::mt19937 random(5);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    const btQuaternion turns[] = {btQuaternion::getIdentity(), btQuaternion(btVector3(0, 1, 0), 0.7f),
                                  btQuaternion(btVector3(1, 0.3f, 0).normalized(), 2.1f)};
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        btConvexShape& shape = *shapes[round % 4];
        // Now and then the same object changes: size, scaling, margin.
        if (round % 17 == 5) ball.setUnscaledRadius(uniform(0.05f, 1.0f));
        if (round % 23 == 7) brick.setLocalScaling(btVector3(uniform(0.5f, 2), 1, uniform(0.5f, 2)));
        if (round % 29 == 11) brick.setMargin(uniform(0.0f, 0.06f));
        if (round % 31 == 13) pill.setLocalScaling(btVector3(uniform(0.5f, 2), uniform(0.5f, 2), 1));
        const btQuaternion& a = turns[static_cast<size_t>(round / 40) % 3];
        const btQuaternion b = round % 5 == 0 ? a * btQuaternion(btVector3(0, 1, 0), 0.4f) : a;
        const btVector3 from(uniform(-5, 5), 1, uniform(-5, 5));
        const btTransform start(a, from), end(b, from + btVector3(uniform(-3, 3), 0, uniform(-3, 3)));
        CastLine kept, afresh;
        ASSERT_TRUE(kept.ForSweep(shape, start, end, &memo));
        ASSERT_TRUE(afresh.ForSweep(shape, start, end));
        const std::string what = fmt::format("round {}", round);
        EXPECT_EQ(kept.shapeLow, afresh.shapeLow) << what;
        EXPECT_EQ(kept.shapeHigh, afresh.shapeHigh) << what;
        EXPECT_EQ(kept.shapeReach, afresh.shapeReach) << what;
        EXPECT_EQ(kept.nearFrom, afresh.nearFrom) << what;
        EXPECT_EQ(kept.farFrom, afresh.farFrom) << what;
        ++compared;
    }
    EXPECT_EQ(compared, 400);
    // It did keep numbers, and used them.
    EXPECT_GT(memo.Found(), 100u);
}

}  // namespace
