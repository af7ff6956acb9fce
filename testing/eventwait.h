#pragma once
// How long a test waits for an event it needs before it counts the event as
// missing: a program it started taking a login or ending when told to, an
// event a server pushes. The wait ends the moment the event comes, so the
// bound costs nothing when things go right; it is what a loaded machine
// needs (a full test run beside another on every core), where a program may
// start many times slower than alone. A slow start is no failure; only an
// event that never comes is.

namespace zelkor::testing {

inline constexpr int kEventWaitMs = 180000;

} // namespace zelkor::testing
