// Tolva::Array, the engine's one container, and the policy classes that decide
// who owns its elements and how its buffer grows.
#pragma once

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace Tolva {

// Owns a C-heap buffer of elements that grows in steps of `Step` elements.
// Elements are moved with memcpy/realloc, never constructed one by one.
template <class T, unsigned Step>
class AllocPolicy_Malloc {
public:
    constexpr AllocPolicy_Malloc() noexcept = default;
    AllocPolicy_Malloc(const AllocPolicy_Malloc &) = delete;
    AllocPolicy_Malloc &operator=(const AllocPolicy_Malloc &) = delete;
    virtual ~AllocPolicy_Malloc() { FreeBuffer(); }

    static constexpr unsigned GrowthStep = Step;

protected:
    // A buffer that starts out pointing at memory it does not own (capacity 0);
    // the strings use it for their shared zero byte.
    constexpr explicit AllocPolicy_Malloc(T *unowned) noexcept : m_data(unowned) {}

    // Resizes the buffer to `capacity` elements, keeping the content.
    // Answers false (and changes nothing) when the heap refuses.
    bool ResizeBuffer(unsigned capacity)
    {
        void *block = (m_capacity == 0) ? std::malloc(static_cast<size_t>(capacity) * sizeof(T))
                                        : std::realloc(m_data, static_cast<size_t>(capacity) * sizeof(T));
        if (block == nullptr) {
            return false;
        }
        m_data = static_cast<T *>(block);
        m_capacity = capacity;
        return true;
    }

    void FreeBuffer()
    {
        if (m_capacity != 0) {
            std::free(m_data);
        }
        m_data = nullptr;
        m_capacity = 0;
    }

    T *m_data = nullptr;
    unsigned m_capacity = 0;
};

// Destroying an element deletes it (null elements are skipped).
struct DeletePolicy_Delete {
    template <class P>
    static void Destroy(P item) { delete item; }
};

// Destroying an element drops the reference the array holds on it.
struct DeletePolicy_Release {
    template <class P>
    static void Destroy(P item)
    {
        if (item != nullptr) {
            item->Release();
        }
    }
};

// Destroying an element does nothing: values, or pointers owned elsewhere.
struct DeletePolicy_NoDelete {
    template <class P>
    static void Destroy(const P &) {}
};

// Admits every element, duplicates included.
struct UniquePolicy_UniqueDontCare {
    template <class P>
    static bool Admit(const P &) { return true; }
};

template <class T,
          class DeletePolicy = DeletePolicy_NoDelete,
          class UniquePolicy = UniquePolicy_UniqueDontCare,
          class AllocPolicy = AllocPolicy_Malloc<T, 32> >
class Array : public DeletePolicy, public UniquePolicy, public AllocPolicy {
    static_assert(std::is_trivially_copyable<T>::value,
                  "Array moves its elements as raw bytes");

public:
    Array() = default;
    ~Array() override { Clear(); }

    unsigned Count() const { return m_count; }

    T &Get(unsigned i)
    {
        assert(i < m_count);
        return this->m_data[i];
    }
    const T &Get(unsigned i) const
    {
        assert(i < m_count);
        return this->m_data[i];
    }
    T &operator[](unsigned i) { return Get(i); }
    const T &operator[](unsigned i) const { return Get(i); }

    // Appends the item; answers the new count, or 0 when the buffer could not grow.
    unsigned Add(const T &item)
    {
        if (!UniquePolicy::Admit(item)) {
            return 0;
        }
        if (m_count == this->m_capacity) {
            if (!this->ResizeBuffer(this->m_capacity + AllocPolicy::GrowthStep)) {
                return 0;
            }
        }
        std::memcpy(static_cast<void *>(&this->m_data[m_count]), &item, sizeof(T));
        return ++m_count;
    }

    // Destroys the element at i and closes the gap, keeping the order.
    void RemoveAt(unsigned i)
    {
        if (i >= m_count) {
            return;
        }
        DeletePolicy::Destroy(this->m_data[i]);
        std::memmove(static_cast<void *>(&this->m_data[i]), &this->m_data[i + 1],
                     sizeof(T) * (m_count - i - 1));
        --m_count;
    }

    // Takes the element at `from` out and reinserts it at `to`.
    void Move(unsigned from, unsigned to)
    {
        if (from >= m_count || to >= m_count || from == to) {
            return;
        }
        T held;
        std::memcpy(static_cast<void *>(&held), &this->m_data[from], sizeof(T));
        if (from < to) {
            std::memmove(static_cast<void *>(&this->m_data[from]), &this->m_data[from + 1],
                         sizeof(T) * (to - from));
        } else {
            std::memmove(static_cast<void *>(&this->m_data[to + 1]), &this->m_data[to],
                         sizeof(T) * (from - to));
        }
        std::memcpy(static_cast<void *>(&this->m_data[to]), &held, sizeof(T));
    }

    // Destroys every element, last first, and frees the buffer.
    void Clear()
    {
        while (m_count > 0) {
            --m_count;
            DeletePolicy::Destroy(this->m_data[m_count]);
        }
        this->FreeBuffer();
    }

    unsigned Capacity() const { return this->m_capacity; }

private:
    unsigned m_count = 0;
};

} // namespace Tolva
