#pragma once
// Tfrm_show: the full-window viewer ("显示界面") of a bug's screen before or
// after a change, as the card last loaded or saved it. It can be edited but
// is never stored.

#include "common/tzkrform.h"

#include <QByteArray>

namespace zelkor::widgets {
class RichTextEditor;
}

namespace zelkor::client {

class Tfrm_show : public TZKRForm
{
    Q_OBJECT
public:
    explicit Tfrm_show(QWidget *parent = nullptr);
    ~Tfrm_show() override;

    widgets::RichTextEditor *RichViewEdit1 = nullptr;
    int PageIndex = 0;

    // Shows the stored document (an unreadable or empty one shows an empty editor).
    void LoadContent(const QByteArray &stored);
};

} // namespace zelkor::client
