// The ENet transport's wire format: what its hosts and joiners send each other, little-endian throughout.
//
// Host searches are raw UDP datagrams beside ENet's own traffic: a query is "KVQ1" and the application id;
// an answer is "KVA1", the application id, the hosted session's instance id (u64), the port to connect to
// (u16, 0: where the answer came from) and the session name. Everything else is an ENet packet whose first
// byte is a MessageType. A text is a length byte and at most kMaxText bytes; a player is its id (u32), a
// host flag (u8), its name and its data.
#pragma once

#include "platform/ByteReader.h"
#include "platform/ByteWriter.h"
#include "platform/net/PeerSession.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::enetwire {

constexpr uint8_t kQueryMagic[4] = {'K', 'V', 'Q', '1'};
constexpr uint8_t kAnswerMagic[4] = {'K', 'V', 'A', '1'};
constexpr size_t kMaxText = 255;
// The data of ENet's connect request: a connection without it is not one of ours.
constexpr uint32_t kConnectMagic = 0x4B564E31u;
// The data of every disconnection the host starts (a refusal, the session's end). ENet does not match a
// connection still being made against the session it belongs to, so a resent disconnection from an
// earlier, refused attempt can reach the next attempt made from the same socket: a joiner that sees this
// before its own connection is made knows it for such a leftover.
constexpr uint32_t kHostLetGoMagic = 0x4B564E32u;
// Control messages travel reliably on channel 0, player datagrams unsequenced on channel 1.
constexpr uint8_t kControlChannel = 0;
constexpr uint8_t kDataChannel = 1;
constexpr size_t kChannelCount = 2;

enum MessageType : uint8_t {
    kHello = 1,   // joiner -> host: application id, name, data
    kRefuse = 2,  // host -> joiner: reason
    kWelcome = 3, // host -> joiner: your id, host id, player count, the players
    kAdd = 4,     // host -> members: one new player
    kRemove = 5,  // host -> members: the id of a player that left
    kEnd = 6,     // host -> members: the session is over
    kData = 7,    // joiner -> host: target, options, payload; host -> joiner: sender, payload
};

enum RefuseReason : uint8_t { kRefuseFull = 1, kRefuseRejected = 2 };

// The text cut to kMaxText bytes, as it travels.
std::string ClipText(const std::string& text);
void WriteText(ByteWriter& out, const std::string& text);
bool ReadText(ByteReader& in, std::string& text);
// Id, host flag, name and data; isLocal is not sent.
void WritePlayer(ByteWriter& out, const PeerPlayerInfo& player);
bool ReadPlayer(ByteReader& in, PeerPlayerInfo& player);

// Search datagrams. IsSearchDatagram: the datagram starts with either magic (the transport takes it off
// ENet's socket); ReadSearchApplication: it is complete up to its application id, which it returns.
std::vector<uint8_t> QueryDatagram(const ApplicationId& application);
std::vector<uint8_t> AnswerDatagram(const ApplicationId& application, uint64_t instanceId, uint16_t port,
                                    const std::string& sessionName);
bool IsSearchDatagram(const uint8_t* data, size_t size);
bool IsQuery(const uint8_t* data);
bool ReadSearchApplication(ByteReader& in, ApplicationId& application);
// The rest of an answer after the application id: instance id, port and session name.
bool ReadAnswer(ByteReader& in, FoundSession& found);

// Messages. Each starts with its type byte; the readers take the bytes after it.
std::vector<uint8_t> HelloMessage(const ApplicationId& application, const std::string& name,
                                  const std::string& data);
bool ReadHello(ByteReader& in, ApplicationId& application, PeerPlayerInfo& joiner);
std::vector<uint8_t> RefuseMessage(RefuseReason reason);
// The whole roster (at most 255 players), the joiner's and the host's ids first.
std::vector<uint8_t> WelcomeMessage(PeerId joiner, PeerId host,
                                    const std::map<PeerId, PeerPlayerInfo>& roster);
// The players as sent (no id checked), their isLocal and isHost set from the two ids.
bool ReadWelcome(ByteReader& in, PeerId& joiner, PeerId& host, std::vector<PeerPlayerInfo>& players);
std::vector<uint8_t> AddMessage(const PeerPlayerInfo& player);
std::vector<uint8_t> RemoveMessage(PeerId id);
std::vector<uint8_t> EndMessage();
// A datagram relayed by the host, with the player it came from.
std::vector<uint8_t> HostDataMessage(PeerId sender, const uint8_t* payload, size_t size);
// A joiner's datagram for the host to deliver: target 0 is every player.
std::vector<uint8_t> MemberDataMessage(PeerId target, int options, const uint8_t* payload, size_t size);
// The same two messages written in place: the header's bytes, then the payload follows.
constexpr size_t kHostDataHeaderSize = 5;
constexpr size_t kMemberDataHeaderSize = 6;
void WriteHostDataHeader(uint8_t* out, PeerId sender);
void WriteMemberDataHeader(uint8_t* out, PeerId target, int options);

} // namespace platform::enetwire
