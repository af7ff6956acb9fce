// The windows the tests add to the program's own.
#include "client/framework/tests/newwindow/newwindows.h"

#include "client/framework/registry/tabwindow.h"
#include "client/framework/tests/newwindow/tfrmdeptsheetlist.h"

namespace zelkor::client::testing {

void RegisterNewWindows()
{
    RegisterTabWindow<TFrmDeptSheetList>(QStringLiteral("TFrmDeptSheetList"));
}

} // namespace zelkor::client::testing
