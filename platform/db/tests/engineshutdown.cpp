// After the last test the embedded engine stops, and the program ends without
// running the exit handlers: an attachment killed by a test leaves an engine
// thread that unloads the engine's module while those handlers run, and the
// two together crash an otherwise passed run now and then.
#include "platform/db/attachment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace engineshutdown {

class EngineShutdown : public ::testing::EmptyTestEventListener
{
public:
    void OnTestProgramEnd(const ::testing::UnitTest &unitTest) override
    {
        zelkor::db::ShutdownEngine();
        std::fflush(nullptr);
        std::_Exit(unitTest.Passed() ? 0 : 1);
    }
};

const bool kEngineShutdown = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineShutdown);
    return true;
}();

} // namespace engineshutdown
