#pragma once
// TFrmAbout: the about box: the system's name and the program's version.

#include "common/tzkrform.h"

class QLabel;

namespace zelkor::client {

class TFrmAbout : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);
    ~TFrmAbout() override;

    // Creates the box into FrmAbout unless one exists, titles it with the
    // application's title, shows it modally and frees it again.
    static void Execute();

    // Set by the opener: the system name shown; empty keeps the design text.
    QString Title;
    // The program file whose version is shown: the running program.
    QString ProgramFile;

    QLabel *lbCaption = nullptr;
    QLabel *lbVersion = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

// The about box while it is open.
extern TFrmAbout *FrmAbout;

} // namespace zelkor::client
