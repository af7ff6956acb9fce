// The print windows' test world.
#include "printworld.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace zelkor::client::testing {

PrintWorld::PrintWorld()
{
    if (!f.ok() || !f.LogIn(1))
        return;
    list.setFields({{QStringLiteral("ID"), data::FieldType::Integer},
                    {QStringLiteral("CLIENT_ID"), data::FieldType::Integer},
                    {QStringLiteral("RECID"), data::FieldType::Integer},
                    {QStringLiteral("CODE"), data::FieldType::Text, 20},
                    {QStringLiteral("NAME"), data::FieldType::Text, 40},
                    {QStringLiteral("CITY"), data::FieldType::Text, 40},
                    {QStringLiteral("SNUMBER"), data::FieldType::Integer},
                    {QStringLiteral("SECRET"), data::FieldType::Text, 20},
                    {QStringLiteral("VALIDID"), data::FieldType::Integer},
                    {QStringLiteral("RATIO2"), data::FieldType::Float}});
    list.setLogChanges(false);
    const QStringList cities{QStringLiteral("杭州"), QStringLiteral("宁波"), QStringLiteral("温州")};
    for (int i = 1; i <= 12; ++i) {
        list.insert();
        list.setValue(QStringLiteral("ID"), i);
        list.setValue(QStringLiteral("CODE"), QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')));
        list.setValue(QStringLiteral("NAME"), QStringLiteral("客户%1").arg(i));
        list.setValue(QStringLiteral("CITY"), cities.at(i % 3));
        list.setValue(QStringLiteral("SECRET"), QStringLiteral("x"));
        list.post();
    }
    list.first();
    grid.setTable(&list);
    grid.setColumnCaption(QStringLiteral("CODE"), QStringLiteral("客户编号"));
    grid.setColumnCaption(QStringLiteral("NAME"), QStringLiteral("客户名称"));
    grid.setColumnCaption(QStringLiteral("CITY"), QStringLiteral("所在城市"));
    grid.setColumnHidden(grid.columnOf(QStringLiteral("SECRET")), true);
    ready = true;
}

QStringList PrintWorld::storedTemplates(const QString &formNo)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    OpenTableBySQL(QStringLiteral("SELECT REPORTNAME, RTYPE, ISDEFAULT FROM REPORTINFO WHERE FORMNO = '%1' ORDER BY ID").arg(formNo), &table);
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3").arg(table.value(r, 0).toString()).arg(table.value(r, 1).toInt()).arg(table.value(r, 2).toInt());
    return rows;
}

QByteArray PrintWorld::storedContent(const QString &formNo, const QString &name)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    OpenTableBySQL(QStringLiteral("SELECT REPORTCONTENT FROM REPORTINFO WHERE FORMNO = '%1' AND REPORTNAME = '%2'").arg(formNo, name), &table);
    return table.isEmpty() ? QByteArray() : table.value(0, 0).toByteArray();
}

QStringList PrintWorld::storedFields(const QString &formNo, const QString &dataSetName)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    OpenTableBySQL(QStringLiteral("SELECT F.FIELDNAME, F.FIELDCNAME, F.ISPRINT FROM REPORTDATAFIELD F JOIN REPORTDATASET D "
                                  "ON D.ID = F.DATASETID WHERE D.FORMNO = '%1' AND D.DATASETNAME = '%2' ORDER BY F.ID")
                       .arg(formNo, dataSetName),
                   &table);
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << QStringLiteral("%1=%2=%3").arg(table.value(r, 0).toString(), table.value(r, 1).toString()).arg(table.value(r, 2).toInt());
    return rows;
}

int PrintWorld::storedCount(const QString &sql)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    if (!OpenTableBySQL(sql, &table) || table.isEmpty())
        return -1;
    return table.value(0, 0).toInt();
}

DialogDriver::DialogDriver(std::function<void(QDialog *)> onDialog) : m_onDialog(std::move(onDialog))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start();
}

void DialogDriver::tick()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (box->icon() == QMessageBox::Question) {
            questions << box->text();
            box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
        } else {
            boxes << box->text();
            box->accept();
        }
        return;
    }
    auto *dialog = qobject_cast<QDialog *>(modal);
    if (!dialog || m_seen.contains(dialog))
        return;
    m_seen.append(dialog);
    QPointer<QDialog> target(dialog);
    QTimer::singleShot(0, dialog, [this, target] {
        if (target && m_onDialog)
            m_onDialog(target);
    });
}

} // namespace zelkor::client::testing
