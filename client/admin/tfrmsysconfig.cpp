// The system configuration dialog: its parameters, how they are read,
// shown and saved (its pages are built in tfrmsysconfigpages.cpp).
#include "client/admin/tfrmsysconfig.h"

#include "client/admin/sysconfigcolorcombo.h"
#include "client/admin/sysconfigshared.h"
#include "client/framework/controls/buttonrow.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/controls/colortext.h"
#include "client/framework/controls/digitkeys.h"
#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/controls/inputmask.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/paramboolean.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/web/webdatasoap.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/uilook.h"
#include "platform/data/memtable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <optional>

namespace zelkor::client {

using sysconfig::kSubjectMasks;
using sysconfig::kUnreadText;
using sysconfig::SubjectMask;

namespace {

// The parameters' table and its columns.
const QString kParamTable = QStringLiteral("SYSPARAMINFO");
// Serves as the search key when a parameter's row is located, and as the column that names the
// record when a save conflict is shown.
const QString kParamName = QStringLiteral("SYSPARAMNAME");
const QString kParamValue = QStringLiteral("SYSPARAMVALUE");

// The parameters' names.
const QString kMenuMode = QStringLiteral("菜单控制方式");
// These names are keys of stored rows, not just labels. If one is altered, the row saved under the
// old name is no longer found and the parameter counts as missing.
const QString kRefresh = QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间");
const QString kGoSeaMode = QStringLiteral("未成交客户归入公海方式");
const QString kCompanyDays = QStringLiteral("未成交客户直接归入公司公海天数");
const QString kDeptDays = QStringLiteral("未成交客户首先归入部门公海天数");
const QString kDeptThenCompanyDays = QStringLiteral("未成交客户归入部门公海此后归入公司公海天数");

QColor colourValue(quint32 bgr)
{
    return ColorFromBgr(bgr);
}

// The hourglass while a blocking call runs; restored however the call ends.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each instance must push once and pop once; a copy
    // would pop a second time, which is why copying is deleted.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Clears a group of exclusive radio buttons (a missing choice shows none).
void clearRadios(QButtonGroup *group)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and put back afterwards.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

} // namespace

// One parameter: what the window calls it, how the editor shows it, what it
// writes (nothing: not written) and how a stored value reads in the window's
// words (empty: as stored).
struct TfrmSysConfig::Binding {
    // The key into m_stored and m_shown and of the row in dtParams, so no two bindings may share
    // it.
    QString name;
    QString caption;
    // Fills the editor from m_stored, which therefore has to be filled before this is called.
    std::function<void()> load;
    // The editor's content in the form it is stored in. It is compared with the text taken right
    // after loading, so it must give the same text as long as the user changes nothing.
    std::function<std::optional<QString>()> value;
    // May be left unset; ShownValue tests for that before it calls.
    std::function<QString(const QString &stored)> shown;
};

// The masks come in the order of kSubjectMasks, which is also the order of edSubjectMasks, so that
// both can be walked with one index.
QStringList TfrmSysConfig::DefaultSubjectMasks()
{
    QStringList masks;
    for (const SubjectMask &mask : kSubjectMasks)
        masks << QString::fromUtf8(mask.fallback);
    return masks;
}

TfrmSysConfig::TfrmSysConfig(QWidget *parent)
    : AdminForm(QStringLiteral("TfrmSysConfig"), QStringLiteral("系统参数配置"), Kind::Dialog, 1001, parent)
{
    dtParams = RemoteTable(this, "dtParams", kParamTable);
    DtRem = RemoteTable(this, "DtRem", QStringLiteral("CORPINFO"));
    buildUi();
    // The bindings capture the editors' pointers and take captions from the check boxes, so they
    // can be made only after buildUi has created the widgets.
    m_bindings = bindings();
    // Until a read succeeds the pages stay hidden and saving is disabled.
    showRead(false);
}

// Defined here because Binding is a complete type only in this file, and destroying the list of
// bindings needs the complete type.
TfrmSysConfig::~TfrmSysConfig() = default;


// ---------------------------------------------------------------- the parameters

QList<TfrmSysConfig::Binding> TfrmSysConfig::bindings()
{
    // The helpers below may capture by reference because they run only inside this method. The
    // functions they put into the list are called long after it has returned, so those capture
    // names and widgets by value.
    QList<Binding> list;
    const auto yesNoText = [](const QString &stored) {
        return ParamBooleanValue(stored) ? QStringLiteral("是") : QStringLiteral("否");
    };
    // A missing parameter is read like an empty text. The caption is the check box's own text, so
    // messages name the parameter as the page does.
    const auto yesNo = [&](const QString &name, QCheckBox *check) {
        list.append({name, check->text(),
                     [this, name, check] { check->setChecked(ParamBooleanValue(storedText(name).value_or(QString()))); },
                     [check] { return std::optional<QString>(ParamBooleanText(check->isChecked())); }, yesNoText});
    };
    // A missing or unreadable number leaves the box as it is. loadParameters then notes the box's
    // value as the shown one, so nothing is written until the user changes it.
    const auto spin = [&](const QString &name, const QString &caption, QSpinBox *box) {
        list.append({name, caption,
                     [this, name, box] {
                         if (const std::optional<int> value = storedInt(name))
                             box->setValue(*value);
                     },
                     [box] { return std::optional<QString>(QString::number(box->value())); }, {}});
    };
    // A text that gives no valid colour is logged and the fallback is shown. Showing it does not
    // store it: the fallback becomes the value later compared with, so the stored text stays until
    // the user picks another colour.
    const auto colour = [&](const QString &name, const QString &caption, SysConfigColorCombo *combo, quint32 fallback) {
        list.append({name, caption,
                     [this, name, combo, fallback] {
                         const QString text = storedText(name).value_or(QString());
                         const QColor value = ColorFromText(text);
                         if (!value.isValid())
                             ReportFailure(QStringLiteral("读取颜色参数") + name,
                                           QStringLiteral("无法识别的颜色「%1」，改用默认颜色").arg(text),
                                           FailureAudience::Log);
                         combo->setColor(value.isValid() ? value : colourValue(fallback));
                     },
                     [combo] { return std::optional<QString>(ColorToText(combo->color())); }, {}});
    };
    const auto text = [&](const QString &name, const QString &caption, QLineEdit *edit) {
        list.append({name, caption, [this, name, edit] { edit->setText(storedText(name).value_or(QString())); },
                     [edit] { return std::optional<QString>(edit->text()); }, {}});
    };

    // 基本参数配置
    list.append({kMenuMode, QStringLiteral("菜单权限控制方式"),
                 [this] {
                     // The buttons are cleared first, so that a missing mode or one other than 0
                     // and 1 leaves both unchecked instead of keeping an earlier choice.
                     const std::optional<int> mode = storedInt(kMenuMode);
                     clearRadios(rbMenuHide->group());
                     if (mode == 0)
                         rbMenuHide->setChecked(true);
                     else if (mode == 1)
                         rbMenuDisable->setChecked(true);
                 },
                 [this] {
                     // With neither button checked this gives -1. Right after loading, that is
                     // also the value noted as shown, so an unset mode is not written as long as
                     // nobody chooses one.
                     const int index = rbMenuHide->isChecked() ? 0 : rbMenuDisable->isChecked() ? 1 : -1;
                     return std::optional<QString>(QString::number(index));
                 },
                 [this](const QString &stored) {
                     // An unknown mode gives an empty text, which stands for showing the value as
                     // stored.
                     const QString mode = stored.trimmed();
                     return mode == QLatin1String("0") ? rbMenuHide->text()
                            : mode == QLatin1String("1") ? rbMenuDisable->text() : QString();
                 }});
    yesNo(QStringLiteral("允许客户编码重复"), chkClientNoRepeat);
    yesNo(QStringLiteral("允许客户名称重复"), chkClientNameRepeat);
    yesNo(QStringLiteral("允许客户简称重复"), chkClientAbbrRepeat);
    yesNo(QStringLiteral("客户编码自动生成"), chkClientNoAuto);
    yesNo(QStringLiteral("允许联系人信息重复"), chkLinkmanRepeat);
    spin(kRefresh, QStringLiteral("系统自动刷新间隔（秒）"), seRefresh);
    yesNo(QStringLiteral("打印时显示打印机选择对话框"), chkPrinterDialog);
    yesNo(QStringLiteral("启动客户自动归入公海"), chkAutoGoSea);
    // Only a stored 1 selects the department button; 0, a missing value and any other number
    // select the company button, because an empty optional never equals 1.
    list.append({kGoSeaMode, QStringLiteral("未成交客户归入公海方式"),
                 [this] { (storedInt(kGoSeaMode) == 1 ? rbGoSeaDept : rbGoSeaCompany)->setChecked(true); },
                 [this]() -> std::optional<QString> {
                     if (rbGoSeaCompany->isChecked())
                         return QStringLiteral("0");
                     if (rbGoSeaDept->isChecked())
                         return QStringLiteral("1");
                     // Nothing is returned when neither button is checked, and stageChanges then
                     // passes over the parameter.
                     return std::nullopt;
                 },
                 [](const QString &stored) {
                     const QString mode = stored.trimmed();
                     return mode == QLatin1String("0") ? QStringLiteral("直接归入公司公海")
                            : mode == QLatin1String("1") ? QStringLiteral("先归入部门公海，此后归入公司公海") : QString();
                 }});
    spin(kCompanyDays, QStringLiteral("未成交客户直接归入公司公海天数"), seCompanyDays);
    spin(kDeptDays, QStringLiteral("未成交客户首先归入部门公海天数"), seDeptDays);
    spin(kDeptThenCompanyDays, QStringLiteral("未成交客户归入部门公海此后归入公司公海天数"), seDeptThenCompanyDays);

    // 系统界面设置
    colour(QStringLiteral("编辑框获取输入焦点的颜色"), QStringLiteral("编辑框获取输入焦点的颜色"), cbFocusColor, kDefaultFocusColor);
    colour(QStringLiteral("列表奇数行颜色"), QStringLiteral("奇数行颜色"), cbOddColor, kDefaultRowColor);
    colour(QStringLiteral("列表偶数行颜色"), QStringLiteral("偶数行颜色"), cbEvenColor, kDefaultRowColor);
    colour(QStringLiteral("列表选择行颜色"), QStringLiteral("选中行颜色"), cbSelColor, kDefaultSelectedColor);
    colour(QStringLiteral("背景栏目颜色"), QStringLiteral("背景色"), cbBackColor, kDefaultSelectedColor);

    // 工作主题格式化
    for (int i = 0; i < edSubjectMasks.size(); ++i)
        text(QString::fromUtf8(kSubjectMasks[i].param), QString::fromUtf8(kSubjectMasks[i].caption) + QStringLiteral("主题格式"),
             edSubjectMasks[i]);

    // 接口访问设置
    text(webdatasoap::kWebServerIpParam, QStringLiteral("WEB服务器IP"), E_WebIP);
    list.append({webdatasoap::kWebServerPortParam, QStringLiteral("Web服务Port"),
                 [this] {
                     // A stored text that is no number is shown as it is; saving asks for a number.
                     const QString stored = storedText(webdatasoap::kWebServerPortParam).value_or(QString()).trimmed();
                     // A stored " 8080 " is shown as 8080, a missing or blank value as -1, and
                     // "abc" stays "abc", which checkInput then refuses.
                     bool ok = false;
                     const int port = stored.toInt(&ok);
                     E_WebPort->setText(ok ? QString::number(port) : stored.isEmpty() ? QStringLiteral("-1") : stored);
                 },
                 [this] { return std::optional<QString>(QString::number(E_WebPort->text().trimmed().toInt())); },
                 {}});
    list.append({webdatasoap::kWebLedgerParam, QStringLiteral("Web访问账套"),
                 [this] {
                     // The stored account is the only item until the list is fetched.
                     const QString account = storedText(webdatasoap::kWebLedgerParam).value_or(QString());
                     E_WebAccountName->clear();
                     if (!account.isEmpty())
                         E_WebAccountName->addItem(account);
                     E_WebAccountName->setEditText(account);
                 },
                 [this] { return std::optional<QString>(E_WebAccountName->currentText()); }, {}});

    // 其他设置
    yesNo(QStringLiteral("开启登录任务提醒"), chkLoginTaskAlarm);
    yesNo(QStringLiteral("登录显示告示栏"), chkLoginNotice);
    return list;
}

// Tells a missing parameter from an empty one: without a row there is no value, while a row whose
// value is null gives an empty text.
std::optional<QString> TfrmSysConfig::storedText(const QString &name) const
{
    const auto found = m_stored.constFind(name);
    return found == m_stored.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// A whole number of the account; nothing when missing, -1 or not a number.
std::optional<int> TfrmSysConfig::storedInt(const QString &name) const
{
    const std::optional<QString> text = storedText(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    // An empty stored text ends here too, since it is not a number: it is logged and treated like
    // a missing one.
    if (!ok) {
        ReportFailure(QStringLiteral("读取系统参数") + name,
                      QStringLiteral("'%1' is not a valid integer value").arg(*text), FailureAudience::Log);
        return std::nullopt;
    }
    return value == -1 ? std::nullopt : std::optional<int>(value);
}

// Puts a stored value into the window's words, for example 是 or 否 for a check box. The field is
// matched against the parameter names; a name that no binding has goes to the base class.
QString TfrmSysConfig::ShownValue(const QString &field, const QVariant &value) const
{
    for (const Binding &binding : m_bindings) {
        if (binding.name == field)
            return binding.shown ? binding.shown(value.toString()) : QString();
    }
    return AdminForm::ShownValue(field, value);
}

void TfrmSysConfig::FormShow()
{
    PageControl->setCurrentIndex(0);
    // The tables are read at the first show only. Showing the window again does not repeat the
    // read, which would replace what the user has typed.
    if (!m_readTried)
        ReadParameters();
}

bool TfrmSysConfig::ReadParameters()
{
    // All three flags are set before anything can throw, so a failed read leaves the window marked
    // as tried and unread, with the reason settled in the handler.
    m_readTried = true;
    m_read = false;
    m_readMetLostConnection = false;
    try {
        // Both tables have to open. If the second fails, the handler closes the first as well, so
        // the window is either wholly read or wholly unread. The empty where text drops any
        // earlier filter.
        for (data::MemTable *table : {dtParams, DtRem}) {
            const data::ControlsDisabled quiet(table);
            table->close();
            table->setWhere(QString());
            table->open();
        }
    } catch (const std::exception &error) {
        m_readMetLostConnection = FailedForLostConnection(error);
        // Nothing read: no editor shows a value as if it were stored, and nothing can be saved.
        dtParams->close();
        DtRem->close();
        showRead(false);
        // The question to log in again, or the words of the failure.
        ReportFailure(QStringLiteral("读取系统参数"), error, FailureAudience::User);
        return false;
    }
    m_read = true;
    // The editors are filled while the pages are still hidden, and only then shown.
    loadParameters();
    loadCompanyRow();
    showRead(true);
    return true;
}

// True only if the last read failed because of a lost connection and the connection is there
// again. A read that failed for another reason does not count.
bool TfrmSysConfig::OpensAgain() const
{
    return !m_read && m_readMetLostConnection && DM && !DM->Disconnected();
}

// Switches the whole window between the notice that nothing was read and the usable pages, so that
// reading and saving are possible together or not at all.
void TfrmSysConfig::showRead(bool read)
{
    lblUnread->setVisible(!read);
    PageControl->setVisible(read);
    PageControl->setEnabled(read);
    btnSave->setEnabled(read);
}

// Sets both texts that a save compares with: m_stored holds what the table has, m_shown what each
// editor makes of it. It runs after a read and again after a successful save, so the next save
// starts from the new state.
void TfrmSysConfig::loadParameters()
{
    m_loading = true;
    m_stored.clear();
    const int name = dtParams->fieldIndex(kParamName);
    const int value = dtParams->fieldIndex(kParamValue);
    for (int row = 0; row < dtParams->rowCount(); ++row) {
        const QVariant stored = dtParams->value(row, value);
        m_stored.insert(dtParams->value(row, name).toString(), stored.isNull() ? QString() : stored.toString());
    }
    m_shown.clear();
    for (const Binding &binding : std::as_const(m_bindings)) {
        binding.load();
        // The editor is asked for its value instead of copying the stored text, because the two
        // can differ without any user action. A stored " 60 " is shown as 60 and noted as "60";
        // compared with the raw text it would look like a change.
        if (const std::optional<QString> shown = binding.value())
            m_shown.insert(binding.name, *shown);
    }
    m_loading = false;
}

// Without a row the editors and the picture are emptied, so that nothing of an earlier read stays
// on the page.
void TfrmSysConfig::loadCompanyRow()
{
    m_loading = true;
    const bool hasRow = DtRem->isOpen() && !DtRem->isEmpty();
    E_AgentID->setText(hasRow && !DtRem->value(QStringLiteral("AGENTID")).isNull()
                           ? DtRem->value(QStringLiteral("AGENTID")).toString()
                           : QString());
    E_CorpID->setText(hasRow ? DtRem->value(QStringLiteral("CORPID")).toString() : QString());
    E_Secret->setText(hasRow ? DtRem->value(QStringLiteral("SECRENT")).toString() : QString());
    showPicture(hasRow ? DtRem->value(QStringLiteral("WEIXIN")).toByteArray() : QByteArray());
    m_loading = false;
}

// ---------------------------------------------------------------- saving

void TfrmSysConfig::btnSaveClick()
{
    // What was never read is never written.
    if (!m_read) {
        ShowWarning(kUnreadText);
        return;
    }
    // The parameters and the company's row are two separate saves, in this order. If the second
    // fails, the parameters are already stored, and the completion message is left out.
    if (!checkInput() || !saveParameters())
        return;
    if (saveCompanyRow())
        ShowInfo(QStringLiteral("保存完成！"));
}

// Covers the two numbers that are converted without a further check when saving: toInt gives 0 for
// text that is no number, and that 0 would be stored. An empty port is refused, while an empty
// agent id is allowed and saved as null.
bool TfrmSysConfig::checkInput()
{
    const auto refuse = [this](QLineEdit *edit, const QString &text) {
        ShowWarning(text);
        // The editor's parent has to be the tab page itself, since QTabWidget switches only to its
        // own pages. The page comes first because a widget on a hidden page cannot take the focus
        // visibly.
        PageControl->setCurrentWidget(edit->parentWidget());
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    bool ok = false;
    E_WebPort->text().trimmed().toInt(&ok);
    if (!ok)
        return refuse(E_WebPort, QStringLiteral("Web服务Port必须是整数，请重新输入！"));
    const QString agent = E_AgentID->text().trimmed();
    if (!agent.isEmpty()) {
        agent.toInt(&ok);
        if (!ok)
            return refuse(E_AgentID, QStringLiteral("应用agentid必须是整数，请重新输入！"));
    }
    return true;
}

// Brings dtParams in line with the editors and returns the captions of the changed parameters. It
// can run again after a failed save, when rows are already staged. With 30 stored and 60 typed,
// the row is set to 60; if that save fails and the user types 30 again, the next run puts the
// stored 30 back.
QStringList TfrmSysConfig::stageChanges()
{
    QStringList changed;
    for (const Binding &binding : std::as_const(m_bindings)) {
        const std::optional<QString> value = binding.value();
        if (!value)
            continue;
        // A successful locate also makes the row current, and the value, edit and delete calls
        // below work on that row.
        const bool found = dtParams->locate({kParamName}, {binding.name});
        const QString now = found ? dtParams->value(kParamValue).toString() : QString();
        if (m_shown.value(binding.name) == *value) {
            // Left as read (or put back after a save that failed): nothing of it is written.
            if (!found || now == m_stored.value(binding.name))
                continue;
            // The editor is back at its first value while the row still holds a staged one. A
            // parameter that was stored gets its old text back, exactly as read; one that had no
            // row loses the row added by the earlier attempt.
            if (m_stored.contains(binding.name)) {
                dtParams->edit();
                dtParams->setValue(kParamValue, m_stored.value(binding.name));
                dtParams->post();
            } else {
                dtParams->deleteCurrent();
            }
            continue;
        }
        // Listed even when the row is already staged, so that the message about a second failure
        // names every parameter concerned.
        changed << binding.caption;
        if (found && now == *value)
            continue;  // staged by a save that failed
        if (found) {
            dtParams->edit();
        } else {
            // A parameter the account does not hold yet.
            dtParams->insert();
            dtParams->setValue(kParamName, binding.name);
        }
        dtParams->setValue(kParamValue, *value);
        dtParams->post();
    }
    return changed;
}

SaveContext TfrmSysConfig::savingContext()
{
    // A save another operator got in the way of names each parameter as the
    // window does: by the caption its editor is bound with.
    SaveContext context(this);
    // Every binding is declared, not just the changed ones, because the stored name is not always
    // the wording on the page.
    for (const Binding &binding : std::as_const(m_bindings))
        context.captions.declare(binding.name, binding.caption);
    context.captions.fieldsNamedByRecord = kParamName;
    return context;
}

// Stages the changes, sends them and then rebuilds the window's state from the table. On failure
// it returns before loadParameters, so m_stored and m_shown keep the values that the next attempt
// has to compare with.
bool TfrmSysConfig::saveParameters()
{
    QStringList changed;
    try {
        const data::ControlsDisabled quiet(dtParams);
        changed = stageChanges();
        // Only what this window changed, each compared with what it read; all of it or nothing.
        if (dtParams->hasPendingChanges())
            SaveTablesIn(savingContext(), {dtParams});
    } catch (const std::exception &error) {
        // Every change stays staged, so that 保存 (or its run again after the
        // login) sends the same again; a conflict the user left is told.
        if (ToldAlready(error))
            return false;
        // Logged first, so that the reason is kept even when the user is only asked to log in
        // again.
        ReportFailure(QStringLiteral("保存系统参数"), error, FailureAudience::Log);
        if (OfferLogInAgain(error))
            return false;
        // The message lists the captions of the changed parameters and then the reason, in the
        // words of the refusal if there are any, otherwise in general ones.
        const QString refused = RefusalTextIn(savingContext(), error, QStringLiteral("系统参数"));
        ShowWarning(QStringLiteral("以下参数未能保存，请检查后重试：\n") + changed.join(QLatin1Char('\n'))
                    + QLatin1Char('\n') + (refused.isEmpty() ? RefusalReason(error) : refused));
        return false;
    }
    // The editors show what is stored now: this save, a conflict's choices and
    // what other operators saved meanwhile; the next save compares with it.
    // Should the read back fail, the editors show what this window stored.
    {
        const data::ControlsDisabled quiet(dtParams);
        // The rows are kept before the refresh, because a refresh that fails halfway may not leave
        // them usable. The save itself has succeeded by now, so a failure here is logged and does
        // not change the result.
        const data::MemTable::KeptRows saved = dtParams->keepRows();
        try {
            dtParams->refresh();
        } catch (const std::exception &error) {
            dtParams->restoreRows(saved);
            ReportFailure(QStringLiteral("读取系统参数"), error, FailureAudience::Log);
        }
    }
    // This has to come before the two steps below: the colours are taken from m_stored and the
    // masks from the editors, and both are filled here.
    loadParameters();
    applyColours();
    applyMasks();
    return true;
}

// Carries the saved colours into the styles shared by the running program. The fallbacks match
// those of the editors, so a text that cannot be read gives the same colour in both places.
void TfrmSysConfig::applyColours()
{
    if (!DM)
        return;
    // What the account now holds, as this window read and saved it.
    const auto readBack = [this](const QString &name, quint32 fallback) {
        const QString text = storedText(name).value_or(QString());
        const QColor value = ColorFromText(text);
        if (value.isValid())
            return value;
        ReportFailure(QStringLiteral("应用颜色参数") + name,
                      QStringLiteral("无法识别的颜色「%1」，改用默认颜色").arg(text), FailureAudience::Log);
        return colourValue(fallback);
    };
    TDMStyles &styles = DM->Styles();
    styles.editFocused = readBack(QStringLiteral("编辑框获取输入焦点的颜色"), kDefaultFocusColor);
    styles.oddRow = readBack(QStringLiteral("列表奇数行颜色"), kDefaultRowColor);
    styles.evenRow = readBack(QStringLiteral("列表偶数行颜色"), kDefaultRowColor);
    styles.selectedRow = readBack(QStringLiteral("列表选择行颜色"), kDefaultSelectedColor);
    styles.background = readBack(QStringLiteral("背景栏目颜色"), kDefaultSelectedColor);
    // Sent once, after all five colours are set, so that nobody is told while the set is half old
    // and half new.
    DM->NotifyStylesChanged();
}

void TfrmSysConfig::applyMasks()
{
    if (!DM)
        return;
    for (int i = 0; i < edSubjectMasks.size(); ++i) {
        const QString item = QLatin1String(kSubjectMasks[i].item);
        const QString mask = edSubjectMasks[i]->text();
        // The mask is stored in the styles even if it cannot be understood; the check that follows
        // only logs it.
        DM->Styles().masks.insert(item, mask);
        if (!InputMaskFromStored(mask))
            ReportFailure(QStringLiteral("应用编辑掩码") + item,
                          QStringLiteral("无法识别的编辑掩码「%1」，编辑框将不带掩码").arg(mask), FailureAudience::Log);
    }
    DM->NotifyStylesChanged();
}

// Saves the agent id, the corp id, the secret and a picture chosen or deleted earlier, which until
// now is posted only to the local table. True also means that there was nothing to save.
bool TfrmSysConfig::saveCompanyRow()
{
    const QString purpose = QStringLiteral("保存微信配置");
    try {
        const bool typed = !E_AgentID->text().isEmpty() || !E_CorpID->text().isEmpty() || !E_Secret->text().isEmpty();
        // Nothing typed and no row: there is nothing to save.
        if (!typed && (!DtRem->isOpen() || DtRem->isEmpty()))
            return true;
        // ensureCompanyRow logs its own failure and does not throw, so the result is tested
        // afterwards; without a row there would be nothing to write the values to.
        ensureCompanyRow();
        if (!DtRem->isOpen() || DtRem->isEmpty())
            throw std::runtime_error("无法读取微信配置");
        const QString agent = E_AgentID->text().trimmed();
        // An empty agent id becomes null, not 0. Other text has passed checkInput, so the
        // conversion gives a real number.
        const QVariant agentValue = agent.isEmpty() ? QVariant() : QVariant(agent.toInt());
        const QList<std::pair<QString, QVariant>> values{
            {QStringLiteral("AGENTID"), agentValue},
            {QStringLiteral("CORPID"), E_CorpID->text()},
            {QStringLiteral("SECRENT"), E_Secret->text()},
        };
        // Values are compared as text, so a stored number 12 and a typed "12" are equal. The row
        // enters edit state at the first difference only, and with no difference it is neither
        // edited nor posted.
        for (const auto &[field, value] : values) {
            // An empty editor over a null field is no change.
            if (DtRem->value(field).toString() == value.toString())
                continue;
            if (DtRem->state() == data::MemTable::State::Browse)
                DtRem->edit();
            DtRem->setValue(field, value);
        }
        if (DtRem->state() != data::MemTable::State::Browse)
            DtRem->post();
        if (DtRem->hasPendingChanges())
            SaveTablesIn(savingContext(), {DtRem});
        return true;
    } catch (const std::exception &error) {
        // The edits stay on the page and in the table for another try.
        ReportFailure(purpose, error, FailureAudience::User);
        return false;
    }
}

// ---------------------------------------------------------------- the company's row

void TfrmSysConfig::DtRemNewRecord()
{
    // Has to run between insert and post, so that the new row carries its ID when it is posted.
    DtRem->setValue(QStringLiteral("ID"), 1);
}

// Opens the table if needed and adds the company's row if there is none; an existing row is left
// as it is. The new row is only posted locally, and saveCompanyRow sends it. Callers must check
// the table afterwards, because a failure is only logged.
void TfrmSysConfig::ensureCompanyRow()
{
    // While the editors are being filled no row may be created, since that is not an input of the
    // user.
    if (loadingEditors())
        return;
    try {
        if (!DtRem->isOpen()) {
            DtRem->setWhere(QString());
            DtRem->open();
        }
        if (!DtRem->isEmpty())
            return;
        DtRem->insert();
        DtRemNewRecord();
        DtRem->post();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("新建微信配置"), error, FailureAudience::Log);
    }
}

// Empty bytes mean that there is no picture and are not reported. Bytes that cannot be decoded are
// logged, and in both cases the placeholder takes the picture's place.
void TfrmSysConfig::showPicture(const QByteArray &jpeg)
{
    QPixmap picture;
    if (!jpeg.isEmpty() && !picture.loadFromData(jpeg))
        ReportFailure(QStringLiteral("显示企业二维码"), QStringLiteral("存储的图片无法显示"), FailureAudience::Log);
    const bool shown = !picture.isNull();
    if (shown)
        imgWeixin->setPixmap(picture.scaled(imgWeixin->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgWeixin->clear();
    imgWeixin->setVisible(shown);
    imgPlaceholder->setVisible(!shown);
}

void TfrmSysConfig::sbSelectLogoClick()
{
    QFileDialog dialog(this, QStringLiteral("选择图片"));
    dialog.setObjectName(QStringLiteral("dlgSelectLogo"));
    dialog.setNameFilter(QStringLiteral("*.jpg (*.jpg)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The size is tested before the file is read, so an oversized file is never loaded into
    // memory.
    if (QFileInfo(path).size() > kMaxPictureBytes) {
        ShowWarning(QStringLiteral("所选图片超过2MB，请选择较小的图片！"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("无法读取所选图片：") + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // A JPEG begins with its start-of-image mark and must decode as one.
    if (!bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)) || QImage::fromData(bytes, "JPG").isNull()) {
        ShowWarning(QStringLiteral("所选文件不是有效的JPEG图片，请重新选择！"));
        return;
    }
    // The picture is a field of the company's row, so the row has to exist first. It is created
    // only after the file has passed the checks, so a refused file leaves no new row behind.
    ensureCompanyRow();
    if (!DtRem->isOpen() || DtRem->isEmpty()) {
        ShowWarning(QStringLiteral("无法读取微信配置，请检查与服务器的连接后重试！"));
        return;
    }
    DtRem->edit();
    DtRem->setValue(QStringLiteral("WEIXIN"), bytes);
    // The picture is posted to the local table and shown, but goes to the server only with
    // saveCompanyRow.
    DtRem->post();
    showPicture(bytes);
}

void TfrmSysConfig::sbDeleteLogoClick()
{
    const bool hasPicture = DtRem->isOpen() && !DtRem->isEmpty() &&
                            !DtRem->value(QStringLiteral("WEIXIN")).toByteArray().isEmpty();
    if (!hasPicture) {
        ShowMsg(QStringLiteral("二维码不存在，不能进行删除操作"), 1);
        return;
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("提示信息"), QStringLiteral("确认要删除二维码吗？"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // Esc counts as No too, because QMessageBox takes its only button with the No role as the
    // escape button.
    if (question.exec() == QMessageBox::No)
        return;
    DtRem->edit();
    // Writes null, which reads back as empty bytes, so another attempt to delete ends at the check
    // above.
    DtRem->setValue(QStringLiteral("WEIXIN"), QVariant());
    DtRem->post();
    showPicture({});
}

// ---------------------------------------------------------------- defaults, keys, accounts

void TfrmSysConfig::btn_SelColorClick()
{
    // Changes the editor only; the running program gets the colour after a save.
    cbFocusColor->setColor(colourValue(kDefaultFocusColor));
}

// Resets the four colours of rows and background. The focus colour has its own button.
void TfrmSysConfig::BtnLineColorClick()
{
    cbOddColor->setColor(colourValue(kDefaultRowColor));
    cbEvenColor->setColor(colourValue(kDefaultRowColor));
    cbSelColor->setColor(colourValue(kDefaultSelectedColor));
    cbBackColor->setColor(colourValue(kDefaultSelectedColor));
}

void TfrmSysConfig::BtnWorkSubjectClick()
{
    const QStringList masks = DefaultSubjectMasks();
    for (int i = 0; i < edSubjectMasks.size(); ++i)
        edSubjectMasks[i]->setText(masks[i]);
}

void TfrmSysConfig::BtnCloseClick()
{
    reject();
}

bool TfrmSysConfig::eventFilter(QObject *watched, QEvent *event)
{
    // Filters typing only. Text that is loaded from the store does not pass here, so checkInput
    // still has to test the port and the agent id.
    if ((watched == E_WebPort || watched == E_AgentID) && event->type() == QEvent::KeyPress &&
        !DigitKeyAllowed(static_cast<QKeyEvent *>(event), true))
        return true;  // the key is dropped
    // The placeholder is visible only while no picture is shown, so a double click here chooses a
    // first picture.
    if (watched == imgPlaceholder && event->type() == QEvent::MouseButtonDblClick) {
        sbSelectLogoClick();
        return true;
    }
    return AdminForm::eventFilter(watched, event);
}

// Asks the web service for its accounts, using the address and port as they stand on the page,
// saved or not. True means that the list was filled; in every case the account in the box is kept.
bool TfrmSysConfig::LoadWebAccounts()
{
    const QString ip = E_WebIP->text().trimmed();
    const QString port = E_WebPort->text().trimmed();
    if (ip.isEmpty()) {
        ShowWarning(QStringLiteral("请输入WEB服务器IP！"));
        E_WebIP->setFocus();
        return false;
    }
    if (port.isEmpty()) {
        ShowWarning(QStringLiteral("请输入Web服务Port！"));
        E_WebPort->setFocus();
        return false;
    }
    // Remembered now because clearing the box further down also empties its text.
    const QString typed = E_WebAccountName->currentText();
    webdatasoap::LedgerList ledgers;
    try {
        // The hourglass lives inside the try block, so it is gone before the handler opens its
        // warning and the message box has the normal cursor.
        const WaitCursor hourglass;
        webdatasoap::DataService service(webdatasoap::DataService::ServiceAddress(ip, port));
        ledgers = webdatasoap::ParseLedgerList(service.getLedgerInfo(QString()));
    } catch (const std::exception &error) {
        E_WebAccountName->clear();
        E_WebAccountName->setEditText(typed);
        ReportFailure(QStringLiteral("获取Web服务帐套"), error, FailureAudience::Log);
        ShowWarning(webdatasoap::kLedgerFetchFailedText);
        return false;
    }
    E_WebAccountName->clear();
    if (ledgers.noValidLedger) {
        E_WebAccountName->setEditText(typed);
        ShowMsg(webdatasoap::kNoValidLedgerText, 1);
        return false;
    }
    E_WebAccountName->addItems(ledgers.names);
    // The account in the box stays chosen, whether the service lists it or not.
    const int listed = E_WebAccountName->findText(typed);
    if (listed >= 0)
        E_WebAccountName->setCurrentIndex(listed);
    else
        E_WebAccountName->setEditText(typed);
    return true;
}

} // namespace zelkor::client
