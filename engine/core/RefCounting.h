// Intrusive reference counting for shared objects, and the smart pointer that
// holds one reference.
#pragma once

namespace Tolva {

// A shared object starts with one reference, held by whoever created it; the
// last Release deletes it.
class RefCounting {
public:
    RefCounting() = default;
    RefCounting(const RefCounting &) = delete;
    RefCounting &operator=(const RefCounting &) = delete;
    virtual ~RefCounting() = default;

    RefCounting *AddRef()
    {
        ++m_count;
        return this;
    }

    void Release()
    {
        if (--m_count < 1) {
            delete this;
        }
    }

    int RefCount() const { return m_count; }

private:
    int m_count = 1;
};

// Holds one reference on a RefCounting object. Storing a freshly created object
// adds a reference, so its creator still has its own to release.
template <class T>
class SmartPointer {
public:
    SmartPointer() = default;
    SmartPointer(const SmartPointer &other) : m_object(other.m_object)
    {
        if (m_object != nullptr) {
            m_object->AddRef();
        }
    }
    ~SmartPointer() { Reset(); }

    SmartPointer &operator=(T *object)
    {
        if (object != m_object) {
            T *old = m_object;
            m_object = object;
            if (m_object != nullptr) {
                m_object->AddRef();
            }
            if (old != nullptr) {
                old->Release();
            }
        }
        return *this;
    }

    SmartPointer &operator=(const SmartPointer &other)
    {
        return *this = other.m_object;
    }

    void Reset()
    {
        T *old = m_object;
        m_object = nullptr;
        if (old != nullptr) {
            old->Release();
        }
    }

    bool IsSet() const { return m_object != nullptr; }
    T *Get() const { return m_object; }
    T *operator->() const { return m_object; }
    T &operator*() const { return *m_object; }
    bool operator==(const SmartPointer &other) const { return m_object == other.m_object; }
    bool operator!=(const SmartPointer &other) const { return m_object != other.m_object; }

private:
    T *m_object = nullptr;
};

} // namespace Tolva
