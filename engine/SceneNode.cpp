// Scene-node forwarding, child lists and deletion.
#include "engine/SceneNode.h"

SceneNode::~SceneNode() = default;

void SceneNode::OnKey(int key, bool down) {
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active)
            current->OnKey(key, down);
        child = current->m_nextSibling;
    }
}

void SceneNode::OnChar(int character) {
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active)
            current->OnChar(character);
        child = current->m_nextSibling;
    }
}

void SceneNode::OnMouseButton(int button, bool down) {
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active)
            current->OnMouseButton(button, down);
        child = current->m_nextSibling;
    }
}

void SceneNode::Update(float dt) {
    for (SceneNode* child = m_firstChild; child;) {
        SceneNode* current = child;
        if (current->m_active)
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
    if (!node || node->m_parent)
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
        last->DeleteChildren();
        delete last;
    }
}

bool SceneNode::IsActiveInTree() const {
    for (const SceneNode* n = this; n; n = n->m_parent)
        if (!n->m_active)
            return false;
    return true;
}
