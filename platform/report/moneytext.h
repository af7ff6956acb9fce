#pragma once
// An amount in Chinese capital numerals as cheques and invoices print it
// (大写金额): 1234.5 gives "壹仟贰佰叁拾肆元伍角整".

#include <QString>

namespace zelkor::report {

QString chineseMoneyText(double amount);

} // namespace zelkor::report
