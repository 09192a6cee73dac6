// Scene-node forwarding, child lists and deletion.
#include "engine/core/SceneNode.h"

#include <vector>

namespace {
// Depth of the walks running now, and the nodes whose destruction waits for the outermost one to return,
// in destruction order.
int g_walkDepth = 0;
std::vector<SceneNode*> g_pendingDestruction;

struct WalkScope {
    WalkScope() { ++g_walkDepth; }
    ~WalkScope() {
        if (--g_walkDepth != 0)
            return;
        // Destructors run outside any walk; one that deletes more nodes does so at once.
        std::vector<SceneNode*> pending;
        pending.swap(g_pendingDestruction);
        for (SceneNode* node : pending)
            delete node;
    }
};
} // namespace

SceneNode::~SceneNode() = default;

void SceneNode::OnKey(int key, bool down) {
    WalkScope walk;
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active && !current->m_deletePending)
            current->OnKey(key, down);
        child = current->m_nextSibling;
    }
}

void SceneNode::OnChar(int character) {
    WalkScope walk;
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active && !current->m_deletePending)
            current->OnChar(character);
        child = current->m_nextSibling;
    }
}

void SceneNode::OnMouseButton(int button, bool down) {
    WalkScope walk;
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active && !current->m_deletePending)
            current->OnMouseButton(button, down);
        child = current->m_nextSibling;
    }
}

void SceneNode::Update(float dt) {
    WalkScope walk;
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active && !current->m_deletePending)
            current->Update(dt);
        child = current->m_nextSibling;
    }
}

int SceneNode::Render(RenderItem*) {
    return 0;
}

void SceneNode::SetActive(bool active) {
    m_active = active;
}

void SceneNode::HandleNetMessage(NetMessage*) {}

bool SceneNode::AddChild(SceneNode* node) {
    if (!node || node->m_parent || node->m_deletePending)
        return false;
    for (const SceneNode* n = this; n; n = n->m_parent)
        if (n == node)
            return false;
    node->m_nextSibling = nullptr;
    node->m_parent = this;
    if (!m_firstChild) {
        m_firstChild = node;
    } else {
        SceneNode* last = m_firstChild;
        while (last->m_nextSibling)
            last = last->m_nextSibling;
        last->m_nextSibling = node;
    }
    return true;
}

void SceneNode::RemoveChild(SceneNode* node) {
    if (!node)
        return;
    if (m_firstChild == node) {
        m_firstChild = node->m_nextSibling;
    } else {
        for (SceneNode* n = m_firstChild; n; n = n->m_nextSibling) {
            if (n->m_nextSibling == node) {
                n->m_nextSibling = node->m_nextSibling;
                break;
            }
        }
    }
    node->m_parent = nullptr;
}

void SceneNode::DeleteChildren() {
    DetachAndDeleteChildren();
}

void SceneNode::DetachAndDeleteChildren() {
    while (m_firstChild) {
        SceneNode* prev = nullptr;
        SceneNode* last = m_firstChild;
        while (last->m_nextSibling) {
            prev = last;
            last = last->m_nextSibling;
        }
        if (prev)
            prev->m_nextSibling = nullptr;
        else
            m_firstChild = nullptr;
        last->m_parent = nullptr;
        last->DetachAndDeleteChildren();
        Destroy(last);
    }
}

void SceneNode::Destroy(SceneNode* node) {
    if (g_walkDepth > 0) {
        node->m_deletePending = true;
        g_pendingDestruction.push_back(node);
    } else {
        delete node;
    }
}

void SceneNode::DeleteNode(SceneNode* node) {
    if (!node || node->m_deletePending)
        return;
    if (node->m_parent)
        node->m_parent->RemoveChild(node);
    node->DetachAndDeleteChildren();
    Destroy(node);
}

bool SceneNode::IsWalking() {
    return g_walkDepth > 0;
}

bool SceneNode::IsActiveInTree() const {
    for (const SceneNode* n = this; n; n = n->m_parent)
        if (!n->m_active)
            return false;
    return true;
}
