// The recording player on a recording the stand-in made: it plays to the
// end through its states, pauses and goes on, stops; recordings it cannot
// play say so.
#include "client/framework/data/clienthome.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/telephony/tests/livebox.h"
#include "client/telephony/tfrmcallrecplay.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace recplay_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// A call of the given length recorded by the stand-in; its file.
QString recordCall(int seconds)
{
    // The box is local and ends with this function, yet the tests open the file afterwards, so
    // DeleteRecFile is switched off.
    LiveBox box(QStringLiteral("DeleteRecFile=False\n"));
    phonebox_sim_ring(1);
    phonebox_sim_caller_id(1, "02112345678");
    phonebox_sim_off_hook(1);
    box.pump();
    // The name is taken while the call still stands, before the hang-up ends the call it belongs
    // to.
    const QString file = box.driver().CallInfoLine1().RecFileName;
    box.advance(seconds);
    phonebox_sim_hang_up(1);
    box.pump();
    return file;
}

TEST(RecordingPlayer, PlaysTheStandInsRecordingToItsEndThroughItsStates)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString file = recordCall(3);
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    TFrmCallRecPlay player;
    player.FileName = file;
    player.show();
    EXPECT_EQ(player.windowTitle(), QStringLiteral("播放电话录音"));
    EXPECT_FALSE(player.btnPause->isEnabled());
    EXPECT_FALSE(player.btnStop->isEnabled());
    EXPECT_FALSE(player.TrackBar->isEnabled());
    EXPECT_EQ(player.lbTime->text(), QStringLiteral("00:00"));
    // Filled with the status text at each state change. The connection is made before the first
    // click, so that the list holds the whole run from its start.
    QStringList states;
    QObject::connect(player.MediaPlayer, &QMediaPlayer::playbackStateChanged, &player,
                     [&] { states << player.StatusPanel1->text(); });
    ModalDriver<QWidget> boxes;
    player.btnPlay->click();
    EXPECT_FALSE(player.btnPlay->isEnabled());
    EXPECT_TRUE(player.btnPause->isEnabled());
    // Position counts milliseconds; past 300 the player is really moving, not only marked as
    // playing.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return player.MediaPlayer->position() > 300; }))
        << player.StatusPanel1->text().toStdString();
    EXPECT_EQ(player.StatusPanel1->text(), QStringLiteral("播放状态：正在播放"));
    // The track bar runs in milliseconds too: three seconds recorded should give about 3000, and
    // 2500 leaves room for a slightly shorter file.
    EXPECT_GE(player.TrackBar->maximum(), 2500);
    player.btnPause->click();
    EXPECT_EQ(player.StatusPanel1->text(), QStringLiteral("播放状态：暂停"));
    EXPECT_TRUE(player.btnPlay->isEnabled());
    EXPECT_FALSE(player.Timer->isActive());
    player.btnPlay->click();
    // The timer must be running again here. Were it still stopped from the pause, the wait for its
    // stop below would succeed at once without reaching the end.
    EXPECT_TRUE(player.Timer->isActive());
    // To the end: the timer's tick then finds the player stopped (real-time playback
    // falls behind on a loaded machine; the wait ends as soon as it has).
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !player.Timer->isActive(); }, 60000));
    EXPECT_TRUE(player.btnPlay->isEnabled());
    EXPECT_FALSE(player.btnPause->isEnabled());
    EXPECT_FALSE(player.btnStop->isEnabled());
    EXPECT_FALSE(player.TrackBar->isEnabled());
    EXPECT_GE(player.Elapsed(), 1);
    // Playing starts while the file still loads, or once it has.
    ASSERT_EQ(states.size(), 4) << states.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(states[0] == QStringLiteral("播放状态：正在加载") || states[0] == QStringLiteral("播放状态：正在播放"));
    // The other three entries come from the pause click, the second play click and the end of the
    // recording; the loading text is accepted in the first entry only.
    EXPECT_EQ(states.mid(1), (QStringList{QStringLiteral("播放状态：暂停"), QStringLiteral("播放状态：正在播放"),
                                          QStringLiteral("播放状态：停止")}));
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('/')).toStdString();
    // Played again and stopped by hand.
    player.btnPlay->click();
    // Playback is under way before the stop, so the click ends a running recording rather than one
    // still loading.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return player.MediaPlayer->position() > 100; }));
    player.btnStop->click();
    EXPECT_EQ(player.StatusPanel1->text(), QStringLiteral("播放状态：停止"));
    EXPECT_EQ(player.lbTime->text(), QStringLiteral("00:00"));
    EXPECT_TRUE(player.btnPlay->isEnabled());
}

TEST(RecordingPlayer, RecordingsItCannotPlaySaySo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString good = recordCall(2);
    QByteArray mp3;
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        mp3 = in.readAll();
    }
    // Null bytes mean that no file is written, a null message that the text in broken is expected.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    const QString broken = QStringLiteral("录音文件已损坏或不是MP3格式的录音文件，无法播放录音！");
    const Case cases[] = {
        {"missing", {}, "从服务器获取录音文件失败，无法播放录音！"},
        {"empty", QByteArray(""), nullptr},
        {"not mp3", QByteArray("RIFF....WAVEfmt not a recording at all").repeated(50), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = ClientHome() + QStringLiteral("Record/") + QLatin1String(c.name) + QStringLiteral(".mp3");
        // isNull, not isEmpty: the empty case holds QByteArray(""), which is empty but not null,
        // so its file is made with no bytes in it, while the missing case writes none.
        if (!c.bytes.isNull()) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        // Each case gets its own player and box driver, so warnings.value(0) can only be this
        // case's first warning; value also gives an empty text instead of failing on an empty
        // list.
        TFrmCallRecPlay player;
        player.FileName = file;
        player.show();
        ModalDriver<QWidget> boxes;
        player.btnPlay->click();
        ASSERT_TRUE(ClientFixture::waitFor([&] { return !boxes.warnings.isEmpty(); }));
        EXPECT_EQ(boxes.warnings.value(0), c.message ? QString::fromUtf8(c.message) : broken);
        EXPECT_TRUE(player.btnPlay->isEnabled());
        EXPECT_FALSE(player.Timer->isActive());
    }
    // A recording cut short still plays what it holds.
    const QString truncated = ClientHome() + QStringLiteral("Record/truncated.mp3");
    {
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // MP3 is a run of frames, so the first half of the bytes can be decoded up to the cut; the
        // check is that no warning comes up.
        out.write(mp3.left(mp3.size() / 2));
    }
    TFrmCallRecPlay player;
    player.FileName = truncated;
    player.show();
    ModalDriver<QWidget> boxes;
    player.btnPlay->click();
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !player.Timer->isActive(); }, 60000));
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('/')).toStdString();
}

} // namespace recplay_test
