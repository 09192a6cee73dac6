// The received queue of the network session: worker threads append, the main thread takes from the head.
// Nodes are recycled through a free list; the queue refuses new messages beyond its limit. A thread may
// wait for the queue to hold a message; appending wakes it.
#pragma once

#include <condition_variable>
#include <cstdint>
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

    // Appends at the tail; false (the message stays the caller's) when the queue is full. A waiting thread
    // is woken when wake is set, else at the next Wake.
    bool Push(NetMessage* message, bool wake = true);
    // Wakes a waiting thread when the queue holds a message.
    void Wake();
    // Takes the head, or null when empty.
    NetMessage* Pop();
    // Appends every queued message to out, oldest first, and empties the queue; returns how many.
    template <typename List> int PopAll(List& out) {
        std::lock_guard lock(m_lock);
        int taken = m_count;
        while (Node* node = m_head) {
            out.push_back(node->message);
            m_head = node->next;
            node->next = m_free;
            m_free = node;
        }
        m_tail = nullptr;
        m_count = 0;
        return taken;
    }
    int Count();
    // Blocks until the queue holds a message or timeoutMs passes; true when it holds one.
    bool WaitForMessage(uint32_t timeoutMs);

private:
    struct Node {
        NetMessage* message;
        Node* next;
    };
    std::mutex m_lock;
    std::condition_variable m_arrived;
    int m_waiting = 0; // threads in WaitForMessage: only then does Push wake anyone
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    int m_count = 0;
};
