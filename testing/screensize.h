#pragma once
// The size of the test screen: a window that sizes itself by its screen (a
// dialog as wide as the screen allows) is tried on a small one and a large
// one within one test program. On the offscreen platform the primary screen
// takes the size for the object's lifetime and gets its old size back after;
// elsewhere (a real display) nothing changes and ok() is false.

#include <QSize>

namespace zelkor::testing {

class ScreenSize
{
public:
    explicit ScreenSize(const QSize &size);
    ~ScreenSize();
    ScreenSize(const ScreenSize &) = delete;
    ScreenSize &operator=(const ScreenSize &) = delete;

    // The primary screen has the size asked for (its available geometry too).
    bool ok() const { return m_ok; }

private:
    QSize m_old;
    bool m_ok = false;
};

} // namespace zelkor::testing
