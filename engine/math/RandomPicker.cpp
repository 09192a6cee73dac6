// The process-wide random candidate list.
#include "engine/math/RandomPicker.h"

#include "platform/system/Random.h"

#include <cstddef>
#include <vector>

namespace {

constexpr size_t kGrowth = 100;

std::vector<int>& Entries() {
    static std::vector<int> entries = [] {
        std::vector<int> v;
        v.reserve(kGrowth);
        return v;
    }();
    return entries;
}

} // namespace

int RandomPicker::Add(int value) {
    std::vector<int>& entries = Entries();
    if (entries.size() == entries.capacity()) {
        entries.reserve(entries.capacity() + kGrowth);
    }
    entries.push_back(value);
    return static_cast<int>(entries.size());
}

int RandomPicker::PickAndClear() {
    std::vector<int>& entries = Entries();
    if (entries.empty()) {
        return -1;
    }
    int value = entries[static_cast<size_t>(platform::GameRand()) % entries.size()];
    entries.clear();
    return value;
}

int RandomPicker::GetCount() {
    return static_cast<int>(Entries().size());
}
