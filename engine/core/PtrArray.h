// PtrArray: the program's array of pointers. It grows by eight slots at a time (new slots zeroed) and,
// when it owns its items, deletes them when they are cleared and when the array is destroyed.
#pragma once

#include <cstdlib>
#include <cstring>

template <typename T> class PtrArray {
public:
    explicit PtrArray(bool owns = true) : m_owns(owns) {}
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
    ~PtrArray() {
        Clear();
        std::free(m_data);
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    bool Owns() const { return m_owns; }
    void SetOwns(bool owns) { m_owns = owns; }
    T* operator[](int index) const { return m_data[index]; }
    T* Get(int index) const { return index >= 0 && index < m_count ? m_data[index] : nullptr; }
    T** Data() const { return m_data; }

    // Appends an item; false when memory for more slots could not be had.
    bool Add(T* item) {
        if (m_count == m_capacity && !Grow())
            return false;
        m_data[m_count++] = item;
        return true;
    }
    // Takes the item at index out of the array (later items move down) and returns it; it is not deleted.
    T* RemoveAt(int index) {
        if (index < 0 || index >= m_count)
            return nullptr;
        T* item = m_data[index];
        std::memmove(m_data + index, m_data + index + 1,
                     sizeof(T*) * static_cast<size_t>(m_count - index - 1));
        m_data[--m_count] = nullptr;
        return item;
    }
    // Takes the first slot holding item out of the array; false when it is not in it. Not deleted.
    bool Remove(T* item) {
        int index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    // Takes the last item out (null when empty); it is not deleted.
    T* Pop() { return m_count > 0 ? RemoveAt(m_count - 1) : nullptr; }
    int IndexOf(const T* item) const {
        for (int i = 0; i < m_count; ++i)
            if (m_data[i] == item)
                return i;
        return -1;
    }
    // Empties the array, deleting the items when it owns them; the slots stay allocated.
    void Clear() {
        while (m_count > 0) {
            T* item = m_data[--m_count];
            m_data[m_count] = nullptr;
            if (m_owns)
                delete item;
        }
    }

private:
    bool Grow() {
        int capacity = m_capacity + 8;
        void* data = std::realloc(m_data, sizeof(T*) * static_cast<size_t>(capacity));
        if (!data)
            return false;
        m_data = static_cast<T**>(data);
        std::memset(m_data + m_capacity, 0, sizeof(T*) * 8);
        m_capacity = capacity;
        return true;
    }

    T** m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    bool m_owns = true;
};
