#pragma once
// ReadSideBySide: several memory tables' reads sent to their sources at once.
// A window that shows several independent tables (a dashboard's figures) waits
// for the slowest read instead of the sum of them. Each read runs on a thread
// of a small pool kept for reads and keeps what it received (and how it
// ended); the answer holds, in the same order, a read for each that hands the
// kept bytes over on the calling thread and then ends as the real read ended
// (its exception rethrown there), for MemTable::openWith or openBySql(sql, read).
// The call returns when every read has ended.
#include "platform/data/memtable.h"

#include <vector>

namespace zelkor::data {

std::vector<MemTable::Read> ReadSideBySide(const std::vector<MemTable::Read> &reads);

} // namespace zelkor::data
