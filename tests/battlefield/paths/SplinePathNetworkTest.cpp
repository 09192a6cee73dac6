// A path's network control points: what the host sends next, how a client stores, fills and windows the
// points it receives, the versions, and the pace correction towards the host's position.
#include "battlefield/paths/SplinePath.h"
#include "tests/support/battlefield/PathFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Vec3;

namespace {

struct NetworkTest : ::testing::Test {
    NetworkTest()
        : type(pathtest::MakePathType(pathtest::OpenValues())), client(type.get()), host(type.get()) {
        client.Init(nullptr, {}, nullptr, nullptr);
        host.Init(nullptr, {}, &generator, pathtest::ScriptedGenerator::Call);
        generator.step = [this] { return host.AddTurnStep(0, 0, false, false, false); };
        pathtest::AddLine(host, {0, 0, 0}, {100, 0, 0}, 6);
        host.Generate(false);
    }
    // Every index NextNetControlPoint yields with the limit (at most 50).
    std::vector<int> SendAll(int limit) {
        std::vector<int> sent;
        int index;
        Vec3 point;
        uint8_t version;
        while (sent.size() < 50 && host.NextNetControlPoint(index, point, version, limit)) {
            EXPECT_EQ(point, host.GetControlPoint(index - host.GetBaseIndex()));
            EXPECT_EQ(version, host.GetPointRecord(index - host.GetBaseIndex()).version);
            sent.push_back(index);
        }
        return sent;
    }
    std::vector<float> ClientXs() const {
        std::vector<float> xs;
        for (int i = 0; i < client.GetCount(); ++i)
            xs.push_back(client.GetControlPoint(i).x);
        return xs;
    }

    std::unique_ptr<PathType> type;
    SplinePath client;
    SplinePath host;
    pathtest::ScriptedGenerator generator;
};

void ExpectXs(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << " point " << i;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST_F(NetworkTest, ReceivedPointsAreStoredByVersionAndTheirGapsFilledUntilTheyArrive) {
    struct Step {
        int index;
        uint8_t version;
        float x;
        bool result;
        std::vector<float> xs; // the client's points afterwards
    } steps[] = {
        {0, 1, 0, false, {0}},
        // A point far ahead: the gap is interpolated.
        {4, 1, 40, false, {0, 10, 20, 30, 40}},
        // A gap point arrives and replaces its stand-in; the rest of the gap follows it.
        {2, 1, 25, false, {0, 12.5f, 25, 32.5f, 40}},
        {4, 3, 44, false, {0, 12.5f, 25, 34.5f, 44}},
        // Older than stored: ignored. The same version: taken.
        {4, 2, 99, false, {0, 12.5f, 25, 34.5f, 44}},
        {4, 3, 45, false, {0, 12.5f, 25, 35, 45}},
        // The sixth point makes the path usable, once.
        {5, 1, 50, true, {0, 12.5f, 25, 35, 45, 50}},
        {6, 1, 60, false, {0, 12.5f, 25, 35, 45, 50, 60}},
        {9, 1, 90, false, {0, 12.5f, 25, 35, 45, 50, 60, 70, 80, 90}},
        // Outside the 200-point window: ignored.
        {-1, 1, -10, false, {0, 12.5f, 25, 35, 45, 50, 60, 70, 80, 90}},
        {200, 1, 2000, false, {0, 12.5f, 25, 35, 45, 50, 60, 70, 80, 90}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(client.SetNetControlPoint(s.index, {s.x, 0, 0}, s.version), s.result) << s.index;
        ExpectXs(ClientXs(), s.xs, ("index " + std::to_string(s.index)).c_str());
    }
    EXPECT_EQ(client.GetPointRecord(7).version, 0);
    EXPECT_FALSE(client.SetNetControlPoint(199, {1990, 0, 0}, 1));
    EXPECT_EQ(client.GetCount(), 200);
    EXPECT_NEAR(client.PointFromEnd(1).x, 1980.0f, 1e-3f);
}

TEST_F(NetworkTest, PointsBeforeOrAfterEveryKnownOneAreExtrapolated) {
    struct Case {
        std::vector<std::pair<int, float>> received;
        std::vector<float> xs;
    } cases[] = {
        {{{3, 30}, {4, 40}}, {0, 10, 20, 30, 40}},
        {{{2, 20}}, {20, 20, 20}},
        {{{2, 20}, {5, 35}}, {10, 15, 20, 25, 30, 35}},
    };
    for (const Case& c : cases) {
        client.Init(nullptr, {}, nullptr, nullptr);
        for (auto [index, x] : c.received)
            client.SetNetControlPoint(index, {x, 0, 0}, 1);
        ExpectXs(ClientXs(), c.xs, "extrapolated");
    }
    // Without a generator the client fills up to 20 points to be received, ahead of the last known ones.
    client.Init(nullptr, {}, nullptr, nullptr);
    client.SetNetControlPoint(0, {0, 0, 0}, 1);
    client.SetNetControlPoint(1, {0, 10, 0}, 1);
    EXPECT_TRUE(client.Generate(false));
    ASSERT_EQ(client.GetCount(), 20);
    EXPECT_NEAR(client.GetControlPoint(19).y, 190.0f, 1e-3f);
    EXPECT_EQ(client.GetPointRecord(19).version, 0);
}

TEST_F(NetworkTest, TheWindowFollowsTheBaseIndex) {
    for (int i = 0; i < 20; ++i)
        client.SetNetControlPoint(i, {10.0f * static_cast<float>(i), 0, 0}, 1);
    client.DropPassedPoints(3);
    ASSERT_EQ(client.GetBaseIndex(), 3);
    EXPECT_FALSE(client.SetNetControlPoint(2, {-1, 0, 0}, 9));
    EXPECT_EQ(client.GetControlPoint(0).x, 30.0f);
    EXPECT_FALSE(client.SetNetControlPoint(203, {-1, 0, 0}, 9));
    EXPECT_FALSE(client.SetNetControlPoint(202, {2020, 0, 0}, 9));
    EXPECT_EQ(client.GetCount(), 200);
    EXPECT_EQ(client.PointFromEnd(0).x, 2020.0f);
}

TEST_F(NetworkTest, TheHostSendsEachPointOnceWithinTheLimit) {
    ASSERT_EQ(host.GetCount(), 20);
    // A limit at or above the count sends nothing.
    EXPECT_TRUE(SendAll(20).empty());
    EXPECT_TRUE(SendAll(25).empty());
    EXPECT_EQ(SendAll(-1), Range(0, 19));
    EXPECT_TRUE(SendAll(-1).empty());
}

TEST_F(NetworkTest, AWindowThatMovedPastUnsentPointsSendsFromItsStartWithoutRepeats) {
    EXPECT_EQ(SendAll(3), Range(0, 2));
    host.DropPassedPoints(9);
    ASSERT_EQ(host.GetBaseIndex(), 9);
    ASSERT_EQ(host.GetCount(), 20);
    EXPECT_EQ(SendAll(8), Range(9, 16));
    // Points kept after a truncation are not sent again; rewritten ones are.
    host.Truncate(5);
    EXPECT_EQ(host.GetSentIndex(), 14);
    host.Generate(false);
    EXPECT_EQ(SendAll(8), Range(14, 16));
}

TEST_F(NetworkTest, AVersionHoldsAt255AndAnEqualVersionIsTaken) {
    SplinePath& p = client;
    for (int i = 0; i < 300; ++i) {
        p.Truncate(0);
        p.AddControlPoint({static_cast<float>(i), 0, 0}, false);
    }
    EXPECT_EQ(p.GetPointRecord(0).version, 255);
    SplinePath receiver(type.get());
    receiver.Init(nullptr, {}, nullptr, nullptr);
    receiver.SetNetControlPoint(0, p.GetControlPoint(0), 255);
    receiver.SetNetControlPoint(0, {7, 0, 0}, 255);
    EXPECT_EQ(receiver.GetControlPoint(0).x, 7.0f);
    EXPECT_EQ(receiver.GetPointRecord(0).version, 255);
}

TEST_F(NetworkTest, TheSpeedFactorFollowsTheHostWithinHalfASegment) {
    struct Case {
        int base;
        float fraction;
        float factor;
    } cases[] = {
        {0, 0.0f, 1.0f},  {0, 0.000005f, 1.0f}, {0, 0.25f, 1.25f}, {1, 0.0f, 1.5f},
        {-1, 0.6f, 0.6f}, {-3, 0.0f, 0.5f},     {0, 0.5f, 1.5f},   {40000, 0.0f, 1.5f},
    };
    // The client stands at segment 0, fraction 0.
    for (const Case& c : cases) {
        client.SyncPosition(c.base, c.fraction);
        EXPECT_FLOAT_EQ(client.GetSpeedFactor(), c.factor) << c.base << " " << c.fraction;
    }
}
