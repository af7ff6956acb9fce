#pragma once
// Internal to the database layer: owns one reference of a Firebird interface.
// Calls such as commit(), detach() or close() release the interface themselves
// when they succeed; the owner then forgets it with forget().

#include <utility>

namespace zelkor::db {

template <class T>
class FbRef
{
public:
    FbRef() = default;
    explicit FbRef(T *p) : m_p(p) {}
    ~FbRef() { reset(); }
    FbRef(FbRef &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    FbRef &operator=(FbRef &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    FbRef(const FbRef &) = delete;
    FbRef &operator=(const FbRef &) = delete;

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    void reset(T *p = nullptr)
    {
        if (m_p) {
            if constexpr (requires(T *t) { t->release(); })
                m_p->release();
            else
                m_p->dispose();  // builders are disposable, not reference counted
        }
        m_p = p;
    }
    void forget() { m_p = nullptr; }

private:
    T *m_p = nullptr;
};

} // namespace zelkor::db
