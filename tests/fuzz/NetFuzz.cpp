// Mutation fuzzing of incoming network packets under the sanitizers, at both levels. The transport's own
// messages (host searches and answers, a joiner's hello, the welcome with its roster, players added) are
// damaged and read by the wire format's readers. The game's traffic of a hosted session (plain and reliable
// messages, ordered streams with gaps, acknowledgements of what this side sent, long payloads) is damaged
// and played into the session from its players and from strangers, with frames in between that deliver,
// acknowledge, reorder and resend. No packet may touch memory outside its bytes or its block of the
// network heap, and afterwards the session must still deliver a good packet and give every heap block back
// when it ends.
// Usage: net_fuzz [iterations]
#include "engine/core/MemoryManager.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/ByteReader.h"
#include "platform/enet/EnetWireFormat.h"
#include "platform/headless/ScriptedPeerSession.h"
#include "platform/headless/TestClock.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ByteMutator.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::headless::ScriptedPeerSession;

constexpr uint32_t kLocal = 0x100;
constexpr uint32_t kRemote = 0x200;
constexpr uint32_t kOther = 0x300;
constexpr int kCheckedId = 0x0210;

// Reads every byte a message says it has, as a game listener would, and the player of system messages.
class ReadingListener : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        ++messages;
        const uint8_t* data = message->Data();
        for (int i = 0; i < message->size; ++i)
            sum += data[i];
        if (NetPlayer* player = message->Player())
            sum += player->id;
        if (!message->isLocal && message->id == kCheckedId && message->size < 10)
            tooShort = true;
    }
    int messages = 0;
    uint32_t sum = 0;
    bool tooShort = false;
};

std::vector<uint8_t> Packet(int id, uint32_t header, const std::string& payload) {
    std::vector<uint8_t> bytes(6 + payload.size());
    NetPutU16(bytes.data(), static_cast<uint32_t>(id));
    NetPutU32(bytes.data() + 2, header);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 6);
    return bytes;
}

uint32_t Reliable(uint32_t sequence, bool ordered) {
    return (sequence << kNetSequenceShift) | kNetHeaderReliable | kNetHeaderLoopback |
           (ordered ? kNetHeaderOrdered : 0);
}

// The valid traffic the mutations start from.
std::vector<std::vector<uint8_t>> Corpus() {
    std::vector<std::vector<uint8_t>> corpus = {
        Packet(0x0201, 0, "plain"),
        Packet(0x0001, kNetHeaderLoopback, std::string("\x00\x00\x80\x3f", 4)),
        Packet(kCheckedId, 0, "long enough"),
        Packet(0x0105, 0, std::string(300, 'x')),
        Packet(MSG_ACK, kNetHeaderAck | (1u << kNetSequenceShift), ""),
        Packet(MSG_PLAYER_CREATED, 8, "12345678"),
    };
    for (uint32_t sequence = 1; sequence <= 6; ++sequence) {
        corpus.push_back(Packet(0x0301, Reliable(sequence, true), "ordered " + std::to_string(sequence)));
        corpus.push_back(Packet(0x0302, Reliable(sequence, false), "reliable"));
        corpus.push_back(Packet(MSG_ACK, kNetHeaderAck | (sequence << kNetSequenceShift), ""));
        corpus.push_back(
            Packet(MSG_ACK, kNetHeaderAck | kNetHeaderOrdered | (sequence << kNetSequenceShift), ""));
    }
    corpus.push_back(Packet(0x0301, Reliable(NetSession::kOrderedWindow + 3, true), "far ahead"));
    return corpus;
}

// The transport's messages, as its hosts and joiners write them.
std::vector<std::vector<uint8_t>> WireCorpus() {
    using namespace platform::enetwire;
    platform::ApplicationId application{};
    for (size_t i = 0; i < application.size(); ++i)
        application[i] = static_cast<uint8_t>(i * 17 + 3);
    std::map<platform::PeerId, platform::PeerPlayerInfo> roster;
    roster[1] = {1, "Hana", "10.0.0.1", false, true};
    roster[7] = {7, "Ivo", "", false, false};
    roster[9] = {9, std::string(kMaxText, 'n'), std::string(40, 'd'), false, false};
    const uint8_t payload[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    return {QueryDatagram(application),
            AnswerDatagram(application, 0x1122334455667788ull, 52973, "Coast"),
            AnswerDatagram(application, 1, 0, ""),
            HelloMessage(application, "Ivo", "10.0.0.2"),
            RefuseMessage(kRefuseFull),
            WelcomeMessage(7, 1, roster),
            AddMessage(roster[9]),
            RemoveMessage(7),
            EndMessage(),
            HostDataMessage(7, payload, sizeof payload),
            MemberDataMessage(0, 3, payload, sizeof payload)};
}

// Reads a datagram or message as the transport does: search datagrams by their magic, messages by their
// type byte. Returns how many fields were read whole, so that nothing is optimised away.
size_t ReadWireMessage(const std::vector<uint8_t>& bytes) {
    using namespace platform::enetwire;
    size_t fields = 0;
    if (IsSearchDatagram(bytes.data(), bytes.size())) {
        ByteReader in(bytes.data() + 4, bytes.size() - 4);
        platform::ApplicationId application;
        if (ReadSearchApplication(in, application) && !IsQuery(bytes.data())) {
            platform::FoundSession found;
            fields += ReadAnswer(in, found) ? 1 + found.sessionName.size() : 0;
        }
        return fields;
    }
    if (bytes.empty())
        return 0;
    ByteReader in(bytes.data() + 1, bytes.size() - 1);
    switch (bytes[0]) {
    case kHello: {
        platform::ApplicationId application;
        platform::PeerPlayerInfo joiner;
        fields += ReadHello(in, application, joiner) ? 1 + joiner.name.size() + joiner.data.size() : 0;
        break;
    }
    case kWelcome: {
        platform::PeerId joiner = 0, host = 0;
        std::vector<platform::PeerPlayerInfo> players;
        if (ReadWelcome(in, joiner, host, players))
            for (const platform::PeerPlayerInfo& player : players)
                fields += 1 + player.name.size() + player.data.size();
        break;
    }
    case kAdd: {
        platform::PeerPlayerInfo player;
        fields += ReadPlayer(in, player) ? 1 + player.name.size() : 0;
        break;
    }
    default: {
        std::string text;
        uint32_t value = 0;
        fields += in.ReadU32(value) ? 1 : 0;
        fields += ReadText(in, text) ? 1 + text.size() : 0;
        break;
    }
    }
    return fields;
}

struct Run {
    std::unique_ptr<NetSession> session;
    ReadingListener listener;

    ScriptedPeerSession* Peer() { return ScriptedPeerSession::Last(); }
    void Frame(uint32_t ms) {
        platform::headless::AdvanceTestTime(ms);
        session->Update(static_cast<float>(ms) * 0.001f);
    }
    bool Start() {
        session = std::make_unique<NetSession>();
        session->SetPlayerName("Hana");
        session->SetSessionName("Hana");
        session->AddListener(&listener, 0, 0, true);
        session->SetMessageMinLength(kCheckedId, 10);
        if (session->Host(NetSession::kTcpIpPort).code != 0)
            return false;
        Peer()->AddPlayer(kLocal, "Hana", "10.0.0.1", true, true);
        Peer()->AddPlayer(kRemote, "Ivo", "10.0.0.2", false, false);
        Peer()->AddPlayer(kOther, "Ola", "10.0.0.3", false, false);
        Frame(16);
        return true;
    }
    // Reliable sends of this side, so that acknowledgements find something pending.
    void SendSome(int count) {
        for (int i = 0; i < count; ++i) {
            uint8_t buffer[16] = {};
            session->Send(0x0400 + i, i % 2 ? kRemote : 0, buffer, sizeof buffer,
                          NET_SEND_RELIABLE | (i % 3 ? NET_SEND_ORDERED : 0), 0);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 300000;
    WorkFolder folder;
    platform::headless::InstallTestClock(1000);
    if (MemInit() != 0) {
        std::fprintf(stderr, "net_fuzz: the network heap did not start\n");
        return 1;
    }
    ScriptedPeerSession::Install();

    std::mt19937 wireRng(20261216);
    const std::vector<std::vector<uint8_t>> wire = WireCorpus();
    size_t wireFields = 0;
    for (int i = 0; i < iterations / 2; ++i)
        wireFields += ReadWireMessage(fuzzing::Mutate(wire[static_cast<size_t>(i) % wire.size()], wireRng));

    const std::vector<std::vector<uint8_t>> corpus = Corpus();
    const uint32_t senders[] = {kRemote, kOther, kRemote, kLocal, 0x999};
    std::mt19937 rng(20261216);
    Run run;
    if (!run.Start())
        return 1;
    run.SendSome(8);
    for (int i = 0; i < iterations; ++i) {
        const std::vector<uint8_t>& good = corpus[rng() % corpus.size()];
        const std::vector<uint8_t> bytes = rng() % 8 == 0 ? good : fuzzing::Mutate(good, rng);
        run.Peer()->Receive(senders[rng() % 5], bytes);
        if (i % 16 == 0)
            run.Frame(i % 256 == 0 ? 700 : 20);
        if (i % 512 == 0)
            run.SendSome(4);
        // Now and then a player leaves and comes back, or the whole session ends with traffic queued.
        if (i % 4096 == 2048) {
            run.Peer()->RemovePlayer(kOther);
            run.Frame(20);
            run.Peer()->AddPlayer(kOther, "Ola", "10.0.0.3", false, false);
        }
        if (i % 16384 == 16383) {
            run.session->Disconnect();
            if (!run.Start())
                return 1;
        }
        run.Peer()->sent.clear();
    }
    run.Frame(20);

    // Still a working session: a good reliable packet of a new player is delivered and acknowledged.
    const uint32_t newcomer = 0x400;
    run.Peer()->AddPlayer(newcomer, "Uma", "10.0.0.4", false, false);
    run.Frame(20);
    const int before = run.listener.messages;
    run.Peer()->Receive(newcomer, Packet(0x0201, Reliable(1, false), "after"));
    run.Frame(20);
    if (run.listener.messages != before + 1 || run.Peer()->sent.empty()) {
        std::fprintf(stderr, "net_fuzz: the session no longer delivers a good packet\n");
        return 1;
    }
    if (run.listener.tooShort) {
        std::fprintf(stderr, "net_fuzz: a message shorter than its minimum length reached a listener\n");
        return 1;
    }
    run.session->Disconnect();
    run.session.reset();
    if (MemFreeBlockCount() != 1) {
        std::fprintf(stderr, "net_fuzz: %zu heap blocks after the session ended, 1 expected\n",
                     static_cast<size_t>(MemFreeBlockCount()));
        return 1;
    }
    _MemShutdown();
    platform::SetPeerSessionFactory(nullptr);
    platform::headless::RemoveTestClock();
    std::printf("net_fuzz: %d transport messages (%zu fields read), %d session packets (%d messages "
                "delivered), none crashed [%08x]\n",
                iterations / 2, wireFields, iterations, run.listener.messages, run.listener.sum);
    return 0;
}
