#pragma once
// TFrmProgressBar: the small stay-on-top progress window ("进度条") of long
// runs such as the Excel import, with its three procedures. One window at a
// time; it stays on screen at least 300 ms so that a short run is seen.

#include "common/tzkrform.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace zelkor::client {

class TFrmProgressBar : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmProgressBar(QWidget *parent = nullptr);

    QLabel *lbCaption = nullptr;
    QProgressBar *cxProgressBar1 = nullptr;
    QElapsedTimer shownFor;
    QElapsedTimer sinceEvents;

    // The window alive now, or nullptr.
    static TFrmProgressBar *Instance();
};

// The least time the window stays on screen.
inline constexpr int kProgressMinimumMs = 300;
// How often a position update handles pending window messages.
inline constexpr int kProgressEventsMs = 20;

void ShowProgressBar(const QString &caption, int maximum);
void SetProgressBarPosition(int position);
void CloseProgressBar();

} // namespace zelkor::client
