#pragma once
// InstanceLock: one server per home folder. The lock is an advisory lock on a
// file in the home folder, held for the life of the process; the kernel drops
// it when the process ends, however it ends.

#include <QString>

namespace zelkor::server {

class InstanceLock
{
public:
    explicit InstanceLock(const QString &homeFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // False when another process holds this home folder.
    bool acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace zelkor::server
