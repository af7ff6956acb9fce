// ReportLocal.dat: this machine's default print templates.
#include "client/framework/report/reportlocal.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

#include <QFile>

namespace zelkor::client {

namespace {

// The table is made with its fields by the data module, so "open" does not
// tell whether the file was read: a property of the table does.
const char kLoadedProperty[] = "zelkorLoadedFromFile";

data::MemTable *localTable()
{
    return DM->dtReportLocal;
}

bool hasFields(const data::MemTable *table)
{
    return table->fieldIndex(QStringLiteral("FORMNO")) >= 0 && table->fieldIndex(QStringLiteral("DEFAULTID")) >= 0;
}

void startEmpty(data::MemTable *table)
{
    table->setFields({{QStringLiteral("FORMNO"), data::FieldType::Text, 20},
                      {QStringLiteral("DEFAULTID"), data::FieldType::Integer}});
}

} // namespace

QString ReportLocalFile()
{
    return ClientHome() + QStringLiteral("ReportLocal.dat");
}

void LoadReportLocalDefaults()
{
    data::MemTable *table = localTable();
    if (table->property(kLoadedProperty).toBool() && table->isOpen())
        return;
    const data::ControlsDisabled off(table);
    const QString path = ReportLocalFile();
    table->setProperty(kLoadedProperty, true);
    if (!QFile::exists(path)) {
        startEmpty(table);
        try {
            table->saveToFile(path);
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("保存本机默认打印模板文件"), e, FailureAudience::Log);
        }
        return;
    }
    bool loaded = false;
    try {
        table->close();
        table->loadFromFile(path);
        loaded = hasFields(table);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取本机默认打印模板文件"), e, FailureAudience::Log);
    }
    if (loaded)
        return;
    // Kept aside rather than overwritten, so that nothing is lost for good,
    // and printing works again from an empty list.
    QFile::remove(path + QStringLiteral(".bad"));
    QFile::rename(path, path + QStringLiteral(".bad"));
    startEmpty(table);
    ShowMsg(QStringLiteral("本机默认打印模板文件 ReportLocal.dat 无法读取，已另存为 ReportLocal.dat.bad，本机默认模板需重新设置。"), 1);
}

void SaveReportLocalDefaults()
{
    data::MemTable *table = localTable();
    if (!table->isOpen() || table->isEmpty())
        return;
    table->saveToFile(ReportLocalFile());
}

int ReportLocalDefaultId(const QString &formNo)
{
    data::MemTable *table = localTable();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->value(row, table->fieldIndex(QStringLiteral("FORMNO"))).toString().compare(formNo, Qt::CaseInsensitive) == 0)
            return table->value(row, table->fieldIndex(QStringLiteral("DEFAULTID"))).toInt();
    return 0;
}

void SetReportLocalDefaultId(const QString &formNo, int id)
{
    LoadReportLocalDefaults();
    data::MemTable *table = localTable();
    const data::ControlsDisabled off(table);
    if (table->locate({QStringLiteral("FORMNO")}, {formNo}, true)) {
        table->edit();
    } else {
        table->insert();
        table->setValue(QStringLiteral("FORMNO"), formNo.toUpper());
    }
    table->setValue(QStringLiteral("DEFAULTID"), id);
    table->post();
    SaveReportLocalDefaults();
}

} // namespace zelkor::client
