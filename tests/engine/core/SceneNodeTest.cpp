// The scene-node tree: forwarding order, activity, adding, removing and deleting, also during a walk.
#include "engine/core/SceneNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

class TestNode : public SceneNode {
public:
    explicit TestNode(std::string name) : m_name(std::move(name)) {}
    ~TestNode() override {
        g_events.push_back("~" + m_name);
        if (onDestroy)
            onDestroy();
    }
    void Update(float dt) override {
        g_events.push_back(m_name);
        if (onUpdate)
            onUpdate();
        SceneNode::Update(dt);
    }
    void OnKey(int key, bool down) override {
        g_events.push_back(m_name + ":key" + std::to_string(key) + (down ? "d" : "u"));
        SceneNode::OnKey(key, down);
    }
    void OnChar(int character) override {
        g_events.push_back(m_name + ":char" + std::to_string(character));
        SceneNode::OnChar(character);
    }
    void OnMouseButton(int button, bool down) override {
        g_events.push_back(m_name + ":mouse" + std::to_string(button) + (down ? "d" : "u"));
        SceneNode::OnMouseButton(button, down);
    }
    std::function<void()> onUpdate;
    std::function<void()> onDestroy;

private:
    std::string m_name;
};

// A node that swallows keys: neither acts nor forwards.
class SwallowingNode : public TestNode {
public:
    using TestNode::TestNode;
    void OnKey(int, bool) override {}
};

struct SceneNodeTest : ::testing::Test {
    void SetUp() override { g_events.clear(); }
    void TearDown() override { root.DeleteChildren(); }
    TestNode* Add(SceneNode& parent, const std::string& name) {
        auto* node = new TestNode(name);
        EXPECT_TRUE(parent.AddChild(node));
        return node;
    }
    SceneNode root;
};

using Events = std::vector<std::string>;

TEST_F(SceneNodeTest, UpdatesReachActiveChildrenInAddOrderDepthFirst) {
    TestNode* a = Add(root, "a");
    Add(*a, "a1");
    Add(*a, "a2");
    Add(root, "b");
    Add(root, "c");
    Add(root, "d"); // fourth child of the root, reached last
    root.Update(0.1f);
    EXPECT_EQ(g_events, (Events{"a", "a1", "a2", "b", "c", "d"}));
}

TEST_F(SceneNodeTest, InactiveChildAndItsSubtreeGetNothing) {
    Add(root, "a");
    TestNode* b = Add(root, "b");
    Add(*b, "b1");
    Add(root, "c");
    b->SetActive(false);
    root.Update(0.1f);
    root.OnKey(5, true);
    root.OnChar(65);
    root.OnMouseButton(1, false);
    EXPECT_EQ(g_events,
              (Events{"a", "c", "a:key5d", "c:key5d", "a:char65", "c:char65", "a:mouse1u", "c:mouse1u"}));
}

TEST_F(SceneNodeTest, SwallowingOverrideStopsItsSubtree) {
    auto* s = new SwallowingNode("s");
    root.AddChild(s);
    Add(*s, "s1");
    Add(root, "t");
    root.OnKey(3, false);
    EXPECT_EQ(g_events, (Events{"t:key3u"}));
}

TEST_F(SceneNodeTest, IsActiveInTreeLooksAtEveryAncestor) {
    TestNode* g = Add(root, "g");
    TestNode* p = Add(*g, "p");
    TestNode* n = Add(*p, "n");
    EXPECT_TRUE(n->IsActiveInTree());
    g->SetActive(false);
    EXPECT_TRUE(n->IsActive());
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(n->IsActiveInTree());
    g->SetActive(true);
    root.SetActive(false);
    EXPECT_FALSE(n->IsActiveInTree());
}

TEST_F(SceneNodeTest, DeleteChildrenGoesLastFirstAndDepthFirst) {
    Add(root, "first");
    TestNode* second = Add(root, "second");
    Add(root, "third");
    Add(*second, "fourth");
    Add(*second, "fifth");
    root.DeleteChildren();
    EXPECT_EQ(g_events, (Events{"~third", "~fifth", "~fourth", "~second", "~first"}));
    EXPECT_EQ(root.GetFirstChild(), nullptr);
}

TEST_F(SceneNodeTest, EveryNodeIsOutOfItsListBeforeItIsDestroyed) {
    TestNode* a = Add(root, "a");
    TestNode* b = Add(root, "b");
    TestNode* b1 = Add(*b, "b1");
    bool linked = false;
    a->onDestroy = [&] { linked |= root.GetFirstChild() == a; };
    b->onDestroy = [&] { linked |= root.GetFirstChild() && root.GetFirstChild()->GetNextSibling() == b; };
    b1->onDestroy = [&] { linked |= b->GetFirstChild() == b1; };
    root.DeleteChildren();
    EXPECT_FALSE(linked);
}

TEST_F(SceneNodeTest, RemoveChild) {
    TestNode* a = Add(root, "a");
    TestNode* b = Add(root, "b");
    TestNode* c = Add(root, "c");
    root.RemoveChild(b);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetNextSibling(), c); // its own link is left as it was
    root.RemoveChild(a);
    EXPECT_EQ(root.GetFirstChild(), c);
    root.Update(0);
    EXPECT_EQ(g_events, (Events{"c"}));

    // A node that is not a child only loses its parent.
    SceneNode other;
    TestNode* stranger = Add(other, "stranger");
    root.RemoveChild(stranger);
    EXPECT_EQ(stranger->GetParent(), nullptr);
    EXPECT_EQ(other.GetFirstChild(), stranger);
    other.RemoveChild(stranger);
    delete stranger;
    delete a;
    delete b;
}

TEST_F(SceneNodeTest, AddChildRefusesNodesThatWouldCorruptTheLists) {
    TestNode* a = Add(root, "a");
    TestNode* a1 = Add(*a, "a1");
    TestNode loose("loose");
    EXPECT_FALSE(root.AddChild(a1));   // already has a parent
    EXPECT_FALSE(a->AddChild(a));      // itself
    EXPECT_FALSE(a1->AddChild(&root)); // an ancestor (the root has no parent)
    EXPECT_FALSE(root.AddChild(nullptr));
    EXPECT_EQ(a->GetFirstChild(), a1);
    EXPECT_EQ(a1->GetNextSibling(), nullptr);
    EXPECT_EQ(root.GetFirstChild(), a);
    EXPECT_EQ(a->GetNextSibling(), nullptr);
    EXPECT_TRUE(a1->AddChild(&loose));
    a1->RemoveChild(&loose);
}

TEST_F(SceneNodeTest, ChildRemovingItselfContinuesWithItsFormerNextSibling) {
    TestNode* a = Add(root, "a");
    TestNode* b = Add(root, "b");
    Add(root, "c");
    b->onUpdate = [&] { root.RemoveChild(b); };
    root.Update(0);
    EXPECT_EQ(g_events, (Events{"a", "b", "c"}));
    g_events.clear();
    root.Update(0);
    EXPECT_EQ(g_events, (Events{"a", "c"}));
    (void)a;
    delete b;
}

TEST_F(SceneNodeTest, ChildAddedAtTheEndDuringTheWalkIsVisited) {
    TestNode* a = Add(root, "a");
    Add(root, "b");
    a->onUpdate = [&] {
        a->onUpdate = nullptr;
        Add(root, "late");
    };
    root.Update(0);
    EXPECT_EQ(g_events, (Events{"a", "b", "late"}));
}

TEST_F(SceneNodeTest, DeleteChildrenDuringAWalkDefersDestructionAndKeepsOrder) {
    TestNode* first = Add(root, "first");
    TestNode* second = Add(root, "second");
    Add(root, "third");
    Add(*second, "fourth");
    Add(*second, "fifth");
    bool destroyedDuringUpdate = false;
    second->onUpdate = [&] {
        root.DeleteChildren();
        destroyedDuringUpdate = g_events.size() != 2;
        EXPECT_EQ(root.GetFirstChild(), nullptr);
        EXPECT_TRUE(SceneNode::IsWalking());
    };
    (void)first;
    root.Update(0);
    EXPECT_FALSE(destroyedDuringUpdate);
    // The walk stopped (the second node's children and the third were unlinked), then the outermost walk
    // destroyed everything in last-added-first order.
    EXPECT_EQ(g_events, (Events{"first", "second", "~third", "~fifth", "~fourth", "~second", "~first"}));
    EXPECT_FALSE(SceneNode::IsWalking());
}

TEST_F(SceneNodeTest, NodeDeletingItselfDuringItsUpdate) {
    Add(root, "a");
    TestNode* b = Add(root, "b");
    Add(*b, "b1");
    Add(root, "c");
    b->onUpdate = [&] {
        SceneNode::DeleteNode(b);
        EXPECT_EQ(g_events, (Events{"a", "b"})); // nothing destroyed yet
    };
    root.Update(0);
    // b's children are not visited, c is; b1 goes before b.
    EXPECT_EQ(g_events, (Events{"a", "b", "c", "~b1", "~b"}));
    g_events.clear();
    root.Update(0);
    EXPECT_EQ(g_events, (Events{"a", "c"}));
}

TEST_F(SceneNodeTest, NodeDeletedAheadOfTheWalkIsNotVisited) {
    TestNode* a = Add(root, "a");
    TestNode* b = Add(root, "b");
    Add(root, "c");
    a->onUpdate = [&] {
        root.RemoveChild(a); // a keeps its link to b
        SceneNode::DeleteNode(b);
    };
    root.Update(0);
    EXPECT_EQ(g_events, (Events{"a", "c", "~b"}));
    delete a;
}

TEST_F(SceneNodeTest, DeleteNodeOutsideAWalkDestroysAtOnce) {
    Add(root, "a");
    TestNode* b = Add(root, "b");
    Add(*b, "b1");
    Add(*b, "b2");
    SceneNode::DeleteNode(b);
    EXPECT_EQ(g_events, (Events{"~b2", "~b1", "~b"}));
    root.Update(0);
    EXPECT_EQ(g_events.back(), "a");
}

} // namespace
