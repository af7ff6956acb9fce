// The classification centre.
#include "client/admin/tfrm_classfy.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelkor::client {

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
    KindTree = new QTreeWidget(splitter);
    KindTree->setObjectName(QStringLiteral("KindTree"));
    KindTree->setHeaderHidden(true);
    box->removeWidget(cxDBTreeList1);
    splitter->addWidget(KindTree);
    splitter->addWidget(cxDBTreeList1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 640});
    box->addWidget(splitter);

    BuildKindTree();
    if (DM) {
        try {
            const data::ControlsDisabled off(DM->dtClassifyInfo);
            DM->dtClassifyInfo->close();
            DM->dtClassifyInfo->open();
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("读取分类信息"), e, FailureAudience::User);
        }
    }
}

TFrm_Classfy::~TFrm_Classfy() = default;

void TFrm_Classfy::BuildKindTree()
{
    auto *root = new QTreeWidgetItem(KindTree, {QStringLiteral("数据资料")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    for (const QString &kind : Kinds()) {
        auto *item = new QTreeWidgetItem(root, {kind});
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    root->setExpanded(true);
}

QTreeWidgetItem *TFrm_Classfy::kindItem(const QString &kind) const
{
    QTreeWidgetItem *root = KindTree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == kind)
            return root->child(i);
    }
    return nullptr;
}

void TFrm_Classfy::showEvent(QShowEvent *event)
{
    TZKRClassifyList::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    connect(KindTree, &QTreeWidget::currentItemChanged, this, Guarded(this, &TFrm_Classfy::kindChanged));
    SelectKind(Kinds().first());
}

bool TFrm_Classfy::SelectKind(const QString &kind)
{
    QTreeWidgetItem *item = kindItem(kind);
    if (!item || !DM)
        return false;
    try {
        ChooseKind(kind, DM->dtClassifyInfo);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("选择分类"), e, FailureAudience::User);
        return false;
    }
    if (KindTree->currentItem() != item) {
        m_choosing = true;
        KindTree->setCurrentItem(item);
        m_choosing = false;
    }
    return true;
}

void TFrm_Classfy::kindChanged(QTreeWidgetItem *current)
{
    if (m_choosing || !current)
        return;
    // The root is no kind: the choice goes back to the kind shown.
    if (!current->parent() || !SelectKind(current->text(0))) {
        QTimer::singleShot(0, this, [this] {
            QTreeWidgetItem *back = kindItem(Classify());
            m_choosing = true;
            KindTree->setCurrentItem(back);
            m_choosing = false;
        });
    }
}

void TFrm_Classfy::closeEvent(QCloseEvent *event)
{
    m_centreLog.Leave(windowTitle());
    TZKRClassifyList::closeEvent(event);
}

} // namespace zelkor::client
