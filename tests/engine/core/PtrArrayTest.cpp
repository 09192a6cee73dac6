// PtrArray: growth by eight zeroed slots, ownership of the items, removal keeping the order.
#include "engine/core/PtrArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_deleted;

struct Item {
    explicit Item(int id_) : id(id_) {}
    ~Item() { g_deleted.push_back(id); }
    int id;
};

TEST(PtrArray, GrowsByEightSlotsThatStartZeroed) {
    PtrArray<Item> array(false);
    EXPECT_EQ(array.Capacity(), 0);
    std::vector<Item> items;
    items.reserve(20);
    for (int i = 0; i < 20; ++i)
        items.emplace_back(i);
    const int capacities[] = {8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 24, 24, 24, 24};
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(array.Add(&items[static_cast<size_t>(i)]));
        EXPECT_EQ(array.Capacity(), capacities[i]) << i;
        EXPECT_EQ(array.Count(), i + 1);
    }
    for (int i = array.Count(); i < array.Capacity(); ++i)
        EXPECT_EQ(array.Data()[i], nullptr) << i;
    EXPECT_EQ(array.Get(20), nullptr);
    EXPECT_EQ(array.Get(-1), nullptr);
    g_deleted.clear();
}

TEST(PtrArray, OwningArrayDeletesItsItemsNotOwningLeavesThem) {
    g_deleted.clear();
    {
        PtrArray<Item> owning;
        owning.Add(new Item(1));
        owning.Add(new Item(2));
        owning.Add(new Item(3));
        delete owning.RemoveAt(1); // taken out: the array no longer deletes it
        EXPECT_EQ(g_deleted, (std::vector<int>{2}));
    }
    EXPECT_EQ(g_deleted, (std::vector<int>{2, 3, 1}));

    g_deleted.clear();
    Item kept(9);
    {
        PtrArray<Item> borrowing(false);
        borrowing.Add(&kept);
        borrowing.Clear();
        EXPECT_EQ(borrowing.Count(), 0);
    }
    EXPECT_TRUE(g_deleted.empty());
}

TEST(PtrArray, RemovalKeepsTheOrderOfTheRest) {
    Item a(1), b(2), c(3), d(4);
    PtrArray<Item> array(false);
    for (Item* item : {&a, &b, &c, &d})
        array.Add(item);
    EXPECT_TRUE(array.Remove(&b));
    EXPECT_FALSE(array.Remove(&b));
    EXPECT_EQ(array.Pop(), &d);
    EXPECT_EQ(array.RemoveAt(5), nullptr);
    ASSERT_EQ(array.Count(), 2);
    EXPECT_EQ(array[0], &a);
    EXPECT_EQ(array[1], &c);
    EXPECT_EQ(array.Data()[2], nullptr); // freed slots are zeroed again
    EXPECT_EQ(array.IndexOf(&c), 1);
    g_deleted.clear();
}

} // namespace
