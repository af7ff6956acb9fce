#pragma once
// TFrmCallRecPlay: plays one call recording ("播放电话录音") with play,
// pause, stop, a position bar to seek with, the time played and the
// player's state in the status bar.

#include "common/tzkrform.h"

#include <QMediaPlayer>

class QAudioOutput;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace zelkor::client {

class TFrmCallRecPlay : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmCallRecPlay(QWidget *parent = nullptr);
    ~TFrmCallRecPlay() override;

    QString FileName;
    QLabel *lbCall_Phone = nullptr;
    QLabel *lbCall_Time = nullptr;
    QLabel *lbRecTotal = nullptr;
    QLabel *lbTime = nullptr;
    QPushButton *btnPlay = nullptr;
    QPushButton *btnPause = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnClose = nullptr;
    QSlider *TrackBar = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QTimer *Timer = nullptr;
    QMediaPlayer *MediaPlayer = nullptr;
    QAudioOutput *AudioOutput = nullptr;

    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    void TimerTimer();
    // Seeking with the bar: pressed, then released at the bar's position.
    void TrackBarPressed();
    void TrackBarReleased();
    // Seconds counted while playing.
    int Elapsed() const { return m_elapsed; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showState();
    void setButtons(bool playing);
    // Back to the start: the timer stopped, the time at zero, the buttons of a stopped player.
    void rewind();
    void playFailed();

    bool m_seeking = false;
    bool m_failed = false;
    int m_elapsed = 0;
};

} // namespace zelkor::client
