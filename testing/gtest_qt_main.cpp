// Main of every test program: the desktop programs' application object
// (offscreen unless a platform was chosen) so that widget tests run beside
// plain ones, with the same last guard around event dispatch, then GoogleTest.
#include "common/guardedapplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zelkor::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
