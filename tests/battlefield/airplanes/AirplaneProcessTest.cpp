// Airplanes between processes on 127.0.0.1, each an airplane_peer with the sample data on the real network
// transport: the client makes the host's airplanes with the host's ids and flies them where the host's fly;
// a client's hit is the host's to apply, which credits that client; escapes and kamikaze strikes end on
// both; and packets from a machine that is not the host, short or with values out of range, change nothing.
#include "battlefield/airplanes/AirplaneMessages.h"
#include "engine/net/NetMessage.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/process/PeerProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class AirplanePeer : public GameDataPeer {
public:
    explicit AirplanePeer(const std::string& name)
        : GameDataPeer(name, KORVANE_AIRPLANE_PEER,
                       {"Sounds", "Particles", "Models", "particle.dat", "Effects.ini", "Bullets.ini",
                        "Airplanes.ini"}) {}
};

struct PlaneLine {
    int id = -1, type = -1, alive = 0, active = 0;
    float x = 0, y = 0, z = 0, health = 0;
};

// The airplanes the peer reports now, in its list's order.
std::vector<PlaneLine> Planes(AirplanePeer& peer) {
    const size_t before = peer.Lines("plane ").size();
    peer.Command("planes");
    const std::string done = peer.WaitFor("planes ");
    int count = 0;
    std::sscanf(done.c_str(), "planes %d", &count);
    const std::vector<std::string> lines = peer.Lines("plane ");
    std::vector<PlaneLine> planes;
    for (size_t i = before; i < lines.size() && static_cast<int>(planes.size()) < count; ++i) {
        PlaneLine p;
        std::sscanf(lines[i].c_str(), "plane %d %d %d %d %f %f %f %f", &p.id, &p.type, &p.alive, &p.active,
                    &p.x, &p.y, &p.z, &p.health);
        planes.push_back(p);
    }
    return planes;
}

// A host and a client of it (and, when asked, a second client) that have met.
struct Session {
    explicit Session(bool withRogue = false) {
        host = std::make_unique<AirplanePeer>("Hana");
        port = HostOnRandomPort(*host);
        if (port == 0) {
            host.reset();
            return;
        }
        const size_t players = withRogue ? 3 : 2;
        client = std::make_unique<AirplanePeer>("Ivo");
        client->Command("join 127.0.0.1 " + std::to_string(port));
        met = client->WaitForCount("created ", 2, 20000ms);
        if (withRogue) {
            rogue = std::make_unique<AirplanePeer>("Oda");
            rogue->Command("join 127.0.0.1 " + std::to_string(port));
            met = met && rogue->WaitForCount("created ", players, 20000ms);
            met = met && client->WaitForCount("created ", players, 20000ms);
        }
        met = met && host->WaitForCount("created ", players, 20000ms);
    }
    std::unique_ptr<AirplanePeer> host;
    std::unique_ptr<AirplanePeer> client;
    std::unique_ptr<AirplanePeer> rogue;
    int port = 0;
    bool met = false;
};

// Waits until every airplane the host lists is active on the client.
bool AllActiveOnClient(Session& s, size_t count) {
    for (int i = 0; i < 100; ++i) {
        std::vector<PlaneLine> here = Planes(*s.client);
        size_t active = 0;
        for (const PlaneLine& p : here)
            active += p.active ? 1 : 0;
        if (here.size() == count && active == count)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// Waits until the airplane of that id has ended (not alive, not active) on the peer.
bool EndedOn(AirplanePeer& peer, int id) {
    for (int i = 0; i < 150; ++i) {
        for (const PlaneLine& p : Planes(peer))
            if (p.id == id && !p.alive && !p.active)
                return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

PlaneLine ById(const std::vector<PlaneLine>& planes, int id) {
    for (const PlaneLine& p : planes)
        if (p.id == id)
            return p;
    return {};
}

// A packet's bytes from byte 6 on, as the peer's "send" command takes them.
struct Payload {
    explicit Payload(int size) : bytes(static_cast<size_t>(size - kNetHeaderSize), 0) {}
    Payload& U16(int at, uint32_t v) {
        NetPutU16(bytes.data() + at - kNetHeaderSize, v);
        return *this;
    }
    Payload& U32(int at, uint32_t v) {
        NetPutU32(bytes.data() + at - kNetHeaderSize, v);
        return *this;
    }
    Payload& F32(int at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(at, bits);
    }
    Payload& Cut(int size) {
        bytes.resize(static_cast<size_t>(size - kNetHeaderSize));
        return *this;
    }
    std::string Hex() const {
        std::string text;
        char pair[3];
        for (uint8_t b : bytes) {
            std::snprintf(pair, sizeof pair, "%02x", b);
            text += pair;
        }
        return text.empty() ? "-" : text;
    }
    std::vector<uint8_t> bytes;
};

// The shared fields of 0x103 and 0x104: the airplane, the section, the point and the damage.
Payload HitPayload(int size, int airplane, int section, float damage) {
    Payload p(size);
    p.U16(6, static_cast<uint32_t>(airplane)).U32(8, static_cast<uint32_t>(section)).F32(24, damage);
    return p;
}

std::string SendCommand(int id, const std::string& target, const Payload& payload) {
    char head[64];
    // Reliable and ordered, as a damage report goes: each one arrives, in the order sent.
    std::snprintf(head, sizeof head, "send %x %d ", id,
                  NET_SEND_RELIABLE | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK);
    return head + target + " " + payload.Hex();
}

TEST(AirplaneProcesses, TheClientFliesTheHostsAirplanesAndAClientsHitIsTheHostsToApply) {
    Session s;
    ASSERT_TRUE(s.host);
    ASSERT_TRUE(s.met);
    const uint32_t ivo = s.client->LocalId();
    ASSERT_NE(ivo, 0u);

    s.host->Command("spawn 2 Fighter");
    ASSERT_NE(s.host->WaitFor("spawned 2"), "");
    s.host->Command("fly Junkers|0 20000 2000|0 -1 0");
    ASSERT_NE(s.host->WaitFor("flying 2"), "");
    // Each of the client's airplanes starts at the host's first path points.
    ASSERT_TRUE(AllActiveOnClient(s, 3));
    std::this_thread::sleep_for(1500ms);
    const std::vector<PlaneLine> there = Planes(*s.host);
    const std::vector<PlaneLine> here = Planes(*s.client);
    ASSERT_EQ(there.size(), 3u);
    ASSERT_EQ(here.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(here[i].id, there[i].id);
        EXPECT_EQ(here[i].type, there[i].type);
        EXPECT_EQ(here[i].alive, 1);
        EXPECT_LT(std::hypot(here[i].x - there[i].x, here[i].y - there[i].y, here[i].z - there[i].z),
                  1000.0f);
    }
    EXPECT_EQ(there[0].type, there[1].type);
    EXPECT_NE(there[0].type, there[2].type);
    // The transport flew on from its start.
    EXPECT_LT(there[2].y, 19800.0f);

    // A light round of the client: its own copy keeps its health until the host's word comes back.
    const float full = there[2].health;
    s.client->Command("hit 2 30cal Round");
    const std::string shot = s.client->WaitFor("hit 2 ");
    EXPECT_EQ(shot, "hit 2 5 " + std::to_string(static_cast<int>(full)));
    for (int i = 0; i < 50 && ById(Planes(*s.client), 2).health == full; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ById(Planes(*s.client), 2).health, full - 10.0f);
    EXPECT_EQ(ById(Planes(*s.host), 2).health, full - 10.0f);

    // One through a fighter's fuselage kills it: the host credits the client, both machines show the line
    // and count the loss.
    s.client->Command("hit 0 50cal Round");
    EXPECT_EQ(s.host->WaitFor("line ", 10000ms), "line Ivo destroyed Fighter");
    EXPECT_EQ(s.client->WaitFor("line ", 10000ms), "line Ivo destroyed Fighter");
    EXPECT_EQ(s.host->WaitFor("credit ", 10000ms), "credit " + std::to_string(ivo));
    EXPECT_EQ(s.host->WaitFor("counted Fighter", 10000ms), "counted Fighter 1");
    EXPECT_EQ(s.client->WaitFor("counted Fighter", 10000ms), "counted Fighter 1");
    EXPECT_EQ(ById(Planes(*s.host), 0).alive, 0);
    EXPECT_EQ(ById(Planes(*s.client), 0).alive, 0);
    EXPECT_TRUE(s.client->Lines("credit ").empty());
    EXPECT_EQ(ById(Planes(*s.client), 1).alive, 1);
}

TEST(AirplaneProcesses, EscapesAndKamikazeStrikesEndOnBothMachines) {
    Session s;
    ASSERT_TRUE(s.host);
    ASSERT_TRUE(s.met);
    // A transport some seconds short of the edge, flying out; a kamikaze diving into the sea.
    s.host->Command("fly Junkers|0 -36000 2000|0 -1 0");
    s.host->Command("fly Kamikaze|0 3000 4000|0 -0.7071 -0.7071");
    ASSERT_NE(s.host->WaitFor("flying 1"), "");
    // Both fly on the client before they end.
    ASSERT_TRUE(AllActiveOnClient(s, 2));
    EXPECT_TRUE(EndedOn(*s.host, 0));
    EXPECT_TRUE(EndedOn(*s.client, 0));
    EXPECT_TRUE(EndedOn(*s.host, 1));
    EXPECT_TRUE(EndedOn(*s.client, 1));
    // Neither was anyone's kill.
    EXPECT_TRUE(s.host->Lines("credit ").empty());
    EXPECT_TRUE(s.host->Lines("line ").empty());
}

TEST(AirplaneProcesses, PacketsNotFromTheHostShortOrOutOfRangeChangeNothing) {
    Session s(true);
    ASSERT_TRUE(s.host);
    ASSERT_TRUE(s.met);
    const uint32_t ivo = s.client->LocalId();
    const uint32_t oda = s.rogue->LocalId();
    ASSERT_NE(ivo, 0u);
    ASSERT_NE(oda, 0u);
    s.host->Command("fly Junkers|0 20000 2000|0 -1 0");
    ASSERT_NE(s.host->WaitFor("flying 0"), "");
    ASSERT_TRUE(AllActiveOnClient(s, 1));
    const PlaneLine before = Planes(*s.client)[0];
    const std::string toIvo = std::to_string(ivo);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* label;
        AirplanePeer* from;
        std::string target;
        int id;
        Payload payload;
        // Whether the session hands it on (a packet under its id's least length, and one only the host sends
        // from anyone else, is dropped there).
        bool delivered;
    };
    const std::vector<Case> cases = {
        {"another client announces an airplane", s.rogue.get(), toIvo, MSG_AIRPLANE_NEW,
         Payload(kAirplaneNewSize).U32(6, static_cast<uint32_t>(before.type)), false},
        {"another client damages it", s.rogue.get(), toIvo, MSG_AIRPLANE_DAMAGE,
         HitPayload(kAirplaneDamageSize, 0, 0, 1000).U32(29, oda), false},
        {"another client ends it", s.rogue.get(), toIvo, MSG_AIRPLANE_DESTROYED,
         Payload(kAirplaneDestroyedSize).U16(6, 0), false},
        {"the host's damage cut short", s.host.get(), toIvo, MSG_AIRPLANE_DAMAGE,
         HitPayload(kAirplaneDamageSize, 0, 0, 1000).Cut(20), false},
        {"the host's damage to section 7", s.host.get(), toIvo, MSG_AIRPLANE_DAMAGE,
         HitPayload(kAirplaneDamageSize, 0, 7, 1000), true},
        {"the host's negative damage", s.host.get(), toIvo, MSG_AIRPLANE_DAMAGE,
         HitPayload(kAirplaneDamageSize, 0, 0, -50), true},
        {"the host's NaN damage", s.host.get(), toIvo, MSG_AIRPLANE_DAMAGE,
         HitPayload(kAirplaneDamageSize, 0, 0, nan), true},
        {"a hit report cut short", s.rogue.get(), "host", MSG_AIRPLANE_HIT,
         HitPayload(kAirplaneHitSize, 0, 0, 1000).Cut(16), false},
        {"a hit report on section -1", s.rogue.get(), "host", MSG_AIRPLANE_HIT,
         HitPayload(kAirplaneHitSize, 0, -1, 1000), true},
        {"a hit report of NaN damage", s.rogue.get(), "host", MSG_AIRPLANE_HIT,
         HitPayload(kAirplaneHitSize, 0, 0, nan), true},
        {"a hit report of negative damage", s.rogue.get(), "host", MSG_AIRPLANE_HIT,
         HitPayload(kAirplaneHitSize, 0, 0, -50), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AirplanePeer& receiver = c.target == "host" ? *s.host : *s.client;
        const size_t seen = receiver.Lines("recv ").size();
        c.from->Command(SendCommand(c.id, c.target, c.payload));
        EXPECT_EQ(c.from->WaitFor("sent "), "sent 1");
        if (c.delivered) {
            char line[64];
            std::snprintf(line, sizeof line, "recv %03x ", c.id);
            // Delivered: the receiver's airplane manager had it when the session reported it.
            bool arrived = false;
            for (int i = 0; i < 100 && !arrived; ++i) {
                const std::vector<std::string> lines = receiver.Lines("recv ");
                for (size_t k = seen; k < lines.size() && !arrived; ++k)
                    arrived = lines[k].rfind(line, 0) == 0;
                if (!arrived)
                    std::this_thread::sleep_for(100ms);
            }
            EXPECT_TRUE(arrived);
        }
    }
    // The short ones went first on their senders' ordered channels: they were dropped before what followed.
    for (AirplanePeer* peer : {s.host.get(), s.client.get()}) {
        const std::vector<PlaneLine> planes = Planes(*peer);
        ASSERT_EQ(planes.size(), 1u) << peer->Name();
        EXPECT_EQ(planes[0].alive, 1) << peer->Name();
        EXPECT_EQ(planes[0].active, 1) << peer->Name();
        EXPECT_EQ(planes[0].health, before.health) << peer->Name();
    }
    EXPECT_TRUE(s.host->Lines("line ").empty());
    EXPECT_TRUE(s.client->Lines("line ").empty());

    // The session still works: the client's real hit is applied on both.
    s.client->Command("hit 0 30cal Round");
    ASSERT_NE(s.client->WaitFor("hit 0 "), "");
    for (int i = 0; i < 50 && Planes(*s.client)[0].health == before.health; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Planes(*s.client)[0].health, before.health - 10.0f);
    EXPECT_EQ(Planes(*s.host)[0].health, before.health - 10.0f);
}

} // namespace
