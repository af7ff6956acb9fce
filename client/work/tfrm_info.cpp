// The item preview.
#include "client/work/tfrm_info.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zelkor::client {

namespace itempreview {
// The QPointer turns null by itself when the preview is destroyed, for instance together with its
// parent window, so ShowText then builds a new one instead of using a dead pointer.
QPointer<Tfrm_info> sharedPreview;
}

Tfrm_info::Tfrm_info(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("frm_info"));
    setWindowTitle(QStringLiteral("预览信息"));
    setBorderStyle(BorderStyle::ToolWindow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setReadOnly(true);
    layout->addWidget(cxMemo1);
    resize(420, 260);
}

Tfrm_info *Tfrm_info::Instance()
{
    return itempreview::sharedPreview;
}

Tfrm_info *Tfrm_info::ShowText(QWidget *owner, const QString &text)
{
    // Only a call that finds no preview uses owner; later calls keep the existing parent whatever
    // owner they pass. A null owner gives a preview without a parent.
    if (!itempreview::sharedPreview)
        itempreview::sharedPreview = new Tfrm_info(owner ? owner->window() : nullptr);
    Tfrm_info *preview = itempreview::sharedPreview;
    preview->cxMemo1->setPlainText(text);
    preview->show();
    preview->raise();
    return preview;
}

} // namespace zelkor::client
