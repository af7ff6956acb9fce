#pragma once
// ScopedFlag: raises a flag for a scope and puts it back, also when the scope
// throws. The widgets use it so that a widget's signals and its table's
// signals do not chase each other while one follows the other.

namespace zelkor::widgets {

class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_was; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace zelkor::widgets
