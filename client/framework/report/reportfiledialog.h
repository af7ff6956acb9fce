#pragma once
// The open and save dialogs of the print windows: Qt's own file dialog (the
// same on every desktop), run modally; empty when the user cancels.

#include <QString>

class QWidget;

namespace zelkor::client {

struct ReportFileRequest {
    QString title;
    QString filter;         // "打印模板文件(*.rmf)"
    QString proposed;       // the folder, or a file in it
    QString defaultSuffix;  // "rmf"; empty: none
    bool save = false;      // a save dialog asks before replacing a file
};

QString ChooseReportFile(QWidget *parent, const ReportFileRequest &request);

} // namespace zelkor::client
