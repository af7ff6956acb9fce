// The viewer of a bug's screen.
#include "client/collaboration/tfrm_show.h"

#include "platform/widgets/richtexteditor.h"

#include <QVBoxLayout>

namespace zelkor::client {

// Fills its whole window with one rich text editor, into which LoadContent puts stored bytes; no
// method here hands the text back.
Tfrm_show::Tfrm_show(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("frm_show"));
    setWindowTitle(QStringLiteral("显示界面"));
    RichViewEdit1 = new widgets::RichTextEditor(this);
    RichViewEdit1->setObjectName(QStringLiteral("RichViewEdit1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichViewEdit1);
    resize(1000, 700);
}

Tfrm_show::~Tfrm_show() = default;

void Tfrm_show::LoadContent(const QByteArray &stored)
{
    // Bytes reported as Unreadable end in a reset editor, so nothing from an earlier load stays on
    // screen.
    if (RichViewEdit1->SetStoredContent(stored) == widgets::StoredTextKind::Unreadable)
        RichViewEdit1->Reset();
}

} // namespace zelkor::client
