#pragma once
// The buttons of a dialog or a page, side by side at the right end of one row
// under its content ("保存(&S)" and "取消(&E)", "添加" and "删除").

#include <QList>
#include <QString>

#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace zelkor::client {

// Adds to layout a row of new buttons on parent, each named and captioned as
// given, in that order; answers them in the same order.
QList<QPushButton *> AddButtonRow(QBoxLayout *layout, QWidget *parent,
                                  const QList<std::pair<const char *, QString>> &buttons);

} // namespace zelkor::client
