/*
 * Plays the recording named by FileName through a QMediaPlayer and keeps the window's controls in
 * step with it. The buttons command the player; a one-second timer moves the position bar and
 * counts the time played, while the player's own signals set the bar's length and the status text.
 * m_seeking keeps the timer off the bar during a drag, and m_failed limits a bad file to one
 * message per attempt. FileName has to be set before the play button is pressed.
 */
#include "client/telephony/tfrmcallrecplay.h"

#include "client/framework/data/actionguard.h"

#include "client/telephony/callboxes.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>

namespace zelkor::client {

TFrmCallRecPlay::TFrmCallRecPlay(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TFrmCallRecPlay"));
    setWindowTitle(QStringLiteral("播放电话录音"));
    setBorderStyle(BorderStyle::Dialog);
    FormCreate();
    auto *layout = new QVBoxLayout(this);
    auto *info = new QGridLayout;
    // The call's number, time and recording length, each under its caption's row.
    const struct {
        // A reference to the member pointer, so that the loop below fills lbCall_Phone,
        // lbCall_Time and lbRecTotal themselves and not copies.
        QLabel *&value;
        const char *name;
        QString caption;
    } rows[] = {{lbCall_Phone, "lbCall_Phone", QStringLiteral("电话号码：")},
                {lbCall_Time, "lbCall_Time", QStringLiteral("通话时间：")},
                {lbRecTotal, "lbRecTotal", QStringLiteral("录音时长：")}};
    for (int row = 0; row < int(std::size(rows)); ++row) {
        rows[row].value = new QLabel(this);
        rows[row].value->setObjectName(QLatin1String(rows[row].name));
        info->addWidget(new QLabel(rows[row].caption, this), row, 0);
        info->addWidget(rows[row].value, row, 1);
    }
    layout->addLayout(info);
    auto *position = new QHBoxLayout;
    TrackBar = new QSlider(Qt::Horizontal, this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setEnabled(false);
    lbTime = new QLabel(QStringLiteral("00:00"), this);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    position->addWidget(TrackBar, 1);
    position->addWidget(lbTime);
    layout->addLayout(position);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption, const char *icon) {
        auto *b = new QPushButton(QIcon::fromTheme(QLatin1String(icon)), caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnPlay = button("btnPlay", QStringLiteral("播放"), "media-playback-start");
    btnPause = button("btnPause", QStringLiteral("暂停"), "media-playback-pause");
    btnStop = button("btnStop", QStringLiteral("停止"), "media-playback-stop");
    btnClose = button("btnClose", QStringLiteral("关闭窗口"), "window-close");
    btnPause->setEnabled(false);
    btnStop->setEnabled(false);
    layout->addLayout(buttons);
    StatusPanel1 = AddCallStatusBar(layout, this, QStringLiteral(" 播放录音时可暂停录音"), QStringLiteral("播放状态：待播放"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    MediaPlayer = new QMediaPlayer(this);
    AudioOutput = new QAudioOutput(this);
    MediaPlayer->setAudioOutput(AudioOutput);
    connect(btnPlay, &QPushButton::clicked, this, Guarded(this, &TFrmCallRecPlay::btnPlayClick));
    connect(btnPause, &QPushButton::clicked, this, Guarded(this, &TFrmCallRecPlay::btnPauseClick));
    connect(btnStop, &QPushButton::clicked, this, Guarded(this, &TFrmCallRecPlay::btnStopClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer, &QTimer::timeout, this, &TFrmCallRecPlay::TimerTimer);
    connect(TrackBar, &QSlider::sliderPressed, this, &TFrmCallRecPlay::TrackBarPressed);
    connect(TrackBar, &QSlider::sliderReleased, this, &TFrmCallRecPlay::TrackBarReleased);
    // The length is known only once the media has loaded, so it arrives by signal. The bar counts
    // in milliseconds, the unit of the player's position.
    connect(MediaPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 ms) { TrackBar->setMaximum(int(ms)); });
    connect(MediaPlayer, &QMediaPlayer::playbackStateChanged, this, &TFrmCallRecPlay::showState);
    // A bad file can be reported here as well as through errorOccurred; both lead to playFailed,
    // which answers only the first.
    connect(MediaPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            playFailed();
        else
            showState();
    });
    connect(MediaPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            playFailed();
    });
    resize(420, 200);
}

TFrmCallRecPlay::~TFrmCallRecPlay()
{
    // Stops while this class's slots and labels still exist, as the state change may call
    // showState; the base class deletes the child widgets later.
    MediaPlayer->stop();
}

void TFrmCallRecPlay::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    m_seeking = false;
    if (MediaPlayer->playbackState() == QMediaPlayer::PlayingState)
        MediaPlayer->stop();
}

// A paused player counts as not playing here: btnPlay becomes the way to resume, and stop and
// seeking wait until it runs again.
void TFrmCallRecPlay::setButtons(bool playing)
{
    btnPlay->setEnabled(!playing);
    btnPause->setEnabled(playing);
    btnStop->setEnabled(playing);
    TrackBar->setEnabled(playing);
}

void TFrmCallRecPlay::rewind()
{
    Timer->stop();
    m_elapsed = 0;
    lbTime->setText(QStringLiteral("00:00"));
    setButtons(false);
}

void TFrmCallRecPlay::btnPlayClick()
{
    const QFileInfo file(FileName);
    if (FileName.trimmed().isEmpty() || !file.isFile()) {
        CallInfoBox(QStringLiteral("从服务器获取录音文件失败，无法播放录音！"));
        return;
    }
    if (file.size() == 0) {
        playFailed();
        return;
    }
    m_failed = false;
    // Resuming keeps the loaded source, the position and m_elapsed. Otherwise FileName is loaded
    // afresh and the count begins at zero.
    if (MediaPlayer->playbackState() == QMediaPlayer::PausedState) {
        Timer->start();
        MediaPlayer->play();
    } else {
        MediaPlayer->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        MediaPlayer->play();
        Timer->start();
        m_elapsed = 0;
        lbTime->setText(QStringLiteral("00:00"));
        // Loading runs in the background, so duration() may not be the new file's length yet; the
        // durationChanged handler sets it when it is known.
        TrackBar->setMaximum(int(MediaPlayer->duration()));
        TrackBar->setValue(0);
    }
    setButtons(true);
    showState();
}

void TFrmCallRecPlay::btnPauseClick()
{
    if (MediaPlayer->playbackState() != QMediaPlayer::PlayingState)
        return;
    MediaPlayer->pause();
    Timer->stop();
    setButtons(false);
    showState();
}

void TFrmCallRecPlay::btnStopClick()
{
    if (MediaPlayer->playbackState() == QMediaPlayer::StoppedState)
        return;
    MediaPlayer->stop();
    rewind();
    showState();
}

void TFrmCallRecPlay::TrackBarPressed()
{
    m_seeking = true;
}

void TFrmCallRecPlay::TrackBarReleased()
{
    MediaPlayer->setPosition(TrackBar->value());
    // The recording can reach its end while the bar is held, because TimerTimer does nothing
    // during a drag. Letting go then starts it again.
    if (MediaPlayer->playbackState() != QMediaPlayer::PlayingState) {
        MediaPlayer->play();
        Timer->start();
        setButtons(true);
    }
    // Cleared last, so that the timer does not move the bar before the new position has been
    // handed to the player.
    m_seeking = false;
}

void TFrmCallRecPlay::TimerTimer()
{
    // Ticks during a drag are dropped whole: the bar stays under the mouse and those seconds are
    // not added to m_elapsed.
    if (m_seeking)
        return;
    TrackBar->setValue(int(MediaPlayer->position()));
    // The end is noticed by this poll, so the buttons change up to a second after the sound stops.
    if (MediaPlayer->playbackState() == QMediaPlayer::StoppedState) {
        // The end was reached.
        Timer->stop();
        setButtons(false);
        TrackBar->setValue(0);
        return;
    }
    // Counts ticks and does not follow the position: after 10 seconds of play and a jump to the
    // middle, the next tick shows 00:00:11.
    ++m_elapsed;
    lbTime->setText(QTime(0, 0).addSecs(m_elapsed).toString(QStringLiteral("hh:mm:ss")));
}

// Called for changes of playback state and of media status, because the text depends on both: a
// stopped player may have no media, be loading, or really be stopped.
void TFrmCallRecPlay::showState()
{
    QString text;
    switch (MediaPlayer->playbackState()) {
    case QMediaPlayer::StoppedState:
        if (MediaPlayer->mediaStatus() == QMediaPlayer::NoMedia) {
            text = QStringLiteral("播放状态：待播放");
        } else if (MediaPlayer->mediaStatus() == QMediaPlayer::LoadingMedia) {
            text = QStringLiteral("播放状态：正在加载");
        } else {
            text = QStringLiteral("播放状态：停止");
            btnPause->setEnabled(false);
        }
        break;
    case QMediaPlayer::PlayingState:
        text = MediaPlayer->mediaStatus() == QMediaPlayer::LoadingMedia ? QStringLiteral("播放状态：正在加载")
                                                                        : QStringLiteral("播放状态：正在播放");
        break;
    case QMediaPlayer::PausedState:
        text = QStringLiteral("播放状态：暂停");
        break;
    }
    StatusPanel1->setText(text);
}

// A recording the player cannot decode (empty, cut off, no MP3).
void TFrmCallRecPlay::playFailed()
{
    if (m_failed)
        return;
    // Set before stop() and the message box, so that a further error signal arriving during either
    // returns at once. btnPlayClick clears it for the next attempt.
    m_failed = true;
    MediaPlayer->stop();
    rewind();
    TrackBar->setValue(0);
    // Written after stop(), whose state change makes showState write its own text.
    StatusPanel1->setText(QStringLiteral("播放状态：待播放"));
    CallInfoBox(QStringLiteral("录音文件已损坏或不是MP3格式的录音文件，无法播放录音！"));
}

void TFrmCallRecPlay::closeEvent(QCloseEvent *event)
{
    MediaPlayer->stop();
    Timer->stop();
    TZKRForm::closeEvent(event);
}

} // namespace zelkor::client
