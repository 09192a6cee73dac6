// The received queue of the network session: worker threads append, the main thread takes from the head.
// Nodes are recycled through a free list; the queue refuses new messages beyond its limit.
#pragma once

#include <mutex>

struct NetMessage;

class NetMessageQueue {
public:
    static constexpr int kMaxMessages = 4096;

    NetMessageQueue() = default;
    NetMessageQueue(const NetMessageQueue&) = delete;
    NetMessageQueue& operator=(const NetMessageQueue&) = delete;
    // Frees the nodes only; the caller empties the queue of messages first.
    ~NetMessageQueue();

    // Appends at the tail; false (the message stays the caller's) when the queue is full.
    bool Push(NetMessage* message);
    // Takes the head, or null when empty.
    NetMessage* Pop();
    int Count();

private:
    struct Node {
        NetMessage* message;
        Node* next;
    };
    std::mutex m_lock;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    int m_count = 0;
};
