// The ENet transport's datagrams and messages, written and read.
#include "platform/enet/EnetWireFormat.h"

#include <cstring>

namespace platform::enetwire {

std::string ClipText(const std::string& text) {
    return text.substr(0, kMaxText);
}

void WriteText(ByteWriter& out, const std::string& text) {
    size_t size = text.size() < kMaxText ? text.size() : kMaxText;
    out.WriteU8(static_cast<uint8_t>(size));
    out.WriteBytes(text.data(), size);
}

bool ReadText(ByteReader& in, std::string& text) {
    uint8_t size = 0;
    if (!in.ReadU8(size))
        return false;
    const uint8_t* bytes = in.ReadBytes(size);
    if (!bytes)
        return false;
    text.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

void WritePlayer(ByteWriter& out, const PeerPlayerInfo& player) {
    out.WriteU32(player.id);
    out.WriteU8(player.isHost ? 1 : 0);
    WriteText(out, player.name);
    WriteText(out, player.data);
}

bool ReadPlayer(ByteReader& in, PeerPlayerInfo& player) {
    uint8_t host = 0;
    if (!in.ReadU32(player.id) || !in.ReadU8(host))
        return false;
    player.isHost = host != 0;
    return ReadText(in, player.name) && ReadText(in, player.data);
}

std::vector<uint8_t> QueryDatagram(const ApplicationId& application) {
    ByteWriter out;
    out.WriteBytes(kQueryMagic, sizeof kQueryMagic);
    out.WriteBytes(application.data(), application.size());
    return out.Take();
}

std::vector<uint8_t> AnswerDatagram(const ApplicationId& application, uint64_t instanceId, uint16_t port,
                                    const std::string& sessionName) {
    ByteWriter out;
    out.WriteBytes(kAnswerMagic, sizeof kAnswerMagic);
    out.WriteBytes(application.data(), application.size());
    out.WriteU64(instanceId);
    out.WriteU16(port);
    WriteText(out, sessionName);
    return out.Take();
}

bool IsSearchDatagram(const uint8_t* data, size_t size) {
    return size >= 4 && (std::memcmp(data, kQueryMagic, 4) == 0 || std::memcmp(data, kAnswerMagic, 4) == 0);
}

bool IsQuery(const uint8_t* data) {
    return std::memcmp(data, kQueryMagic, 4) == 0;
}

bool ReadSearchApplication(ByteReader& in, ApplicationId& application) {
    if (!in.ReadBytes(4))
        return false;
    const uint8_t* id = in.ReadBytes(application.size());
    if (!id)
        return false;
    std::memcpy(application.data(), id, application.size());
    return true;
}

bool ReadAnswer(ByteReader& in, FoundSession& found) {
    return in.ReadU64(found.instanceId) && in.ReadU16(found.address.port) && ReadText(in, found.sessionName);
}

std::vector<uint8_t> HelloMessage(const ApplicationId& application, const std::string& name,
                                  const std::string& data) {
    ByteWriter out;
    out.WriteU8(kHello);
    out.WriteBytes(application.data(), application.size());
    WriteText(out, name);
    WriteText(out, data);
    return out.Take();
}

bool ReadHello(ByteReader& in, ApplicationId& application, PeerPlayerInfo& joiner) {
    const uint8_t* id = in.ReadBytes(application.size());
    if (!id)
        return false;
    std::memcpy(application.data(), id, application.size());
    return ReadText(in, joiner.name) && ReadText(in, joiner.data);
}

std::vector<uint8_t> RefuseMessage(RefuseReason reason) {
    ByteWriter out;
    out.WriteU8(kRefuse);
    out.WriteU8(reason);
    return out.Take();
}

std::vector<uint8_t> WelcomeMessage(PeerId joiner, PeerId host,
                                    const std::map<PeerId, PeerPlayerInfo>& roster) {
    ByteWriter out;
    out.WriteU8(kWelcome);
    out.WriteU32(joiner);
    out.WriteU32(host);
    out.WriteU8(static_cast<uint8_t>(roster.size()));
    for (const auto& [id, player] : roster)
        WritePlayer(out, player);
    return out.Take();
}

bool ReadWelcome(ByteReader& in, PeerId& joiner, PeerId& host, std::vector<PeerPlayerInfo>& players) {
    uint8_t count = 0;
    if (!in.ReadU32(joiner) || !in.ReadU32(host) || !in.ReadU8(count))
        return false;
    players.clear();
    for (size_t i = 0; i < count; ++i) {
        PeerPlayerInfo player;
        if (!ReadPlayer(in, player))
            return false;
        player.isLocal = player.id == joiner;
        player.isHost = player.id == host;
        players.push_back(player);
    }
    return true;
}

std::vector<uint8_t> AddMessage(const PeerPlayerInfo& player) {
    ByteWriter out;
    out.WriteU8(kAdd);
    WritePlayer(out, player);
    return out.Take();
}

std::vector<uint8_t> RemoveMessage(PeerId id) {
    ByteWriter out;
    out.WriteU8(kRemove);
    out.WriteU32(id);
    return out.Take();
}

std::vector<uint8_t> EndMessage() {
    return {kEnd};
}

void WriteHostDataHeader(uint8_t* out, PeerId sender) {
    out[0] = kData;
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<uint8_t>(sender >> (8 * i));
}

void WriteMemberDataHeader(uint8_t* out, PeerId target, int options) {
    out[0] = kData;
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<uint8_t>(target >> (8 * i));
    out[5] = static_cast<uint8_t>(options);
}

std::vector<uint8_t> HostDataMessage(PeerId sender, const uint8_t* payload, size_t size) {
    std::vector<uint8_t> bytes(kHostDataHeaderSize + size);
    WriteHostDataHeader(bytes.data(), sender);
    if (size)
        std::memcpy(bytes.data() + kHostDataHeaderSize, payload, size);
    return bytes;
}

std::vector<uint8_t> MemberDataMessage(PeerId target, int options, const uint8_t* payload, size_t size) {
    std::vector<uint8_t> bytes(kMemberDataHeaderSize + size);
    WriteMemberDataHeader(bytes.data(), target, options);
    if (size)
        std::memcpy(bytes.data() + kMemberDataHeaderSize, payload, size);
    return bytes;
}

} // namespace platform::enetwire
