// The control point record on the wire: its byte layout, each kind's scale, truncation toward zero,
// saturation of coordinates beyond 16 bits, a short packet refused, and a point carried from a host path
// to a client path.
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "tests/support/battlefield/PathFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::Vec3;

TEST(PathSync, TheRecordLiesAfterThePacketHeaderLittleEndian) {
    PathSync sync;
    sync.unitIndex = 0x0102;
    sync.pointIndex = -2;
    sync.version = 0xAB;
    sync.point = {0x0304, -0x0506, 0x0708};
    sync.baseIndex = 0x090A;
    sync.fraction = 0xCD;
    uint8_t packet[20];
    std::memset(packet, 0xEE, sizeof packet);
    sync.Write(packet, kTankPathSync);
    const uint8_t expected[20] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x02, 0x01, 0xFE, 0xFF,
                                  0xAB, 0x04, 0x03, 0xFA, 0xFA, 0x08, 0x07, 0x0A, 0x09, 0xCD};
    EXPECT_EQ(std::memcmp(packet, expected, sizeof packet), 0);

    // Without a height the base index and fraction move up two bytes, and the kind's own fields follow.
    std::memset(packet, 0xEE, sizeof packet);
    sync.point = {0x0304 * 2.5f, 0, 0};
    sync.Write(packet, kBoatPathSync);
    EXPECT_EQ(packet[11], 0x04);
    EXPECT_EQ(packet[12], 0x03);
    EXPECT_EQ(packet[15], 0x0A);
    EXPECT_EQ(packet[16], 0x09);
    EXPECT_EQ(packet[17], 0xCD);
    EXPECT_EQ(packet[18], 0xEE);
}

TEST(PathSync, EachKindRoundTripsItsPointAtItsOwnScale) {
    struct Case {
        const char* kind;
        PathSyncFormat format;
        int end;
        Vec3 sent, received;
    } cases[] = {
        {"airplane", kAirplanePathSync, 20, {1001, -1001, 2501.9f}, {1000, -1000, 2500}},
        {"boat", kBoatPathSync, 18, {1001, -1001, 77}, {1000, -1000, 0}},
        {"tank", kTankPathSync, 20, {1001.7f, -1001.7f, 12.9f}, {1001, -1001, 12}},
        // Beyond 16 bits after scaling: held at the ends of the range.
        {"airplane", kAirplanePathSync, 20, {100000, -100000, 65536}, {65534, -65536, 65534}},
        {"boat", kBoatPathSync, 18, {90000, -90000, 0}, {81917.5f, -81920, 0}},
        {"tank", kTankPathSync, 20, {40000, -40000, -1e30f}, {32767, -32768, -32768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathSync::End(c.format), c.end) << c.kind;
        PathSync sent;
        sent.unitIndex = 7;
        sent.pointIndex = 1234;
        sent.version = 9;
        sent.point = c.sent;
        sent.baseIndex = 1230;
        sent.fraction = 200;
        uint8_t packet[20] = {};
        sent.Write(packet, c.format);
        PathSync got;
        ASSERT_TRUE(got.Read(packet, c.end, c.format)) << c.kind;
        EXPECT_EQ(got.unitIndex, 7);
        EXPECT_EQ(got.pointIndex, 1234);
        EXPECT_EQ(got.version, 9);
        EXPECT_EQ(got.point, c.received) << c.kind << " " << c.sent.x;
        EXPECT_EQ(got.baseIndex, 1230);
        EXPECT_EQ(got.fraction, 200);
        EXPECT_FLOAT_EQ(got.Fraction(), 200.0f / 255.0f);
    }
}

TEST(PathSync, APacketShorterThanTheRecordIsRefused) {
    struct Case {
        PathSyncFormat format;
        int size;
        bool read;
    } cases[] = {{kAirplanePathSync, 19, false}, {kAirplanePathSync, 20, true}, {kBoatPathSync, 17, false},
                 {kBoatPathSync, 18, true},      {kTankPathSync, 6, false},     {kTankPathSync, 0, false}};
    uint8_t packet[20] = {};
    packet[6] = 5;
    for (const Case& c : cases) {
        PathSync sync;
        sync.unitIndex = -1;
        EXPECT_EQ(sync.Read(packet, c.size, c.format), c.read) << c.size;
        EXPECT_EQ(sync.unitIndex, c.read ? 5 : -1) << c.size;
    }
}

TEST(PathSync, AHostPointReachesTheClientPathWithTheHostsPace) {
    auto type = pathtest::MakePathType(pathtest::OpenValues());
    SplinePath host(type.get()), client(type.get());
    pathtest::ScriptedGenerator generator;
    host.Init(nullptr, {}, &generator, pathtest::ScriptedGenerator::Call);
    generator.step = [&host] { return host.AddTurnStep(0, 0, false, false, false); };
    pathtest::AddLine(host, {10, 20, 30}, {100, 0, 0}, 6);
    Vec3 position, direction, velocity;
    float bank, speed;
    host.Advance(1.5f, position, direction, bank, velocity, speed);
    client.Init(nullptr, {}, nullptr, nullptr);

    PathSync sync;
    int sent = 0;
    bool usable = false;
    while (sync.TakeNext(host, 3, 8)) {
        EXPECT_EQ(sync.unitIndex, 3);
        EXPECT_EQ(sync.baseIndex, 1);
        // Fraction 0.5 x 255 = 127.5, truncated.
        EXPECT_EQ(sync.fraction, 127);
        uint8_t packet[20];
        sync.Write(packet, kTankPathSync);
        PathSync received;
        ASSERT_TRUE(received.Read(packet, sizeof packet, kTankPathSync));
        usable = received.ApplyTo(client) || usable;
        ++sent;
    }
    EXPECT_EQ(sent, 8);
    // Absolute indices 1 to 8: the client, still at base 0, fills its point 0 and is usable from the sixth.
    EXPECT_TRUE(usable);
    EXPECT_EQ(client.GetCount(), 9);
    EXPECT_EQ(client.GetControlPoint(1), host.GetControlPoint(0));
    EXPECT_EQ(client.GetControlPoint(8), host.GetControlPoint(7));
    // The client stands at segment 0: 1.5 segments behind, it runs at the top pace.
    EXPECT_FLOAT_EQ(client.GetSpeedFactor(), 1.5f);
}
