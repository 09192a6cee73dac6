// The scene-node tree. Every object that receives input, is updated each frame, draws or receives network
// messages is a SceneNode. Input and the per-frame update enter at the root (g_game) and pass down to
// active children in the order they were added; drawing goes through the engine's draw list instead.
#pragma once

struct RenderItem;
struct NetMessage;

class SceneNode {
public:
    SceneNode() = default;
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Virtual slots, in contract order. The base destructor leaves the tree alone: owners unlink first.
    virtual ~SceneNode();
    virtual void OnKey(int key, bool down);
    virtual void OnChar(int character);
    virtual void OnMouseButton(int button, bool down);
    virtual void Update(float dt);
    // Draws one draw item of this node; returns the number of primitives drawn.
    virtual int Render(RenderItem* item);
    virtual void SetActive(bool active);
    virtual void HandleNetMessage(NetMessage* message);

    // Appends a detached node at the end of the child list. Refuses (returns false) a node that already has
    // a parent, or that is this node or one of its ancestors.
    bool AddChild(SceneNode* node);
    // Unlinks the node from the child list and clears its parent; a node not in the list only loses its
    // parent.
    void RemoveChild(SceneNode* node);
    // Deletes every child, last added first, each subtree depth first; every node is out of its parent's
    // list before it is destroyed. During a walk of the tree (a forwarded key, character, mouse button or
    // update) the nodes are unlinked at once and destroyed, in the same order, when the outermost walk has
    // returned, so that the walk never reads a destroyed node.
    void DeleteChildren();
    // Unlinks node from its parent, deletes its children as DeleteChildren does, then deletes it; during a
    // walk the destruction waits for the outermost walk as above. Null does nothing.
    static void DeleteNode(SceneNode* node);
    // True while a walk of any tree is running.
    static bool IsWalking();
    // True when this node and every ancestor are active.
    bool IsActiveInTree() const;

    SceneNode* GetParent() const { return m_parent; }
    SceneNode* GetNextSibling() const { return m_nextSibling; }
    SceneNode* GetFirstChild() const { return m_firstChild; }
    bool IsActive() const { return m_active; }

protected:
    SceneNode* m_parent = nullptr;
    SceneNode* m_nextSibling = nullptr;
    SceneNode* m_firstChild = nullptr;
    bool m_active = true;

private:
    // Unlinks every child (last first, depth first) and destroys it, or queues it while a walk runs.
    void DetachAndDeleteChildren();
    static void Destroy(SceneNode* node);

    // Set once the node has been unlinked for a destruction that waits for the walk to end; walks skip it.
    bool m_deletePending = false;
};
