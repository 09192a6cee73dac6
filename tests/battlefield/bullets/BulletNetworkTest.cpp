// The shot announcement 0x701 on the scripted transport: which shots a networked game announces (one per
// type within 0.1 s, none of the enemy side or of remote copies, none in a single-player game), the bytes
// of the message, the remote copy a received one flies, and the messages refused.
#include "engine/core/MemoryManager.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/ByteReader.h"
#include "platform/ByteWriter.h"
#include "platform/headless/ScriptedPeerSession.h"
#include "platform/net/PeerSession.h"
#include "tests/support/battlefield/BulletsTestFixture.h"
#include "tests/support/engine/ScriptedSession.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using platform::Vec3;

namespace {

constexpr uint32_t kClientId = ScriptedSession::kClientId;

bool SessionIsSinglePlayer() {
    return !g_netSession || (!g_netSession->IsHost() && !g_netSession->IsClient());
}

const char* const kShots = "[Bullet]\nname = Round\ngravity = 0\nlife = 100\ndamage = 5\n"
                           "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
                           "[Bullet]\nname = Tracer Round\ngravity = 0\nlife = 100\ndamage = 5\n"
                           "type = STRIP\ntextureFile = Models\\Tracer.tga\nlength = 30\nwidth = 2\n";

// The bytes of a shot message.
std::vector<uint8_t> ShotBytes(int32_t index, uint8_t firedByPlayer, const Vec3& position,
                               const Vec3& velocity) {
    ByteWriter writer;
    writer.WriteU16(MSG_BULLET_FIRED);
    writer.WriteU32(0);
    writer.WriteI32(index);
    writer.WriteU8(firedByPlayer);
    for (float f : {position.x, position.y, position.z, velocity.x, velocity.y, velocity.z})
        writer.WriteF32(f);
    return writer.Bytes();
}

// A received message record with its bytes after it, as the session hands them over.
class HeldMessage {
public:
    explicit HeldMessage(const std::vector<uint8_t>& bytes)
        : m_storage(sizeof(NetMessage) + bytes.size() + 8) {
        m_message = new (m_storage.data()) NetMessage;
        m_message->size = static_cast<int>(bytes.size());
        m_message->id = bytes.size() >= 2 ? static_cast<int>(NetGetU16(bytes.data())) : 0;
        m_message->sender = kClientId;
        std::memcpy(m_message->Data(), bytes.data(), bytes.size());
    }
    NetMessage* get() { return m_message; }

private:
    std::vector<uint8_t> m_storage;
    NetMessage* m_message;
};

class BulletNetworkTest : public BulletsTest {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        BulletsTest::SetUp();
        LoadImpactWorld(kShots);
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    }
    void TearDown() override {
        BulletsTest::TearDown();
        network.End();
        _MemShutdown();
    }
    void Host() { network.Host(); }
    static platform::headless::ScriptedPeerSession* Peer() { return ScriptedSession::Peer(); }
    // The shot messages handed to the transport since the last call.
    std::vector<platform::headless::ScriptedPeerSession::Sent> TakeShots() {
        std::vector<platform::headless::ScriptedPeerSession::Sent> shots;
        for (; m_seen < Peer()->sent.size(); ++m_seen) {
            const auto& sent = Peer()->sent[m_seen];
            if (sent.bytes.size() >= 2 && NetGetU16(sent.bytes.data()) == MSG_BULLET_FIRED)
                shots.push_back(sent);
        }
        return shots;
    }
    int Index(const char* name) { return Bullet(name)->GetIndex(); }

    ScriptedSession network;
    size_t m_seen = 0;
};

} // namespace

TEST_F(BulletNetworkTest, ShotsOfThePlayersSideAreAnnouncedOncePerTypeWithinATenthOfASecond) {
    Host();
    BulletManager& shots = MakeBullets(SessionIsSinglePlayer);
    BulletType* round = Bullet("Round");
    BulletType* tracer = Bullet("Tracer Round");
    struct Step {
        const char* what;
        float dt; // the manager's update before the shot
        BulletType* type;
        bool firedByPlayer, remote;
        bool announced;
    } steps[] = {
        {"the first shot", 0, round, true, false, true},
        {"the same type in the same frame", 0, round, true, false, false},
        {"another type in the same frame", 0, tracer, true, false, true},
        {"back to the first type", 0, round, true, false, true},
        {"again within 0.1 s", 0.05f, round, true, false, false},
        {"still within 0.1 s", 0.05f, round, true, false, false},
        {"after 0.1 s", 0.02f, round, true, false, true},
        {"an enemy shot", 0.2f, tracer, false, false, false},
        {"a remote copy", 0.2f, tracer, true, true, false},
        {"the next shot of the player", 0, tracer, true, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.dt > 0)
            shots.Update(s.dt);
        const Vec3 position{1, 2, 3}, velocity{400, -500, 60};
        ASSERT_TRUE(shots.FireNoSpin(s.type, position, velocity, s.firedByPlayer, s.remote));
        const auto sent = TakeShots();
        ASSERT_EQ(sent.size(), s.announced ? 1u : 0u);
        if (!s.announced)
            continue;
        // To every player, without loopback; the 35 bytes of the message.
        EXPECT_EQ(sent[0].target, 0u);
        EXPECT_EQ(sent[0].options, platform::kPeerSendNoLoopback);
        ASSERT_EQ(sent[0].bytes.size(), 35u);
        ByteReader reader(sent[0].bytes.data(), sent[0].bytes.size());
        uint16_t id = 0;
        uint32_t header = 1;
        int32_t index = -1;
        uint8_t byPlayer = 0;
        float values[6] = {};
        reader.ReadU16(id);
        reader.ReadU32(header);
        reader.ReadI32(index);
        reader.ReadU8(byPlayer);
        for (float& f : values)
            reader.ReadF32(f);
        EXPECT_EQ(id, MSG_BULLET_FIRED);
        EXPECT_EQ(header, 0u);
        EXPECT_EQ(index, s.type->GetIndex());
        EXPECT_EQ(byPlayer, 1);
        EXPECT_EQ((Vec3{values[0], values[1], values[2]}), position);
        EXPECT_EQ((Vec3{values[3], values[4], values[5]}), velocity);
        EXPECT_FLOAT_EQ(shots.GetSendTimer(), 0);
        EXPECT_EQ(shots.GetLastSentType(), s.type->GetIndex());
    }
}

TEST_F(BulletNetworkTest, ASinglePlayerGameAnnouncesNothing) {
    BulletManager& shots = MakeBullets(SessionIsSinglePlayer);
    EXPECT_EQ(shots.GetLastSentType(), -1);
    ASSERT_TRUE(shots.FireNoSpin(Bullet("Round"), {}, {1, 0, 0}, true, false));
    EXPECT_EQ(shots.GetLastSentType(), -1);
    // A session that neither hosts nor joins is single-player too.
    platform::headless::ScriptedPeerSession::Install();
    network.session = std::make_unique<NetSession>();
    ASSERT_TRUE(shots.FireNoSpin(Bullet("Round"), {}, {1, 0, 0}, true, false));
    EXPECT_EQ(shots.GetLastSentType(), -1);
}

TEST_F(BulletNetworkTest, AReceivedShotFliesAsARemoteCopy) {
    Host();
    BulletManager& shots = MakeBullets(SessionIsSinglePlayer);
    HandOverTargets();
    const Vec3 position{100, 200, 300}, velocity{0, 1000, 0};
    Peer()->Receive(kClientId, ShotBytes(Index("Tracer Round"), 1, position, velocity));
    network.Update(0.01f);
    ASSERT_EQ(shots.CountActive(), 1);
    const BulletSlot& copy = shots.GetSlot(0);
    EXPECT_EQ(copy.type, Bullet("Tracer Round"));
    EXPECT_TRUE(copy.remote);
    EXPECT_TRUE(copy.firedByPlayer);
    EXPECT_TRUE(copy.verticalStrip);
    EXPECT_EQ(copy.Position(), position);
    EXPECT_EQ(copy.velocity, velocity);
    EXPECT_EQ(copy.spinRate, 0.0f);
    // Its strip stands upright; the copy is never announced again.
    ASSERT_NE(copy.drawItem, nullptr);
    EXPECT_EQ(copy.drawItem->corners[1], (Vec3{100, 230, 302}));
    EXPECT_TRUE(TakeShots().empty());
    // The targets are told it is a remote copy; it still ends on a hit.
    tanks.answer = kImpactTank;
    tanks.hitPoint = {100, 250, 300};
    calls.clear();
    shots.Update(0.1f);
    EXPECT_FALSE(copy.active);
    ASSERT_EQ(calls.size(), 3u);
    for (const bullettest::TargetCall& call : calls)
        EXPECT_TRUE(call.remote);
    EXPECT_EQ(Names(TakePlayed()), std::vector<std::string>{"Tank Puff"});
}

TEST_F(BulletNetworkTest, BadShotMessagesAreRefusedWithALogLine) {
    BulletManager& shots = MakeBullets(SessionIsSinglePlayer);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int round = Index("Round");
    const int impacts = database->Find("Default Impacts", "Impacts", false)->GetIndex();
    std::vector<uint8_t> shortMessage = ShotBytes(round, 1, {}, {});
    shortMessage.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string log;
    } cases[] = {
        {"34 bytes", shortMessage, "BulletManager: shot message of 34 bytes refused (35 expected)"},
        {"an index below the records", ShotBytes(-1, 1, {}, {}),
         "BulletManager: shot message refused: record -1 is no bullet type"},
        {"an index past the records", ShotBytes(database->GetRecordCount(), 1, {}, {}),
         "BulletManager: shot message refused: record " + std::to_string(database->GetRecordCount()) +
             " is no bullet type"},
        {"an impact table", ShotBytes(impacts, 1, {}, {}),
         "BulletManager: shot message refused: record " + std::to_string(impacts) + " is no bullet type"},
        {"a NaN position", ShotBytes(round, 1, {nan, 0, 0}, {}),
         "BulletManager: shot message refused: position or velocity not finite"},
        {"an infinite velocity", ShotBytes(round, 1, {}, {0, 0, -inf}),
         "BulletManager: shot message refused: position or velocity not finite"},
        {"an enemy-side shot", ShotBytes(round, 0, {}, {}),
         "BulletManager: shot message refused: fired-by-player byte 0"},
        {"a byte that is no flag", ShotBytes(round, 2, {}, {}),
         "BulletManager: shot message refused: fired-by-player byte 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldMessage message(c.bytes);
        shots.HandleNetMessage(message.get());
        EXPECT_EQ(shots.CountActive(), 0);
        EXPECT_TRUE(LoggedLine(c.log)) << c.log;
    }
    // Other ids of the band are not shots; a good one is taken.
    std::vector<uint8_t> other = ShotBytes(round, 1, {}, {});
    other[0] = 0x02;
    HeldMessage otherMessage(other);
    shots.HandleNetMessage(otherMessage.get());
    EXPECT_EQ(shots.CountActive(), 0);
    HeldMessage good(ShotBytes(round, 1, {5, 6, 7}, {1, 0, 0}));
    shots.HandleNetMessage(good.get());
    EXPECT_EQ(shots.CountActive(), 1);
}

TEST_F(BulletNetworkTest, TheListenerIsRegisteredOnceAndGoesWithTheManager) {
    Host();
    BulletManager& first = MakeBullets(SessionIsSinglePlayer);
    // A second Init does not register twice.
    first.Init(*database);
    Peer()->Receive(kClientId, ShotBytes(Index("Round"), 1, {}, {1, 0, 0}));
    network.Update(0.01f);
    EXPECT_EQ(first.CountActive(), 1);
    // Short messages of the id never reach the listener.
    std::vector<uint8_t> shortMessage = ShotBytes(Index("Round"), 1, {}, {});
    shortMessage.resize(20);
    Peer()->Receive(kClientId, shortMessage);
    network.Update(0.01f);
    EXPECT_FALSE(LogContains("shot message of 20 bytes"));
    // Deleted, the manager is no listener any more (a message for it would reach a deleted node).
    SceneNode::DeleteNode(bullets);
    bullets = nullptr;
    EXPECT_EQ(g_bulletManager, nullptr);
    Peer()->Receive(kClientId, ShotBytes(Index("Round"), 1, {}, {1, 0, 0}));
    network.Update(0.01f);
    BulletManager& second = MakeBullets(SessionIsSinglePlayer);
    Peer()->Receive(kClientId, ShotBytes(Index("Round"), 1, {}, {1, 0, 0}));
    network.Update(0.01f);
    EXPECT_EQ(second.CountActive(), 1);
}
