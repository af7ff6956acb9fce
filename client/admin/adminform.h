#pragma once
// AdminForm: the frame the administration windows share. A dialog is opened
// modally from another window and has the dialog border; a tab of the main
// window is deleted on close, carries its menu tag and writes "进入" and
// "退出" with its caption to the operation log. FirstShow runs once, when the
// window is first shown, so a window reads its data when the user sees it.
// Enter in an in-place editing grid (EditGrid) is the grid's: it goes on to
// the next cell, not to the window's next control.

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <utility>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// A widget (or another object) with the object name the tests and the stored layouts find it by:
// NewNamed<QLineEdit>("cxNote", page).
template <typename Widget, typename... Args>
Widget *NewNamed(const char *name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

class AdminForm : public TZKRForm
{
    Q_OBJECT
public:
    enum class Kind { Dialog, Tab };

protected:
    // tag: the menu tag of a tab (0 for a dialog).
    AdminForm(const QString &objectName, const QString &caption, Kind kind, int tag = 0, QWidget *parent = nullptr);

    virtual void FirstShow() {}
    void FormKeyPress(QKeyEvent *event) override;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_shown = false;
    WindowEntryLog m_entryLog;
};

// Reads the table afresh with its controls quiet; a failure is told to the
// user as what was being read ("读取部门信息"). False then.
bool ReopenTable(data::MemTable *table, const QString &what);

// The texts of a dialog that must fit their columns: a warning naming the
// first one that does not ("角色名称 的长度不能超过50个字符！"); false then.
struct TextLimit {
    QString caption;
    QString text;
    int size;
};
bool TextsFit(const QList<TextLimit> &limits);

} // namespace zelkor::client
