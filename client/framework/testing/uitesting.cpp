// Small helpers the widget tests of the client share.
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/errorlog.h"
#include "common/msgform.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QAbstractSpinBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

namespace zelkor::client::testing {

// Enters text into editors and reads back what widgets, notices, settings and the error log hold,
// so that tests can compare plain strings. The readers keep nothing between calls and look at the
// live object or file each time. TypeText() commits its text in one input method event, which also
// carries characters without a key of their own, such as Chinese, while TypeKeysAtFocus() sends
// single key clicks.
void TypeText(QWidget *editor, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(editor, &commit);
}

void TypeKeysAtFocus(const QString &text)
{
    for (const QChar ch : text) {
        // The focus widget is asked for anew with each character, because a key may move the focus
        // to another editor. Characters outside Latin-1 have no toLatin1() value and cannot be
        // typed this way.
        if (QWidget *target = QApplication::focusWidget())
            QTest::keyClick(target, ch.toLatin1());
    }
}

QStringList ComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QString ShownText(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        return spin->text().trimmed();
    // Other kinds of editor give a null string, which compares equal to an empty text.
    return QString();
}

QStringList ColumnTexts(widgets::DataGrid *grid, const QString &field)
{
    QStringList texts;
    const int column = grid->columnOf(field);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

QStringList NoticeTexts()
{
    QStringList texts;
    for (TMsgForm *notice : TMsgForm::LiveNotices())
        texts << notice->text();
    return texts;
}

bool NoticeShown(const QString &text)
{
    return NoticeTexts().contains(text);
}

TPubvars StoredSettings()
{
    TPubvars stored;
    stored.LoadSettings();
    return stored;
}

quint16 UnusedLoopbackPort()
{
    QTcpServer probe;
    // Port 0 has the system choose a free port. The probe stops listening when it is destroyed on
    // return, which leaves the port for the caller to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString TodaysErrorLog(const QString &home)
{
    QFile log(ErrorLogFile(home, QDate::currentDate()));
    // A log that cannot be opened, for instance because nothing was logged today, reads the same
    // as an empty one.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

QString RefusedForRight(const QString &refusal, const QString &code, const QString &name)
{
    return refusal + QStringLiteral("\n\n所需权限：") + code + QLatin1Char(' ') + name
           + QStringLiteral("\n请系统管理员在“操作员权限管理”或“角色信息维护”中授予此权限。");
}

QString NoRightBox(const QString &code, const QString &name)
{
    return RefusedForRight(QStringLiteral("对不起，您无此权限！"), code, name);
}

} // namespace zelkor::client::testing
