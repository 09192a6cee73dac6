// The game object's core messages: the time scale only from a player of the session, of the right length
// and within [0, 8]; the HUD text bounded by the message; system messages hand their player reference
// back; the single-player test.
#include "engine/core/MemoryManager.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/headless/ScriptedPeerSession.h"
#include "platform/headless/TestClock.h"
#include "tests/support/game/GameFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using platform::headless::ScriptedPeerSession;

constexpr uint32_t kLocal = 0x100;
constexpr uint32_t kRemote = 0x200;
constexpr uint32_t kStranger = 0x300;

// A message record as the session hands it over: the record followed by the packet's bytes.
class Message {
public:
    Message(int id, uint32_t sender, const std::vector<uint8_t>& payload, bool isLocal = false)
        : m_storage(sizeof(NetMessage) + 6 + payload.size() + 8) {
        m_message = new (m_storage.data()) NetMessage;
        m_message->id = id;
        m_message->sender = sender;
        m_message->size = static_cast<int>(6 + payload.size());
        m_message->isLocal = isLocal;
        NetPutU16(m_message->Data(), static_cast<uint32_t>(id));
        // std::copy: an empty payload's data() may be null, which memcpy may not be given.
        std::copy(payload.begin(), payload.end(), m_message->Data() + 6);
    }
    NetMessage* operator->() { return m_message; }
    NetMessage& operator*() { return *m_message; }

private:
    std::vector<uint8_t> m_storage;
    NetMessage* m_message;
};

std::vector<uint8_t> FloatBytes(float value, size_t size = 4) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<uint8_t> bytes(size, 0);
    for (size_t i = 0; i < 4 && i < size; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return bytes;
}

class CoreMessageTest : public gametest::GameTestBase {
protected:
    void SetUp() override {
        GameTestBase::SetUp();
        ASSERT_EQ(MemInit(), 0);
        ScriptedPeerSession::Install();
        platform::headless::InstallTestClock(1000);
        session = std::make_unique<NetSession>();
        ASSERT_EQ(session->Host(NetSession::kTcpIpPort).code, 0);
        ScriptedPeerSession::Last()->AddPlayer(kLocal, "Hana", "10.0.0.1", true, true);
        ScriptedPeerSession::Last()->AddPlayer(kRemote, "Ivo", "10.0.0.2", false, false);
        platform::headless::AdvanceTestTime(16);
        session->Update(0.016f);
    }
    void TearDown() override {
        session.reset();
        platform::SetPeerSessionFactory(nullptr);
        platform::headless::RemoveTestClock();
        _MemShutdown();
        GameTestBase::TearDown();
    }
    std::unique_ptr<NetSession> session;
};

TEST_F(CoreMessageTest, TimeScaleOnlyFromAPlayerWithAFiniteScaleUpToEight) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        uint32_t sender;
        std::vector<uint8_t> payload;
        bool isLocal;
        float expected; // the scale afterwards, from 1
    };
    const std::vector<Case> cases = {
        {"half from the remote player", kRemote, FloatBytes(0.5f), false, 0.5f},
        {"zero stops the game clock", kRemote, FloatBytes(0.0f), false, 0.0f},
        {"eight is the largest", kRemote, FloatBytes(8.0f), false, 8.0f},
        {"from the local player", kLocal, FloatBytes(2.0f), false, 2.0f},
        {"above eight", kRemote, FloatBytes(8.01f), false, 1.0f},
        {"huge", kRemote, FloatBytes(1e30f), false, 1.0f},
        {"negative", kRemote, FloatBytes(-0.5f), false, 1.0f},
        {"negative zero is zero", kRemote, FloatBytes(-0.0f), false, 0.0f},
        {"not a number", kRemote, FloatBytes(nan), false, 1.0f},
        {"infinite", kRemote, FloatBytes(inf), false, 1.0f},
        {"short by a byte", kRemote, FloatBytes(2.0f, 3), false, 1.0f},
        {"no value", kRemote, {}, false, 1.0f},
        {"a byte too many", kRemote, FloatBytes(2.0f, 5), false, 1.0f},
        {"not a player of the session", kStranger, FloatBytes(2.0f), false, 1.0f},
        {"made on this machine", kLocal, FloatBytes(2.0f), true, 1.0f},
    };
    for (const Case& c : cases) {
        gametest::TestGame game;
        game.SetTimeScale(1.0f);
        Message message(0x0001, c.sender, c.payload, c.isLocal);
        game.HandleNetMessage(&*message);
        EXPECT_EQ(game.GetTimeScale(), c.expected) << c.label;
    }
}

TEST(HudText, IsBoundedByTheMessageLength) {
    struct Case {
        const char* label;
        std::string payload;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"terminated", std::string("Hello\0", 6), true, "Hello"},
        {"no terminator", "Hello", true, "Hello"},
        {"stops at the first terminator", std::string("A\0BC\0", 5), true, "A"},
        {"only the terminator", std::string("\0", 1), true, ""},
        {"no text at all", "", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> payload(c.payload.begin(), c.payload.end());
        Message message(0x0002, kRemote, payload);
        std::string text = "unchanged";
        EXPECT_EQ(ReadHudText(*message, text), c.ok) << c.label;
        EXPECT_EQ(text, c.text) << c.label;
    }
}

TEST(HudText, NeverReadsPastTheMessage) {
    // The bytes after the message hold no terminator either: the text ends with the message.
    std::vector<uint8_t> payload(40, 'x');
    Message message(0x0002, kRemote, payload);
    std::memset(message->Data() + message->size, 'y', 8);
    std::string text;
    ASSERT_TRUE(ReadHudText(*message, text));
    EXPECT_EQ(text, std::string(40, 'x'));
}

TEST_F(CoreMessageTest, SystemMessagesHandThePlayerReferenceBack) {
    for (int id : {MSG_PLAYER_CREATED, MSG_PLAYER_DESTROYED, MSG_SESSION_TERMINATED}) {
        NetPlayer* player = session->FindPlayer(kRemote);
        ASSERT_NE(player, nullptr);
        int references = player->references;
        std::vector<uint8_t> payload(8);
        std::memcpy(payload.data(), &player, sizeof player);
        Message message(id, kLocal, payload, true);
        gametest::TestGame game;
        game.HandleNetMessage(&*message);
        EXPECT_EQ(message->Player(), nullptr) << std::hex << id;
        EXPECT_EQ(player->references, references - 1) << std::hex << id;
    }
    Message empty(MSG_SESSION_TERMINATED, kLocal, std::vector<uint8_t>(8), true);
    gametest::TestGame game;
    game.HandleNetMessage(&*empty);
    EXPECT_EQ(empty->Player(), nullptr);
}

TEST_F(CoreMessageTest, SinglePlayerOnlyWithoutHostingOrJoining) {
    EXPECT_FALSE(IsSinglePlayerSession());
    session->Disconnect();
    EXPECT_TRUE(IsSinglePlayerSession());
    session.reset();
    EXPECT_TRUE(IsSinglePlayerSession());
}

} // namespace
