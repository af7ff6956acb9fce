#pragma once
// The corner notice: ShowMsg slides a small window in at the bottom right of
// the work area, shows it for 3 seconds and slides it out again; a click sends
// it back at once. Notices never take the focus, several may be alive at once
// (they start at the same place and overlap), and each frees itself when gone.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace zelkor {

class TMsgForm : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { SlidingIn, Showing, SlidingOut, Closed };

    // Tick and display times. Fixed in the programs; tests shorten or lengthen them.
    struct Timings
    {
        int stepMs = 15;
        int displayMs = 3000;
    };

    static constexpr int kWidth = 273;
    static constexpr int kHeight = 130;

    // Creates the notice parked off-screen, registers it and starts the slide-in
    // timer (whose ticks begin once the event loop runs). Kind 0 is an error,
    // 2 a warning, any other value information.
    TMsgForm(const QString &text, int kind);
    ~TMsgForm() override;

    // Fits the window to the text, shows it without activating it and places
    // it at the bottom right of the work area, just below its bottom edge.
    void Popup();

    QString text() const { return text_; }
    int kind() const { return kind_; }
    Phase phase() const { return phase_; }
    QColor startColor() const { return startColor_; }
    QColor endColor() const { return endColor_; }
    // The painted background: the horizontal gradient framed in $777777.
    const QImage &background() const { return background_; }

    // One tick of the slide-in and slide-out timers.
    void SlideInTick();
    void SlideOutTick();
    // Stops the slide-in and the display time and starts the slide-out.
    void SendBack();

    // The header of a kind: "系统错误信息", "系统警告信息" or "系统提示信息".
    static QString Header(int kind);

    // The notices alive now, oldest first.
    static QList<TMsgForm *> LiveNotices();
    static void SetTimings(const Timings &timings);
    static Timings CurrentTimings();
    // The desktop without the task bar, read afresh at each use.
    static QRect WorkArea();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLabels();
    void applyKind();
    void fitText();
    void paintBackground();
    QTimer *makeTimer(int interval, void (TMsgForm::*tick)());

    QString text_;
    int kind_;
    Phase phase_ = Phase::SlidingIn;
    int step_ = 0;
    QColor startColor_;
    QColor endColor_;
    QImage background_;
    QLabel *lblIcon_ = nullptr;
    QLabel *lblMsg_ = nullptr;
    QLabel *imgError_ = nullptr;
    QLabel *imgWarning_ = nullptr;
    QLabel *imgInfo_ = nullptr;
    QTimer *slideInTimer_ = nullptr;
    QTimer *slideOutTimer_ = nullptr;
    QTimer *displayTimer_ = nullptr;
};

// Creates and shows one notice and returns at once. The client always passes
// kind 1; the server passes 2 for its database-connection warnings. Without
// widgets (the server run headless) the header and text go to the log.
void ShowMsg(const QString &text, int kind);

} // namespace zelkor
