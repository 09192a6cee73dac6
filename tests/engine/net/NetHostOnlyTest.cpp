// The messages only the host may send: the session hands a listener those of the host alone, on the host
// (its own looped back) and on a client, and refuses the others' with one line; other ids reach the
// listener from anyone.
#include "engine/core/MemoryManager.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScriptedSession.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kHostOnlyId = 0x0804;
constexpr int kAnyoneId = 0x0803;

class SenderRecorder : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        if (!message->isLocal)
            senders.push_back(message->sender);
    }
    std::vector<uint32_t> senders;
};

std::vector<uint8_t> BarePacket(int id) {
    std::vector<uint8_t> bytes(8, 0);
    NetPutU16(bytes.data(), static_cast<uint32_t>(id));
    return bytes;
}

TEST(NetHostOnly, OnlyTheHostsCopiesReachTheListenerOnTheHostAndOnAClient) {
    ASSERT_EQ(MemInit(), 0);
    {
        WorkFolder home;
        LogCapture capture;
        const uint32_t host = ScriptedSession::kHostId, client = ScriptedSession::kClientId,
                       other = ScriptedSession::kSecondClientId;
        const struct {
            const char* label;
            bool onHost;
            uint32_t sender;
            int id;
            bool delivered;
        } cases[] = {
            {"on the host, from a client", true, client, kHostOnlyId, false},
            {"on the host, from another client", true, other, kHostOnlyId, false},
            {"on the host, its own looped back", true, host, kHostOnlyId, true},
            {"on the host, any id from a client", true, client, kAnyoneId, true},
            {"on a client, from the host", false, host, kHostOnlyId, true},
            {"on a client, from another client", false, other, kHostOnlyId, false},
            {"on a client, its own looped back", false, client, kHostOnlyId, false},
            {"on a client, any id from another client", false, other, kAnyoneId, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            ScriptedSession net;
            if (c.onHost)
                net.Host();
            else
                net.Join();
            net.AddSecondClient();
            SenderRecorder recorder;
            net.session->AddListener(&recorder, 0xFF00, 0x0800, false);
            net.session->SetHostOnly({kHostOnlyId, 0x0802});
            net.Update();
            LogLines().clear();
            net.Receive(c.sender, BarePacket(c.id));
            net.Update();
            EXPECT_EQ(recorder.senders,
                      c.delivered ? std::vector<uint32_t>{c.sender} : std::vector<uint32_t>{});
            const std::string refusal = "NetSession: refused message 0x" +
                                        std::string(c.id == kHostOnlyId ? "0804" : "0803") + " from " +
                                        std::to_string(c.sender) + ": only the host sends it";
            EXPECT_EQ(LoggedLine(refusal), !c.delivered) << refusal;
            net.session->RemoveListener(&recorder);
        }
    }
    _MemShutdown();
}

TEST(NetHostOnly, NoMessageIsTheHostsOutsideASession) {
    ASSERT_EQ(MemInit(), 0);
    {
        WorkFolder home;
        ScriptedSession net;
        net.Join();
        NetMessage message;
        message.sender = ScriptedSession::kHostId;
        EXPECT_TRUE(net.session->IsFromHost(message));
        message.isLocal = true;
        EXPECT_FALSE(net.session->IsFromHost(message)) << "a message this machine posted";
        message.isLocal = false;
        net.session->Disconnect();
        EXPECT_FALSE(net.session->IsFromHost(message));
    }
    _MemShutdown();
}

} // namespace
