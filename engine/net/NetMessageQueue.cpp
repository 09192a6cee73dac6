// The received queue: a locked singly linked list with a free-node list.
#include "engine/net/NetMessageQueue.h"

NetMessageQueue::~NetMessageQueue() {
    for (Node* lists : {m_head, m_free})
        while (lists) {
            Node* next = lists->next;
            delete lists;
            lists = next;
        }
}

bool NetMessageQueue::Push(NetMessage* message, bool wake) {
    std::unique_lock lock(m_lock);
    if (m_count >= kMaxMessages)
        return false;
    Node* node = m_free;
    if (node)
        m_free = node->next;
    else
        node = new Node;
    node->message = message;
    node->next = nullptr;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    bool waiting = wake && m_waiting > 0 && m_count == 1;
    lock.unlock();
    if (waiting)
        m_arrived.notify_all();
    return true;
}

void NetMessageQueue::Wake() {
    std::unique_lock lock(m_lock);
    bool waiting = m_waiting > 0 && m_count > 0;
    lock.unlock();
    if (waiting)
        m_arrived.notify_all();
}

NetMessage* NetMessageQueue::Pop() {
    std::lock_guard lock(m_lock);
    Node* node = m_head;
    if (!node)
        return nullptr;
    m_head = node->next;
    if (!m_head)
        m_tail = nullptr;
    --m_count;
    NetMessage* message = node->message;
    node->next = m_free;
    m_free = node;
    return message;
}

int NetMessageQueue::Count() {
    std::lock_guard lock(m_lock);
    return m_count;
}

bool NetMessageQueue::WaitForMessage(uint32_t timeoutMs) {
    std::unique_lock lock(m_lock);
    ++m_waiting;
    bool arrived =
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_count > 0; });
    --m_waiting;
    return arrived;
}
