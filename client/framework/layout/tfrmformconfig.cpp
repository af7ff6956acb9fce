// The edit-layout dialog and the card's layout command.
#include "client/framework/data/actionguard.h"
#include "client/framework/layout/tfrmformconfig.h"

#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/editlayout.h"
#include "client/framework/controls/colortext.h"
#include "client/framework/controls/configgriddelegate.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// The dialog edits the server's layout rows directly in this shared table. LoadLayout filters it
// to one key and sorts it by page and order, and the handlers change rows that stay pending until
// applyUpdates sends them. Saving, restoring and deleting each call applyUpdates themselves;
// closing without saving cancels what is pending. The table stays open after the dialog, so detach
// removes the sort. ConfigureFormLayout arranges the card again only when the dialog was accepted.
data::MemTable *formLayoutRows()
{
    return DM->dtBillCfg;
}

// Row edits of a whole key run without the sort, so that rows keep their places while orders change.
class FormLayoutUnsorted
{
public:
    // The old sort is copied in the initialiser list, before the body clears it; the destructor
    // puts it back, also when an exception leaves the scope.
    explicit FormLayoutUnsorted(data::MemTable *table) : m_table(table), m_sort(table->sort()) { table->setSort({}); }
    ~FormLayoutUnsorted() { m_table->setSort(m_sort); }
    FormLayoutUnsorted(const FormLayoutUnsorted &) = delete;
    FormLayoutUnsorted &operator=(const FormLayoutUnsorted &) = delete;

private:
    data::MemTable *m_table;
    QList<data::MemTable::SortKey> m_sort;
};

// The place of one editor as a row holds it.
struct EditorSlot {
    QVariant id;
    // A lblLeft or btnLeft of 0 means that the editor has no label or button; takeSlot relies on
    // this.
    int order = 0, page = 0, edtLeft = 0, edtTop = 0, width = 0, btnLeft = 0, btnTop = 0, lblLeft = 0, lblTop = 0;
    QString caption;
};

// Reads through the text form, so an empty or non-numeric value gives 0 instead of an error. The
// current row is not moved.
int formLayoutInt(data::MemTable *t, int row, const char *field)
{
    return t->value(row, t->fieldIndex(QLatin1String(field))).toString().trimmed().toInt();
}

EditorSlot readSlot(data::MemTable *t, int row)
{
    EditorSlot s;
    s.id = t->value(row, t->fieldIndex(QStringLiteral("ID")));
    s.order = formLayoutInt(t, row, "COLUMNORDER");
    s.page = formLayoutInt(t, row, "PAGENAME");
    s.edtLeft = formLayoutInt(t, row, "EDTLEFT");
    s.edtTop = formLayoutInt(t, row, "EDTTOP");
    s.width = formLayoutInt(t, row, "COLUMNWIDTH");
    s.btnLeft = formLayoutInt(t, row, "BTNLEFT");
    s.btnTop = formLayoutInt(t, row, "BTNTOP");
    s.lblLeft = formLayoutInt(t, row, "LBLLEFT");
    s.lblTop = formLayoutInt(t, row, "LBLTOP");
    s.caption = t->value(row, t->fieldIndex(QStringLiteral("LABELCAPTION"))).toString();
    return s;
}

// Puts the current row's editor into the other slot; its label and button follow,
// placed beside the editor when the other slot has none.
void takeSlot(data::MemTable *t, const EditorSlot &mine, const EditorSlot &other, int labelWidth)
{
    // The page is not among the written fields: the caller has already made sure that both rows
    // are on the same page.
    const auto set = [t](const char *field, int value) { t->setValue(QLatin1String(field), value); };
    t->edit();
    set("COLUMNORDER", other.order);
    set("EDTLEFT", other.edtLeft);
    set("EDTTOP", other.edtTop);
    set("COLUMNWIDTH", other.width);
    // Without a label in the other slot, this label goes left of the editor with a gap of 2:
    // edtLeft 200 and a label width of 60 give 200 - 60 - 2 = 138. A row that has no label itself
    // keeps its fields.
    if (mine.lblLeft > 0) {
        set("LBLLEFT", other.lblLeft > 0 ? other.lblLeft : other.edtLeft - labelWidth - 2);
        set("LBLTOP", other.lblLeft > 0 ? other.lblTop : other.edtTop + 2);
    }
    // The button goes right of the editor in the same way: edtLeft 200 and width 120 give 200 +
    // 120 + 2 = 322.
    if (mine.btnLeft > 0) {
        set("BTNLEFT", other.btnLeft > 0 ? other.btnLeft : other.edtLeft + other.width + 2);
        set("BTNTOP", other.btnLeft > 0 ? other.btnTop : other.edtTop);
    }
    t->post();
}

} // namespace

TFrmFormConfig::TFrmFormConfig(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmFormConfig"));
    setWindowTitle(QStringLiteral("调整窗体布局"));
    setBorderStyle(BorderStyle::Dialog);

    auto *title = new QLabel(QStringLiteral("窗体布局配置"), this);
    title->setObjectName(QStringLiteral("lbTitle"));
    QFont heading = title->font();
    heading.setBold(true);
    title->setFont(heading);
    auto *hint = new QLabel(QStringLiteral("设置窗体项目的标题、字体、显示宽度、对齐方式、是否必填、是否显示等"), this);
    hint->setObjectName(QStringLiteral("lbHint"));
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setSortingEnabled(false);
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));

    colFont = new ConfigGridDelegate(ConfigGridDelegate::Kind::Button, this);
    colISNOTNULL = new ConfigGridDelegate(ConfigGridDelegate::Kind::Check, this);
    colISDISPLAY = new ConfigGridDelegate(ConfigGridDelegate::Kind::Check, this);
    colPAGENAME = new ConfigGridDelegate(ConfigGridDelegate::Kind::Choice, this);
    colPAGENAME->setReadOnly(true);
    // The lock is asked for by row, so one delegate can refuse the check box on required rows and
    // allow it on the others.
    for (ConfigGridDelegate *check : {colISNOTNULL, colISDISPLAY})
        check->setRowLock([this](int row) { return rowLocked(row); });

    const auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    btnMoveUp = button("btnMoveUp", QStringLiteral("↑"), QStringLiteral("向上移动"));
    btnMoveDown = button("btnMoveDown", QStringLiteral("↓"), QStringLiteral("向下移动"));
    BtnSave = button("BtnSave", QStringLiteral("保存配置"), {});
    BtnDefault = button("BtnDefault", QStringLiteral("还原默认"), {});
    btnDelete = button("btnDelete", QStringLiteral("删除配置"), QStringLiteral("删除布局配置以便重新加载配置"));
    BtnColse = button("BtnColse", QStringLiteral("关闭窗口"), {});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMoveUp);
    buttons->addWidget(btnMoveDown);
    buttons->addStretch(1);
    for (QPushButton *b : {BtnSave, BtnDefault, btnDelete, BtnColse})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(buttons);
    resize(720, 460);

    connect(btnMoveUp, &QPushButton::clicked, this, Guarded(this, &TFrmFormConfig::btnMoveUpClick));
    connect(btnMoveDown, &QPushButton::clicked, this, Guarded(this, &TFrmFormConfig::btnMoveDownClick));
    connect(BtnSave, &QPushButton::clicked, this, Guarded(this, &TFrmFormConfig::BtnSaveClick));
    connect(BtnDefault, &QPushButton::clicked, this, Guarded(this, &TFrmFormConfig::BtnDefaultClick));
    connect(btnDelete, &QPushButton::clicked, this, Guarded(this, &TFrmFormConfig::btnDeleteClick));
    connect(BtnColse, &QPushButton::clicked, this, Guarded(this, &TFrmFormConfig::BtnColseClick));
    connect(cxGrid1, &QTableView::clicked, this, Guarded(this, &TFrmFormConfig::cxGrid1DBTableView1CellClick));
    // The delegate's button can be pressed on a row that is not current, while the handler works
    // on the current row; the cursor is therefore moved first. The display check box below needs
    // the same.
    connect(colFont, &ConfigGridDelegate::buttonClicked, this, Guarded([this](const QModelIndex &index) {
        formLayoutRows()->setCurrentRow(index.row());
        colFontPropertiesButtonClick();
    }));
    connect(colISDISPLAY, &ConfigGridDelegate::checkToggled, this, Guarded([this](const QModelIndex &index, int value) {
        formLayoutRows()->setCurrentRow(index.row());
        colISDISPLAYPropertiesEditValueChanged(value);
    }));
}

// Covers a dialog destroyed without going through done(); after done() the model is gone and
// detach has nothing left to do.
TFrmFormConfig::~TFrmFormConfig()
{
    detach();
}

void TFrmFormConfig::LoadLayout(const QString &key, QWidget *card, QTabWidget *pageControl)
{
    m_key = key;
    ConfigGridDelegate::Choices pages;
    // Tabs are numbered from 1, so three tabs give pages 1, 2 and 3. A card without tabs has the
    // single page 0.
    if (pageControl) {
        for (int i = 0; i < pageControl->count(); ++i)
            pages.append({pageControl->tabText(i).trimmed(), i + 1});
    } else {
        pages.append({QStringLiteral("默认页面"), 0});
    }
    colPAGENAME->setChoices(pages);

    data::MemTable *t = formLayoutRows();
    // The dialog then appears without rows. With no model set, done() asks nothing and detach
    // leaves the table alone.
    if (!t->isOpen())
        return;
    // Drops the connection of an earlier load, so that loading twice does not run the slot twice
    // for each row change.
    disconnect(m_afterScroll);
    {
        const data::ControlsDisabled off(t);
        try {
            t->setFilter(BillCfgFilter(1, key));
            t->setFiltered(true);
            CaptureFormLayoutConfig(key, card, pageControl);
        } catch (const std::exception &e) {
            // The rows that exist are still listed.
            ReportFailure(QStringLiteral("读取窗体的布局"), e, FailureAudience::Log);
        }
        // Rows of one page stand together in tab order, so the row above or below is the neighbour
        // that swapWithNeighbour exchanges with. Set after the capture, when the rows are
        // complete.
        t->setSort({{QStringLiteral("PAGENAME"), true}, {QStringLiteral("COLUMNORDER"), true}});
    }
    // Connected only after filtering and sorting, so that cursor moves during the load do not
    // reach the slot.
    m_afterScroll = connect(t, &data::MemTable::currentRowChanged, this, &TFrmFormConfig::LockDefaultRequired);
    t->first();

    // Counts the displayed rows that share the first row's PARENTNAME. It is taken once per load
    // and not adjusted when the user hides or shows an editor.
    m_visibleCount = 0;
    if (!t->isEmpty()) {
        const int parent = t->fieldIndex(QStringLiteral("PARENTNAME"));
        const QString firstParent = t->value(0, parent).toString();
        for (int row = 0; row < t->rowCount(); ++row)
            if (formLayoutInt(t, row, "ISDISPLAY") == 1 && t->value(row, parent).toString() == firstParent)
                ++m_visibleCount;
    }

    m_model = std::make_unique<data::MemTableModel>(t);
    cxGrid1->setModel(m_model.get());
    auto *readOnlyText = new ConfigGridDelegate(ConfigGridDelegate::Kind::Text, cxGrid1);
    readOnlyText->setReadOnly(true);
    auto *alignment = new ConfigGridDelegate(ConfigGridDelegate::Kind::Choice, cxGrid1);
    alignment->setChoices({{QStringLiteral("居左"), 1}, {QStringLiteral("居右"), 2}, {QStringLiteral("居中"), 3}});
    ShowConfigColumns(cxGrid1, m_model.get(),
                      {{QStringLiteral("ID"), {}, false},
                       {QStringLiteral("COLUMNCNAMEDEFAULT"), QStringLiteral("默认名称"), true, readOnlyText},
                       {QStringLiteral("COLUMNCNAME"), QStringLiteral("名称"), false},
                       {QStringLiteral("LABELCAPTION"), QStringLiteral("标题名称")},
                       {QStringLiteral("FONTNAME"), QStringLiteral("字体"), true, colFont},
                       {QStringLiteral("COLUMNWIDTH"), QStringLiteral("显示宽度")},
                       {QStringLiteral("ALIGNTYPE"), QStringLiteral("对齐方式"), true, alignment},
                       {QStringLiteral("ISNOTNULL"), QStringLiteral("必填项"), true, colISNOTNULL},
                       {QStringLiteral("PAGENAME"), QStringLiteral("所在页面"), false, colPAGENAME},
                       {QStringLiteral("COLUMNORDER"), QStringLiteral("排序码"), false},
                       {QStringLiteral("ISDISPLAY"), QStringLiteral("显示"), true, colISDISPLAY}});
    BindConfigGridCursor(cxGrid1, t);
    t->first();
    if (!t->isEmpty())
        cxGrid1->selectRow(0);
    LockDefaultRequired();
}

// An asterisk in the default caption marks a field that must stay required and displayed. The
// default is tested, not the editable LABELCAPTION, so renaming a field does not unlock it. A row
// outside the table counts as unlocked.
bool TFrmFormConfig::rowLocked(int row) const
{
    data::MemTable *t = formLayoutRows();
    return row >= 0 && row < t->rowCount() &&
           t->value(row, t->fieldIndex(QStringLiteral("COLUMNCNAMEDEFAULT"))).toString().contains(u'*');
}

void TFrmFormConfig::LockDefaultRequired()
{
    data::MemTable *t = formLayoutRows();
    m_locked = t->isOpen() && !t->isEmpty() && rowLocked(t->currentRow());
}

// Only tells the user why the box does not react; the refusal itself comes from the row lock set
// in the constructor. Column numbers are compared with field indexes, so the model's columns have
// to follow the table's fields.
void TFrmFormConfig::cxGrid1DBTableView1CellClick(const QModelIndex &index)
{
    data::MemTable *t = formLayoutRows();
    const int column = index.column();
    const bool lockable =
        column == t->fieldIndex(QStringLiteral("ISNOTNULL")) || column == t->fieldIndex(QStringLiteral("ISDISPLAY"));
    if (lockable && rowLocked(index.row()))
        ShowMsg(QStringLiteral("系统默认必填项不可取消"), 1);
}

void TFrmFormConfig::colFontPropertiesButtonClick()
{
    data::MemTable *t = formLayoutRows();
    if (!t->isOpen() || t->isEmpty())
        return;
    const QString name = t->value(QStringLiteral("FONTNAME")).toString();
    // Without a stored font name the font dialog simply keeps the font it last had.
    if (!name.isEmpty()) {
        QFont preset(name);
        bool ok = false;
        const int size = t->value(QStringLiteral("FONTSIZE")).toString().trimmed().toInt(&ok);
        preset.setPointSize(ok && size > 0 ? size : 9);
        // Four characters, each 0 or 1, stand for bold, italic, underline and strike-out: 1010 is
        // bold and underlined. Characters missing from a shorter text count as off.
        const QString style = t->value(QStringLiteral("FONTSTYLE")).toString();
        preset.setBold(style.size() > 0 && style[0] == u'1');
        preset.setItalic(style.size() > 1 && style[1] == u'1');
        preset.setUnderline(style.size() > 2 && style[2] == u'1');
        preset.setStrikeOut(style.size() > 3 && style[3] == u'1');
        FontDialog1->setCurrentFont(preset);
    }
    if (FontDialog1->exec() != QDialog::Accepted)
        return;
    const QFont font = FontDialog1->selectedFont();
    const QString style = FontStyleText(font);
    // Qt's font dialog picks no colour: the stored one stays, else the window-text colour.
    const QString colour = t->value(QStringLiteral("FONTCOLOR")).toString();
    t->edit();
    t->setValue(QStringLiteral("FONTNAME"), font.family());
    // pointSize() is -1 for a font sized in pixels, so 9 is stored then, the same fallback as when
    // reading.
    t->setValue(QStringLiteral("FONTSIZE"), QString::number(font.pointSize() > 0 ? font.pointSize() : 9));
    t->setValue(QStringLiteral("FONTCOLOR"),
                colour.isEmpty() ? ColorToText(palette().color(QPalette::WindowText)) : colour);
    t->setValue(QStringLiteral("FONTSTYLE"), style);
    t->post();
}

// Exchanges the whole place of two neighbouring editors: order, position, width, label and button.
// It goes by row position, not by order number, so gaps in the orders do no harm. Returns false
// when there is no neighbour or it lies on another page; sayAtPageEnd decides whether the user is
// told about the latter.
bool TFrmFormConfig::swapWithNeighbour(int step, bool sayAtPageEnd)
{
    data::MemTable *t = formLayoutRows();
    if (!t->isOpen() || t->isEmpty())
        return false;
    // Posting can re-sort the rows, so it has to come before the row positions are taken.
    PostIfEditing(t);
    const int rowA = t->currentRow();
    const int rowB = rowA + step;
    if (rowB < 0 || rowB >= t->rowCount())
        return false;
    // Both places are copied before either row is written; the second takeSlot needs the values
    // that the first one overwrites.
    const EditorSlot a = readSlot(t, rowA);
    const EditorSlot b = readSlot(t, rowB);
    if (a.page != b.page) {
        if (sayAtPageEnd)
            ShowInfo(QStringLiteral("不在同一页面，不能移动"));
        return false;
    }
    const QFontMetrics metrics(font());
    t->setCurrentRow(rowB);
    takeSlot(t, b, a, metrics.horizontalAdvance(b.caption));
    // The first post may have re-sorted the rows, so rowA can no longer be trusted. With orders 3
    // and 4 both rows hold 3 for a moment, and the ID tells them apart. The cursor is then on the
    // moved editor, which repeated moves depend on.
    if (t->locate({QStringLiteral("ID"), QStringLiteral("COLUMNORDER")}, {a.id, a.order}))
        takeSlot(t, a, b, metrics.horizontalAdvance(a.caption));
    return true;
}

void TFrmFormConfig::btnMoveUpClick()
{
    swapWithNeighbour(-1);
}

void TFrmFormConfig::btnMoveDownClick()
{
    swapWithNeighbour(1);
}

// Acts only when the box is cleared. With m_visibleCount 6 and an editor at order 2 there are up
// to 6 - 2 = 4 swaps, which bring it to order 6 if the orders have no gaps. With two or fewer
// visible editors, or an order already at or past the count, nothing moves.
void TFrmFormConfig::colISDISPLAYPropertiesEditValueChanged(int value)
{
    data::MemTable *t = formLayoutRows();
    if (value != 0 || t->isEmpty())
        return;
    // A hidden editor goes towards the end of the tab order, silently up to the end of its page.
    if (formLayoutInt(t, t->currentRow(), "COLUMNORDER") < m_visibleCount && m_visibleCount > 2)
        for (int i = 0; i < m_visibleCount - 2; ++i)
            if (!swapWithNeighbour(1, false))
                break;
}

// Returns true only when the server has taken the changes, so that BtnSaveClick closes the dialog
// then and otherwise leaves it open.
bool TFrmFormConfig::SaveLayout()
{
    data::MemTable *t = formLayoutRows();
    try {
        const data::ControlsDisabled off(t);
        PostIfEditing(t);
        t->applyUpdates();
    } catch (const std::exception &e) {
        // The table is shared, so rejected edits must not stay pending and go out with a later
        // applyUpdates. The user has to make the changes again.
        t->cancelPendingChanges();
        ReportFailure(QStringLiteral("保存窗体布局配置"), e, FailureAudience::Log);
        ShowInfo(QStringLiteral("调整布局失败，请检查后重试！"));
        return false;
    }
    ShowMsg(QStringLiteral("调整布局成功！"), 1);
    return true;
}

void TFrmFormConfig::BtnSaveClick()
{
    if (SaveLayout())
        accept();
}

void TFrmFormConfig::BtnDefaultClick()
{
    data::MemTable *t = formLayoutRows();
    if (!t->isOpen() || t->isEmpty())
        return;
    // The rows offer no default font, so the dialog's own font and text colour serve as the
    // default for all of them.
    const QFont own = font();
    const QString fontName = own.family();
    const QString fontSize = QString::number(own.pointSize() > 0 ? own.pointSize() : 10);
    const QString fontColour = ColorToText(palette().color(QPalette::WindowText));
    try {
        {
            const data::ControlsDisabled off(t);
            // COLUMNORDER and PAGENAME are both rewritten below; with the sort active, posted rows
            // would change places and the loop could skip some or meet others twice. Declared
            // after off, it restores the sort while the controls are still disabled.
            const FormLayoutUnsorted unsorted(t);
            PostIfEditing(t);
            for (int row = 0; row < t->rowCount(); ++row) {
                t->setCurrentRow(row);
                t->edit();
                const auto copy = [t](const char *to, const char *from) {
                    t->setValue(QLatin1String(to), t->value(QLatin1String(from)));
                };
                copy("COLUMNCNAME", "COLUMNCNAMEDEFAULT");
                copy("LABELCAPTION", "COLUMNCNAMEDEFAULT");
                // Each field has a twin with DEFAULT appended, so COLUMNWIDTH is filled from
                // COLUMNWIDTHDEFAULT. ISNOTNULL and ISDISPLAY are not in the list and keep their
                // current values.
                for (const char *field : {"COLUMNWIDTH", "COLUMNORDER", "EDTLEFT", "EDTTOP", "LBLLEFT", "BTNLEFT",
                                          "LBLTOP", "BTNTOP", "ALIGNTYPE", "PAGENAME", "PARENTNAME"})
                    copy(field, (QByteArray(field) + "DEFAULT").constData());
                t->setValue(QStringLiteral("FONTNAME"), fontName);
                t->setValue(QStringLiteral("FONTSIZE"), fontSize);
                t->setValue(QStringLiteral("FONTCOLOR"), fontColour);
                t->setValue(QStringLiteral("FONTSTYLE"), QStringLiteral("0000"));
                t->post();
            }
            // Sent at once, without a separate save. Edits the user had made before go out in the
            // same call.
            t->applyUpdates();
        }
    } catch (const std::exception &e) {
        t->cancelPendingChanges();
        ReportFailure(QStringLiteral("恢复默认窗体布局"), e, FailureAudience::Log);
        ShowWarning(QStringLiteral("默认布局恢复失败，请检查后重试！"));
        return;
    }
    ShowInfo(QStringLiteral("默认窗体布局恢复成功！"));
    // Accepting makes ConfigureFormLayout apply the restored rows to the card, and done() then
    // skips its question about unsaved data.
    accept();
}

void TFrmFormConfig::btnDeleteClick()
{
    data::MemTable *t = formLayoutRows();
    if (!t->isOpen())
        return;
    try {
        const data::ControlsDisabled off(t);
        PostIfEditing(t);
        // Set again so that the loop can only reach rows of this key, whatever filter the shared
        // table has at the moment.
        t->setFilter(BillCfgFilter(1, m_key));
        t->setFiltered(true);
        while (!t->isEmpty()) {
            t->first();
            t->deleteCurrent();
        }
        t->applyUpdates();
    } catch (const std::exception &e) {
        t->cancelPendingChanges();
        ReportFailure(QStringLiteral("删除窗体布局配置"), e, FailureAudience::User);
        return;
    }
    // Said only once the server has dropped the rows.
    ShowInfo(QStringLiteral("窗体布局配置已删除，重新打开对应的功能窗口加载初始配置！"));
}

void TFrmFormConfig::BtnColseClick()
{
    reject();
}

// The close button, the title bar and Escape arrive here through reject(), so the question about
// unsaved changes is asked in this one place.
void TFrmFormConfig::done(int result)
{
    data::MemTable *t = formLayoutRows();
    if (result != QDialog::Accepted && m_model && t->isOpen()) {
        // A row still being edited is not yet a pending change, so both have to be checked.
        const bool editing = t->state() == data::MemTable::State::Edit || t->state() == data::MemTable::State::Insert;
        if (editing || t->hasPendingChanges()) {
            // Returning without calling the base class keeps the dialog open with its edits
            // untouched.
            if (!ShowQuestion(QStringLiteral("当前数据还未保存，关闭窗口后数据不被保存，是否继续？")))
                return;
            // Otherwise the abandoned edits would stay in the shared table and be sent by the next
            // applyUpdates.
            t->cancelPendingChanges();
        }
    }
    detach();
    TZKRForm::done(result);
}

// May be called repeatedly: m_model doubles as the sign that the dialog is still attached. The
// view releases the model before it is deleted, and the sort is cleared because others use the
// table too.
void TFrmFormConfig::detach()
{
    disconnect(m_afterScroll);
    if (!m_model)
        return;
    cxGrid1->setModel(nullptr);
    m_model.reset();
    formLayoutRows()->setSort({});
}

void ConfigureFormLayout(const QString &key, QWidget *card, QTabWidget *pageControl,
                         QList<QWidget *> &requiredEdits, QStringList &requiredLabels)
{
    if (!CheckRight(QStringLiteral("9009")))
        return;
    auto dialog = std::make_unique<TFrmFormConfig>(card);
    QCoreApplication::processEvents();
    dialog->LoadLayout(key, card, pageControl);
    // Accepted means that the rows were saved or the defaults restored, both already on the
    // server. Deleting the layout does not accept the dialog, so the card stays as it is.
    const bool saved = dialog->exec() == QDialog::Accepted;
    // Destroyed before the layout is applied, so that model, sort and row signal are off the
    // shared table when ApplyFormLayoutConfig runs.
    dialog.reset();
    if (!saved)
        return;
    QCoreApplication::processEvents();
    ApplyFormLayoutConfig(key, card, pageControl, requiredEdits, requiredLabels);
}

} // namespace zelkor::client
