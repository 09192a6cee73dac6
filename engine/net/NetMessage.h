// The game's network packet: a 16-bit message id and a 32-bit header in front of the payload, the send
// flags, the session's own message ids, and NetMessage, one received or locally posted packet.
#pragma once

#include <cstdint>
#include <cstring>

class NetPlayer;

// Packet layout (little-endian): id at byte 0, NetHeader at byte 2, payload from byte 6.
constexpr int kNetHeaderSize = 6;
// NetHeader bits; bits 4-31 hold the sequence number of a reliable packet.
constexpr uint32_t kNetHeaderAck = 1;
constexpr uint32_t kNetHeaderReliable = 2;
constexpr uint32_t kNetHeaderOrdered = 4;
constexpr uint32_t kNetHeaderLoopback = 8;
constexpr int kNetSequenceShift = 4;
constexpr uint32_t kNetSequenceMask = 0x0FFFFFFFu;

// Send flags.
constexpr int NET_SEND_RELIABLE = 1;
constexpr int NET_SEND_HIGH_PRIORITY = 2;
constexpr int NET_SEND_ORDERED = 4;
constexpr int NET_SEND_NO_LOOPBACK = 8;

// Ids from 0xFF00 on belong to the session. The three system messages are made on this machine only and
// carry at byte 6 a NetPlayer pointer (8 bytes) holding one reference, or null.
constexpr int kNetSessionIdBase = 0xFF00;
constexpr int MSG_PLAYER_CREATED = 0xFF01;
constexpr int MSG_PLAYER_DESTROYED = 0xFF02;
constexpr int MSG_SESSION_TERMINATED = 0xFF03;
constexpr int MSG_ACK = 0xFFDD;
constexpr int kNetSystemMessageSize = 14;
constexpr int kNetAckSize = 6;

// A received or posted packet. The record and its bytes are one block of the network heap; the bytes
// (the whole packet, header included) follow the record.
struct NetMessage {
    float deliveryTime = 0;
    uint32_t sender = 0;  // the sending player's id (the local player for posted messages)
    int size = 0;         // bytes of the packet, header included
    int id = 0;           // the packet's first 16 bits
    bool isLocal = false; // posted by this machine (a system message), never from the network

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint32_t Header() const {
        const uint8_t* d = Data();
        return d[2] | (d[3] << 8) | (d[4] << 16) | (static_cast<uint32_t>(d[5]) << 24);
    }
    // The player of a local system message (null for others or when a listener took the reference).
    NetPlayer* Player() const {
        if (!isLocal || size < kNetSystemMessageSize)
            return nullptr;
        NetPlayer* player;
        std::memcpy(&player, Data() + 6, sizeof player);
        return player;
    }
    // Clears the player field: the caller has taken over (or released) the reference.
    void ClearPlayer() {
        if (isLocal && size >= kNetSystemMessageSize)
            std::memset(Data() + 6, 0, sizeof(NetPlayer*));
    }
};

// Little-endian field access for packet builders and readers.
inline void NetPutU16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
inline void NetPutU32(uint8_t* at, uint32_t value) {
    NetPutU16(at, value);
    NetPutU16(at + 2, value >> 16);
}
inline uint32_t NetGetU16(const uint8_t* at) {
    return at[0] | (at[1] << 8);
}
inline uint32_t NetGetU32(const uint8_t* at) {
    return NetGetU16(at) | (NetGetU16(at + 2) << 16);
}
// A float as its 32 IEEE bits, little-endian: the encoding of ByteWriter::WriteF32 and ByteReader::ReadF32
// at a fixed offset of a packet.
inline void NetPutF32(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    NetPutU32(at, bits);
}
inline float NetGetF32(const uint8_t* at) {
    const uint32_t bits = NetGetU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// A text field that need not end inside its fieldSize bytes, copied into out (outSize bytes, 1 or more)
// up to its terminator, the field's end or outSize - 1 characters, and terminated.
inline void NetCopyText(char* out, int outSize, const uint8_t* field, int fieldSize) {
    int n = 0;
    const int limit = outSize - 1 < fieldSize ? outSize - 1 : fieldSize;
    while (n < limit && field[n])
        ++n;
    std::memcpy(out, field, static_cast<size_t>(n));
    out[n] = 0;
}
