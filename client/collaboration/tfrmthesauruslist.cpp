// The knowledge-base list.
#include "client/collaboration/tfrmthesauruslist.h"

#include "client/collaboration/tfrmthesaurusinfo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/conditionrow.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/localfilter.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>

namespace zelkor::client {

namespace {

// Shows the knowledge items in a grid narrowed by category, creation period and visibility on the
// server, and by the search box locally. QueryList closes the shared DM->dtThesaurusList, hands it
// BuildWhere's text and the operator's id and opens it again; the quick search only sets a filter
// over the rows already loaded. A card from CreateCard reports by signal which items were
// relearned or saved under a new id. InitializeCard clears that bookkeeping for each card, and
// AfterCard reads it to decide which item gets the learned mark before the list is reloaded.
constexpr int kThesaurusListForm = 4001;

} // namespace

TFrmThesaurusList::TFrmThesaurusList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmThesaurusList"));
    setTag(kThesaurusListForm);
    setWindowTitle(QStringLiteral("知识宝库"));
    dxBLBBtn1->setText(QStringLiteral("知识导出"));
    dxBLBBtn1->setIcon(QIcon::fromTheme(QStringLiteral("document-export")));
    dxBLBBtn1->setVisible(false);
    SetListTable(DM->dtThesaurusList);
    QueryFromToolBar([this] { QueryList(); });
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("创建时间："), QStringLiteral("本月"));
    // A preset chosen before the list is shown runs no query here; FirstShow runs the first one.
    period->OnPresetChosen([this] {
        if (Shown())
            QueryList();
    });
    cxFastFind = AddSearchBox(row, pnlFineCondition, QStringLiteral("快速查询："), [this] { cxFastFindKeyPress(); });
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("THNO"), QStringLiteral("编号"), 110},
                                      {QStringLiteral("QUESTION"), QStringLiteral("知识问题"), 240},
                                      {QStringLiteral("EXTEXT4"), QStringLiteral("状态"), 70},
                                      {QStringLiteral("KEYWORD"), QStringLiteral("关键词"), 120},
                                      {QStringLiteral("THESAURUSTYPENAME"), QStringLiteral("知识类别"), 100},
                                      {QStringLiteral("VISIBLERIGHT"), QStringLiteral("授权分类"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("授权部门"), 100},
                                      {QStringLiteral("USERNAME"), QStringLiteral("创建人"), 80},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 140},
                                      {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 90},
                                      {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 90},
                                      {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 90},
                                      {QStringLiteral("ISLEARN"), QStringLiteral("是否学习"), 70}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    // These are the same numbers that BuildWhere tests. A further kind of visibility needs an
    // entry here and a branch there, otherwise its rows are never fetched.
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("VISIBLERIGHT"), {{0, QStringLiteral("公司知识")},
                                                                             {1, QStringLiteral("部门知识")},
                                                                             {2, QStringLiteral("客户知识")}});
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("ISLEARN"),
                                            {{0, QStringLiteral("未学习")}, {1, QStringLiteral("已学习")}});
    CountRowsInFooter(QStringLiteral("ID"));
    DoubleClickModifiesForManagers();
    HintFieldOfPressedRow(QStringLiteral("QUESTION"));

    UseClassifyTree(DM->dtOfficeTypeList, QStringLiteral("知识类别"), QStringLiteral("ThesaurusType"), [this] { QueryList(); });
    OpenCardFromToolBar();
}

// ---------------------------------------------------------------- the query

QString TFrmThesaurusList::BuildWhere() const
{
    // The text begins without a joining word, since QueryList puts " and " in front of it. The
    // department number is filled into the last piece before that piece is appended, so a percent
    // sign in the category code is never taken for a placeholder.
    QString where = QStringLiteral(" ") + period->Between(QStringLiteral("CREATETIME"));
    // The category and every category below it: codes that begin with its code, taken literally.
    const QString code = CategoryCode().trimmed();
    // A blank code adds no condition, so all categories are listed. The code 0102 adds STARTING
    // WITH '0102', which takes 0102 and 010203 but not 0103.
    if (!code.isEmpty())
        where += QStringLiteral(" And THESAURUSTYPE STARTING WITH ") + data::QuotedStr(code);
    // Company and customer knowledge for everybody, department knowledge for its department.
    where += QStringLiteral(" And ((VISIBLERIGHT = 0) Or (VISIBLERIGHT = 1 And VISIBLEDEPT = %1) Or (VISIBLERIGHT = 2))")
                 .arg(OperData->DeptID);
    return where;
}

// The parameters are set while the table is closed, so that the open fetches with the new
// conditions. The changed flag is cleared last: if the open throws, the flag stays as it was.
void TFrmThesaurusList::QueryList()
{
    data::MemTable *t = DM->dtThesaurusList;
    const data::ControlsDisabled off(t);
    t->close();
    t->setParam(QStringLiteral("SQLWHERE"), QStringLiteral(" and ") + BuildWhere());
    t->setParam(QStringLiteral("USERID"), OperData->OperID);
    t->open();
    DM->SetTableChanged(QStringLiteral("THESAURUSINFO"), false);
}

void TFrmThesaurusList::cxFastFindKeyPress()
{
    data::MemTable *t = DM->dtThesaurusList;
    const QString text = cxFastFind->text().trimmed();
    // An empty box takes the filter off, and all rows of the last query show again without a trip
    // to the server.
    if (text.isEmpty()) {
        t->setFiltered(false);
        t->setFilter(QString());
    } else {
        // Only the typed text passes through LikeLiteral; the outer percent signs are added
        // afterwards and so remain wildcards. For abc the filter reads (QUESTION Like '%abc%' Or
        // KEYWORD Like '%abc%'), as one arg call fills both places.
        const QString pattern = data::QuotedStr(QLatin1Char('%') + data::LikeLiteral(text) + QLatin1Char('%'));
        t->setFilter(QStringLiteral(" (QUESTION Like %1 Or KEYWORD Like %1)").arg(pattern));
        t->setFiltered(true);
    }
}

void TFrmThesaurusList::FirstShow()
{
    RunQuery(QStringLiteral("查询知识宝库"), [this] { QueryList(); });
    cxFastFind->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- the card

TZKRDataInfo *TFrmThesaurusList::CreateCard()
{
    return new TFrmThesaurusInfo(this);
}

// Both collections are emptied before the card can report, so AfterCard never sees the ids of an
// earlier card.
void TFrmThesaurusList::InitializeCard(TZKRDataInfo *card)
{
    m_relearned.clear();
    m_savedAsNew.clear();
    if (auto *item = qobject_cast<TFrmThesaurusInfo *>(card)) {
        // The whole set is copied at each signal instead of being added to, so an item that the
        // card takes out of its set again also disappears here.
        connect(item, &TFrmThesaurusInfo::relearnedItemsChanged, this, [this, item] { m_relearned = item->RelearnedItems(); });
        connect(item, &TFrmThesaurusInfo::savedAsNew, this, [this](int from, int to) { m_savedAsNew.insert(from, to); });
    }
    TZKRDataList::InitializeCard(card);
}

QString TFrmThesaurusList::CreatorField() const
{
    return QStringLiteral("CREATEUSER");
}

// An open table is refreshed without new parameters, so the conditions of the last QueryList go on
// applying even if the toolbar has changed since. Only a closed table needs the full query.
void TFrmThesaurusList::ReloadList()
{
    data::MemTable *t = DM->dtThesaurusList;
    const data::ControlsDisabled off(t);
    if (t->isOpen())
        t->refresh();
    else
        QueryList();
    DM->SetTableChanged(QStringLiteral("THESAURUSINFO"), false);
}

// A card that showed items (it may have walked the list) marks the last one learned.
void TFrmThesaurusList::AfterCard(const CardPresets &presets)
{
    // Adding writes no learned mark, and the empty value names no row to go back to.
    if (presets.mode == TZKRDataInfo::ModeAdd) {
        ReloadAndLocate(QVariant());
        return;
    }
    // The id is read before the reload, which may change the current row. Without a current row it
    // is 0, which MarkLearned ignores.
    int shown = HasCurrentRow() ? DM->dtThesaurusList->value(QStringLiteral("ID")).toInt() : 0;
    // An item saved as new (another user had deleted it) is marked under its new id, never the deleted one's.
    shown = m_savedAsNew.value(shown, shown);
    // If item 17 was saved as 42, the lookup above turned 17 into 42; an id that is not in the
    // hash stays as it is. A relearned item is skipped, because marking it here would undo the
    // operator's choice to learn it again.
    if (!m_relearned.contains(shown))
        MarkLearned(shown);
    // The reload follows the mark so that the ISLEARN column already shows it.
    ReloadAndLocate(shown);
}

void TFrmThesaurusList::MarkLearned(int itemId)
{
    if (itemId <= 0)
        return;
    data::MemTable learn;
    UseRemoteSource(learn, QStringLiteral("THESLEARN"));
    // Only this operator's mark of this item is read.
    learn.setWhere(QStringLiteral("USERID = %1 And THID = %2").arg(OperData->OperID).arg(itemId));
    // A mark that exists ends the method, whatever its ISLEARN value, so opening the item again
    // leaves the first LEARNTIME untouched.
    learn.open();
    if (!learn.isEmpty())
        return;
    learn.insert();
    learn.setValue(QStringLiteral("USERID"), OperData->OperID);
    learn.setValue(QStringLiteral("THID"), itemId);
    learn.setValue(QStringLiteral("ISLEARN"), 1);
    learn.setValue(QStringLiteral("LEARNTIME"), QDateTime::currentDateTime());
    // The post completes the row in the local table; applyUpdates then sends it to the server.
    learn.post();
    learn.applyUpdates();  // a new mark of his own: nobody else writes it
}

void TFrmThesaurusList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    if (!MayDeleteOwnRow(QStringLiteral("CREATEUSER")))
        return;
    // The record is read from THESAURUSINFO by its id into a table of its own, so the deletion
    // works on the stored record and not on the row of the list's query.
    data::MemTable item;
    UseRemoteSource(item, QStringLiteral("THESAURUSINFO"));
    item.setParam(QStringLiteral("ID"), DM->dtThesaurusList->value(QStringLiteral("ID")).toInt());
    // Deleted meanwhile: nothing else is touched.
    DeleteReadRecord(item, QStringLiteral("删除知识"), [] { ShowMsg(QStringLiteral("该知识已被删除！"), 1); });
    // Reached as well when the item was already gone, so that a row deleted by another user leaves
    // the list too.
    ReloadAndLocate(QVariant());
}

} // namespace zelkor::client
