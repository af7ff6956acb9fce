#pragma once
// TCallOut: the dial pad ("电话号码盘"). It dials a number through the phone
// box on a line whose handset is already lifted; the call log calls back
// through it. One pad at a time (ShowDialPad); closing frees it.

#include "common/tzkrform.h"

class QLineEdit;
class QToolButton;

namespace zelkor::client {

class TCallOut : public TZKRForm
{
    Q_OBJECT
public:
    explicit TCallOut(QWidget *parent = nullptr);
    ~TCallOut() override;

    // The number with the caret after its last character.
    void SetNumber(const QString &number);
    // Inserts a key's character at the caret, replacing a selection.
    void KeyClick(QChar key);
    void imgCallClick();
    void imgCancelClick();

    QLineEdit *EdtValue = nullptr;
    QToolButton *imgCall = nullptr;
    QToolButton *imgCancel = nullptr;
    // The twelve keys: 0 to 9, then "*" and "#".
    QList<QToolButton *> Keys;

    // The open pad, or null.
    static TCallOut *Current();
};

// Opens the pad (or brings the open one to the front) with the number filled in.
void ShowDialPad(const QString &number);

} // namespace zelkor::client
