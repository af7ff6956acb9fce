#pragma once
// Tfrm_info: "预览信息", one read-only memo showing the full text of a plan or
// summary item. One preview is shared by the plan and summary lists; it
// belongs to the main window (the lists' top-level window), is created on
// first use and shown without being modal; each use replaces its text.

#include "common/tzkrform.h"

class QPlainTextEdit;

namespace zelkor::client {

class Tfrm_info : public TZKRForm
{
    Q_OBJECT
public:
    explicit Tfrm_info(QWidget *parent = nullptr);

    QPlainTextEdit *cxMemo1 = nullptr;

    // The shared preview (created for the owner's top-level window) with the text, shown.
    static Tfrm_info *ShowText(QWidget *owner, const QString &text);
    static Tfrm_info *Instance();
};

} // namespace zelkor::client
