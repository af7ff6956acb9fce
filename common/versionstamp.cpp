// The version stamp every program file carries, so that GetFileVersion can read
// the version of a program file as it would read a version resource.
#include "common/version.h"

#define ZELKOR_STR2(x) #x
#define ZELKOR_STR(x) ZELKOR_STR2(x)

extern const char zelkorVersionStamp[];
[[gnu::used]] const char zelkorVersionStamp[] =
    "ZKRFILEVERSION:" ZELKOR_STR(ZELKOR_VERSION_MAJOR) "." ZELKOR_STR(ZELKOR_VERSION_MINOR) "."
    ZELKOR_STR(ZELKOR_VERSION_PATCH) ".0;";
