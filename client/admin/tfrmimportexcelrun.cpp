// The import run of the Excel import window: every sheet row checked against
// the required and key fields, numbered and saved into the target table
// together, with what became of each row written beside it.
#include "client/admin/tfrmimportexcel.h"

#include "client/admin/tfrmprogressbar.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/paramboolean.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/pinyin.h"
#include "common/textfuncs.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>

namespace zelkor::client {

namespace {

QString withoutLineFeeds(QString text)
{
    return text.remove(QLatin1Char('\n'));
}

const QString kNotImported = QStringLiteral("导入失败，");

// The stored departments by name (the cached list, read again when another
// client changed it); a read that fails passes on.
QHash<QString, QVariant> storedDepartments()
{
    QHash<QString, QVariant> ids;
    data::MemTable *table = CurrentDepartments();
    const data::ControlsDisabled off(table);
    const bool filtered = table->filtered();
    table->setFiltered(false);
    const int name = table->fieldIndex(QStringLiteral("DEPTNAME"));
    const int id = table->fieldIndex(QStringLiteral("DEPTID"));
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString each = table->value(row, name).toString();
        if (!ids.contains(each))
            ids.insert(each, table->value(row, id));
    }
    table->setFiltered(filtered);
    return ids;
}

} // namespace

bool TFrmImportExcel::isBlankSheetRow(int row) const
{
    for (int c = 1; c < AdoExcel->fields().size(); ++c) {
        const QVariant value = AdoExcel->value(row, c);
        if (!value.isNull() && !value.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

int TFrmImportExcel::sheetRecordCount() const
{
    int records = 0;
    for (int r = 0; AdoExcel->isOpen() && r < AdoExcel->rowCount(); ++r)
        records += isBlankSheetRow(r) ? 0 : 1;
    return records;
}

void TFrmImportExcel::markNotImported(const QString &reason, int firstUnreached)
{
    QList<int> rows = m_appendedRows;
    for (int r = std::max(firstUnreached, 0); r < AdoExcel->rowCount(); ++r)
        if (!isBlankSheetRow(r))
            rows << r;
    m_appendedRows.clear();
    const data::ControlsDisabled off(AdoExcel);
    for (int r : rows) {
        AdoExcel->setCurrentRow(r);
        AdoExcel->edit();
        AdoExcel->setValue(0, kNotImported + reason);
        AdoExcel->post();
    }
}

QStringList TFrmImportExcel::keyFields() const
{
    return TargetFormNo == QLatin1String("2001") ? QStringList{QStringLiteral("CLIENTNAME"), QStringLiteral("CABBR")}
                                                 : QStringList{QStringLiteral("USERNO"), QStringLiteral("USERNAME")};
}

// Both key fields of one row; a null never equals anything, as in the filter it stands for.
QString TFrmImportExcel::duplicateKey(data::MemTable *table, int row) const
{
    QString key;
    for (const QString &field : keyFields()) {
        const int index = table->fieldIndex(field);
        if (index < 0)
            continue;
        const QVariant value = row < 0 ? table->value(field) : table->value(row, index);
        key += value.isNull() ? QStringLiteral("\x1eNULL%1").arg(qintptr(table)) + QString::number(row)
                              : value.toString();
        key += QChar(0x1f);
    }
    return key;
}

QString TFrmImportExcel::appendedKey() const
{
    // The appended row's nulls compare as empty texts, which no stored null equals.
    QString key;
    for (const QString &field : keyFields()) {
        if (dtData->fieldIndex(field) < 0)
            continue;
        key += dtData->value(field).toString() + QChar(0x1f);
    }
    return key;
}

bool TFrmImportExcel::BuildDuplicateFilter()
{
    const QString key = appendedKey();
    return !key.isEmpty() && m_existingKeys.contains(key);
}

void TFrmImportExcel::btnImportClick()
{
    // Auto-numbering of customers; a missing or odd value reads as no.
    TZKRParams params;
    const bool autoNumber = ParamBooleanValue(params.GetParamStr(QStringLiteral("客户编码自动生成")));
    // The server numbers from its highest customer; the rows of this import,
    // saved together, count on from there.
    QString nextClientNo = DM ? NextClientNumber() : QStringLiteral("000000000001");
    if (!m_sheetOpen) {
        ShowInfo(QStringLiteral("请先选择要导入的Excel数据文件！"));
        return;
    }
    if (sheetRecordCount() == 0) {
        ShowInfo(QStringLiteral("您选择Excel文件中没有数据请检查。请注意数据必须在Excel的第一个工作表Sheet。"));
        return;
    }
    const QString problems = CheckFieldMapping();
    if (!problems.isEmpty()) {
        ShowInfo(QStringLiteral("数据项对应关系存在问题，请检查后再保存！\r\n\r\n") + problems);
        return;
    }
    if (!ShowQuestion(QStringLiteral("确认开始导入EXCEL数据吗？")))
        return;
    PostIfEditing(AdoExcel);
    if (!dtData->isOpen())
        OpenTargetTable();
    if (!dtData->isOpen())
        return;
    const bool employees = TargetFormNo != QLatin1String("2001");
    const QList<std::pair<QString, QString>> pairs = MappingPairs();
    QString requiredText;
    if (cxCheckBox2->isChecked()) {
        for (int r = 0; r < fieldRowCount(); ++r) {
            if (DtImportField->value(r, DtImportField->fieldIndex(QStringLiteral("CHECKNOTNULL"))).toInt() == 1)
                requiredText += QLatin1Char(',') +
                                DtImportField->value(r, DtImportField->fieldIndex(QStringLiteral("EXCELCOLUMN"))).toString().trimmed();
        }
    }
    // The sheet columns the required test reads: every column whose name occurs in the required text.
    QList<int> requiredColumns;
    if (!requiredText.isEmpty()) {
        for (int c = 1; c < AdoExcel->fields().size(); ++c)
            if (requiredText.contains(AdoExcel->fields()[c].name))
                requiredColumns << c;
    }
    QList<std::pair<int, int>> mapping;  // sheet column → target field
    QList<int> forcedColumns;            // the columns of the fields the table or the card requires
    for (const auto &[field, column] : pairs) {
        const int from = AdoExcel->fieldIndex(column), to = dtData->fieldIndex(field);
        if (from >= 0 && to >= 0)
            mapping.append({from, to});
        if (from >= 0 && isForcedRequired(field))
            forcedColumns << from;
    }
    // The server's time once; the local clock advances it.
    const QDateTime serverStart = QDateTime::fromString(GetServerTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QElapsedTimer clock;
    clock.start();
    const auto serverNow = [&] {
        const QDateTime now = serverStart.isValid() ? serverStart.addMSecs(clock.elapsed()) : QDateTime::currentDateTime();
        return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    const int operId = OperData ? OperData->OperID : 0;
    QHash<QString, QVariant> departments;  // by name: the stored ones, and the run's new ones by their temporary keys
    int processed = 0, imported = 0;
    m_appendedRows.clear();
    m_renumbered = 0;
    ShowProgressBar(QStringLiteral("正在导入Excel数据，请稍等..."), AdoExcel->rowCount());
    bool departmentsRead = false;
    try {
        const data::ControlsDisabled offSheet(AdoExcel);
        const data::ControlsDisabled offData(dtData);
        for (int r = 0; r < AdoExcel->rowCount(); ++r) {
            AdoExcel->setCurrentRow(r);
            // A blank line of the sheet is no record: passed over, not counted.
            if (isBlankSheetRow(r)) {
                SetProgressBarPosition(++processed);
                continue;
            }
            bool missing = false;
            for (int c : requiredColumns) {
                const QVariant value = AdoExcel->value(r, c);
                missing = missing || value.isNull() || value.toString().isEmpty();
            }
            // What the table or the card requires is required whatever the scheme and its options say.
            for (int c : forcedColumns)
                missing = missing || AdoExcel->value(r, c).toString().trimmed().isEmpty();
            if (missing) {
                AdoExcel->edit();
                AdoExcel->setValue(0, QStringLiteral("导入失败，必填字段为空！"));
                AdoExcel->post();
                SetProgressBarPosition(++processed);
                continue;
            }
            ++imported;
            dtData->insert();
            QStringList cutNotes;  // the values cut to their field's size, said in the row's 导入情况
            bool renumbered = false;
            for (const auto &[from, to] : mapping) {
                QVariant value = AdoExcel->value(r, from);
                const data::FieldDef &def = dtData->fields()[to];
                // A text longer than its field is cut to fit: one long cell must not fail the whole save.
                if (data::isTextType(def.type) && def.size > 0 && value.toString().size() > int(def.size)) {
                    value = value.toString().left(int(def.size));
                    cutNotes << QStringLiteral("【%1】超过%2个字符，只导入了前%2个字符").arg(labelOf(def.name)).arg(def.size);
                }
                // An empty cell gives no value.
                if (value.isNull() || (!data::isTextType(def.type) && value.toString().trimmed().isEmpty()))
                    continue;
                try {
                    dtData->setValue(to, value);
                } catch (const std::exception &) {
                    // A value the field does not take (a text in a number or date field) is
                    // passed over, and the row says so.
                    cutNotes << QStringLiteral("【%1】的值“%2”无效，未导入").arg(labelOf(def.name), value.toString());
                    continue;
                }
            }
            const auto text = [this](const char *field) { return dtData->value(QLatin1String(field)).toString(); };
            const auto cut = [this](const char *field, const QString &value) {
                const int index = dtData->fieldIndex(QLatin1String(field));
                if (index < 0)
                    return;
                const quint32 size = dtData->fields()[index].size;
                dtData->setValue(index, size > 0 ? value.left(int(size)) : value);
            };
            if (employees) {
                const QString dept = text("DEPTNAME").trimmed();
                if (!dept.isEmpty()) {
                    cut("DEPTNAME", dept);
                    if (!departmentsRead) {
                        // Read when the first row names one; a department the sheet names is
                        // added with the employees, or not at all.
                        departments = storedDepartments();
                        m_newDepartments = std::make_unique<data::MemTable>();
                        UseRemoteSource(*m_newDepartments, QStringLiteral("DEPTINFO"));
                        m_newDepartments->setWhere(QStringLiteral("1 = 0"));
                        m_newDepartments->open();
                        departmentsRead = true;
                    }
                    if (!departments.contains(dept)) {
                        // The codes are cut to their columns, so that a long name still saves.
                        const QString initials = GetPYCode(dept, 0, 255);
                        m_newDepartments->insert();
                        m_newDepartments->setValue(QStringLiteral("DEPTPARENT"), 0);
                        m_newDepartments->setValue(QStringLiteral("DEPTNAME"), dept);
                        m_newDepartments->setValue(QStringLiteral("DEPTNO"), initials.toLower().left(20));
                        m_newDepartments->setValue(QStringLiteral("DEPTPYM"), initials.toUpper().left(20));
                        const QVariant key = m_newDepartments->insertedValue(m_newDepartments->fieldIndex(QStringLiteral("DEPTID")));
                        m_newDepartments->post();
                        departments.insert(dept, key);  // the server gives the real key with the save
                    }
                    dtData->setValue(QStringLiteral("USERDEPT"), departments.value(dept));
                } else {
                    // No department is 0, as the employee card stores it.
                    dtData->setValue(QStringLiteral("USERDEPT"), 0);
                }
                const QString name = withoutLineFeeds(text("USERNAME"));
                cut("USERNAME", name);
                const QString initials = GetPYCode(name.trimmed(), 0, 255);
                if (text("USERPYM").trimmed().isEmpty())
                    cut("USERPYM", initials.toUpper());
                if (text("USERNO").trimmed().isEmpty())
                    cut("USERNO", initials.toLower());
                if (text("USERNO").toUpper() == QLatin1String("ADMIN"))
                    dtData->setValue(QStringLiteral("USERNO"), QString());
                // An imported employee is one at work: the lists hide the departed.
                dtData->setValue(QStringLiteral("USERSTATE"), 1);
                dtData->setValue(QStringLiteral("USERTYPE"), 1);
                dtData->setValue(QStringLiteral("USERPARENT"), 0);
                dtData->setValue(QStringLiteral("CREATEDATE"),
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
                dtData->setValue(QStringLiteral("CREATEUSERID"), operId);
            } else {
                dtData->setValue(QStringLiteral("CTYPE"), 0);
                const QString name = withoutLineFeeds(text("CLIENTNAME")).trimmed();
                cut("CLIENTNAME", name);
                cut("CABBR", withoutLineFeeds(text("CABBR")).trimmed());
                const QString initials = GetPYCode(name, 0, 255);
                if (text("CLIENTPYM").trimmed().isEmpty())
                    cut("CLIENTPYM", initials.toUpper());
                if (autoNumber) {
                    const QString sheetNo = text("CLIENTNO").trimmed();
                    cut("CLIENTNO", nextClientNo.isEmpty() ? initials.toLower() : nextClientNo);
                    if (!nextClientNo.isEmpty())
                        nextClientNo = GetNextSerialNo(nextClientNo);
                    // The sheet's own number is not kept: the row says so, and the result counts it.
                    if (!sheetNo.isEmpty() && sheetNo != text("CLIENTNO")) {
                        renumbered = true;
                        cutNotes << QStringLiteral("【%1】“%2”已按自动编号改为“%3”")
                                        .arg(labelOf(QStringLiteral("CLIENTNO")), sheetNo, text("CLIENTNO"));
                    }
                } else if (text("CLIENTNO").trimmed().isEmpty()) {
                    cut("CLIENTNO", initials.toLower());
                }
                const QString now = serverNow();
                dtData->setValue(QStringLiteral("CREATEDATE"), now);
                dtData->setValue(QStringLiteral("CREATEUSER"), operId);
                dtData->setValue(QStringLiteral("USERNAME"), OperData ? OperData->OperName : QString());
                dtData->setValue(QStringLiteral("CLIENTDEPT"), OperData ? OperData->DeptID : 0);
                dtData->setValue(QStringLiteral("DEPTNAME"), OperData ? OperData->DeptName : QString());
                dtData->setValue(QStringLiteral("HANDOVERDATE"), now);
            }
            if (cxCheckBox1->isChecked() && BuildDuplicateFilter()) {
                dtData->cancel();
                --imported;
                AdoExcel->edit();
                AdoExcel->setValue(0, QStringLiteral("导入失败，数据内容重复"));
                AdoExcel->post();
            } else {
                dtData->post();
                m_appendedRows << r;
                if (renumbered)
                    ++m_renumbered;
                // A later row of the same sheet repeating this one is a repeat as well.
                m_existingKeys.insert(appendedKey());
                if (!cutNotes.isEmpty()) {
                    AdoExcel->edit();
                    AdoExcel->setValue(0, QStringLiteral("已导入，") + cutNotes.join(QStringLiteral("；")));
                    AdoExcel->post();
                }
            }
            SetProgressBarPosition(++processed);
        }
        PostIfEditing(dtData);
        if (SaveOnFinish)
            ShowImportResult(imported);
    } catch (const std::exception &error) {
        // Nothing of the run is saved: the rows appended so far go, and every
        // row headed for the target says so, with the reason.
        const int stoppedAt = AdoExcel->currentRow();
        if (dtData->state() != data::MemTable::State::Browse)
            dtData->cancel();
        dtData->cancelPendingChanges();
        if (m_newDepartments)
            m_newDepartments->cancelPendingChanges();
        CloseProgressBar();
        markNotImported(UserReason(error), stoppedAt);
        ReportFailure(QStringLiteral("导入Excel数据"), error,
                      WithReason(QStringLiteral("数据导入失败：没有导入任何数据。"), UserReason(error)));
    }
    CloseProgressBar();
    showResultView();
}

void TFrmImportExcel::dropUnnamedDepartments()
{
    if (!m_newDepartments || !m_newDepartments->hasPendingChanges())
        return;
    // A department made for a row that then failed (a repeat) is named by no row to save.
    QSet<QString> named;
    const int dept = dtData->fieldIndex(QStringLiteral("USERDEPT"));
    for (int r = 0; dept >= 0 && r < dtData->rowCount(); ++r)
        named.insert(dtData->value(r, dept).toString());
    const data::ControlsDisabled off(m_newDepartments.get());
    const int id = m_newDepartments->fieldIndex(QStringLiteral("DEPTID"));
    for (int r = m_newDepartments->rowCount() - 1; r >= 0; --r) {
        if (named.contains(m_newDepartments->value(r, id).toString()))
            continue;
        m_newDepartments->setCurrentRow(r);
        m_newDepartments->deleteCurrent();
    }
}

void TFrmImportExcel::ShowImportResult(int count)
{
    if (!dtData->isOpen() || sheetRecordCount() == 0) {
        ShowMsg(QStringLiteral("您选择的Excel文件没有符合条件的数据，无需进行导入操作！"), 1);
        return;
    }
    if (count == 0) {
        // Every record failed, each with its reason beside it: nothing to send, nothing to call a success.
        CloseProgressBar();
        ShowInfo(QStringLiteral("数据导入失败：没有导入任何数据，每一行的原因见“导入情况”。"));
        return;
    }
    try {
        const data::ControlsDisabled off(dtData);
        PostIfEditing(dtData);
        // One change set: the new departments first, then the rows that name them.
        dropUnnamedDepartments();
        QList<data::MemTable *> tables;
        if (m_newDepartments && m_newDepartments->hasPendingChanges())
            tables << m_newDepartments.get();
        tables << dtData;
        SaveTablesIn(SaveContext(this), tables);
        if (tables.size() > 1 && DM)
            DM->SetTableChanged(QStringLiteral("DEPTINFO"), true);  // the cached list reads them next time
    } catch (const std::exception &error) {
        // One delta: a failed save keeps none of the rows, and each row says so.
        dtData->cancelPendingChanges();
        if (m_newDepartments)
            m_newDepartments->cancelPendingChanges();
        CloseProgressBar();
        markNotImported(UserReason(error), AdoExcel->rowCount());
        ReportFailure(QStringLiteral("保存导入的数据"), error,
                      WithReason(QStringLiteral("数据导入失败，请检查后重试！"), UserReason(error)));
        return;
    }
    m_appendedRows.clear();
    Imported = true;
    CloseProgressBar();
    QString told = QStringLiteral("数据导入成功！共成功导入数据 %1条。").arg(count);
    if (m_renumbered > 0)
        told += QStringLiteral("\n\n系统参数“客户编码自动生成”已开启，\n其中%1条记录的客户编码已改为系统自动编号，\n"
                               "Excel中的原编码见“导入情况”。")
                    .arg(m_renumbered);
    ShowInfo(told);
}

} // namespace zelkor::client
