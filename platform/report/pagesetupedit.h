#pragma once
// The page setup dialog over a template's page: paper, orientation, margins.
// True when the user changed and accepted it.

#include "platform/report/reportmodel.h"

class QWidget;

namespace zelkor::report {

bool editPageSetup(PageSetup &page, QWidget *parent);

} // namespace zelkor::report
