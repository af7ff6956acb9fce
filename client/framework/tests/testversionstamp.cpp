// The test program carries the programs' version stamp, so that the dialogs
// that read the running program's version find the one the server expects.
#include "common/version.h"

#define ZELKOR_TEST_STR2(x) #x
#define ZELKOR_TEST_STR(x) ZELKOR_TEST_STR2(x)

extern const char zelkorClientTestsVersionStamp[];
[[gnu::used]] const char zelkorClientTestsVersionStamp[] =
    "ZKRFILEVERSION:" ZELKOR_TEST_STR(ZELKOR_VERSION_MAJOR) "." ZELKOR_TEST_STR(ZELKOR_VERSION_MINOR) "."
    ZELKOR_TEST_STR(ZELKOR_VERSION_PATCH) ".0;";
