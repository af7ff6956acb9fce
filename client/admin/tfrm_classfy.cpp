// The classification centre.
#include "client/admin/tfrm_classfy.h"

#include "client/admin/adminform.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace zelkor::client {

// Puts a tree of fixed classification kinds beside the inherited code tree and reloads the code
// tree for the kind chosen. The constructor rearranges the inherited layout and opens the shared
// table DM->dtClassifyInfo. The first showing connects the kind tree and selects the first kind,
// and later choices go through SelectKind too.
const QStringList &TFrm_Classfy::Kinds()
{
    static const QStringList kinds = {QStringLiteral("地区编码"), QStringLiteral("客户分类"), QStringLiteral("行业分类"),
                                      QStringLiteral("客户来源"), QStringLiteral("建议类别"), QStringLiteral("办公类别"),
                                      QStringLiteral("文档类别"), QStringLiteral("知识类别")};
    return kinds;
}

TFrm_Classfy::TFrm_Classfy(QWidget *parent) : TZKRClassifyList(parent)
{
    setObjectName(QStringLiteral("TFrm_Classfy"));
    setWindowTitle(QStringLiteral("类别中心"));
    setTag(1015);
    FormCreate();
    m_centreLog.Enter(windowTitle());

    // The kinds go to the left of the inherited code tree.
    auto *box = qobject_cast<QVBoxLayout *>(layout());
    auto *splitter = new QSplitter(this);
    KindTree = NewNamed<client::KindTree>("KindTree", Kinds(), style()->standardIcon(QStyle::SP_FileIcon), splitter);
    // The code tree leaves the layout before the splitter takes it over, so that only one of them
    // places it.
    box->removeWidget(cxDBTreeList1);
    splitter->addWidget(KindTree);
    splitter->addWidget(cxDBTreeList1);
    // Extra width goes to the code tree, while the kinds keep theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 640});
    box->addWidget(splitter);

    if (DM)
        ReopenTable(DM->dtClassifyInfo, QStringLiteral("读取分类信息"));
}

void TFrm_Classfy::showEvent(QShowEvent *event)
{
    TZKRClassifyList::showEvent(event);
    // A window can be shown repeatedly; connecting again would also throw the user back to the
    // first kind.
    if (m_shown)
        return;
    m_shown = true;
    KindTree->FollowChoices([this](const QString &kind) { return SelectKind(kind); }, [this] { return Classify(); });
    SelectKind(Kinds().first());
}

// The tree marks the kind only after its codes were chosen without an exception, so on failure the
// mark does not move.
bool TFrm_Classfy::SelectKind(const QString &kind)
{
    QTreeWidgetItem *item = KindTree->KindItem(kind);
    if (!item || !DM)
        return false;
    try {
        ChooseKind(kind, DM->dtClassifyInfo);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("选择分类"), e, FailureAudience::User);
        return false;
    }
    KindTree->ShowKind(item);
    return true;
}

void TFrm_Classfy::closeEvent(QCloseEvent *event)
{
    m_centreLog.Leave(windowTitle());
    TZKRClassifyList::closeEvent(event);
}

} // namespace zelkor::client
