// The phone-box stand-in as the client sees it through ubox.h, driven by the
// control functions: events and their order, line state, dialling, the
// threshold, recordings that decode as MP3 of the recorded length, voltage
// readings, and delivery from its own thread that ends with ubox_close.
#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/tests/mp3length.h"
#include "platform/phonebox/ubox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace simulator_test {

// One callback as a plain copy. The text is copied inside the callback because the pointer passed
// with a caller number lives only until the callback returns, while the tests look at the events
// later.
struct Seen {
    intptr_t line;
    intptr_t code;
    intptr_t param;
    std::string text;
};

// Guards seen: with threaded delivery, record runs on the library's thread while the test thread
// empties the list in take.
std::mutex seenMutex;
std::vector<Seen> seen;

void record(intptr_t line, intptr_t code, intptr_t param, intptr_t, intptr_t, intptr_t)
{
    std::lock_guard<std::mutex> lock(seenMutex);
    Seen event{line, code, param, {}};
    // A caller-number event may carry a null parameter; its text then stays empty, which is what
    // the test passing nullptr expects.
    if (code == UBOX_EVENT_CALLER_ID && param)
        event.text = reinterpret_cast<const char *>(param);
    seen.push_back(event);
}

std::vector<Seen> take()
{
    // The flush comes before the lock. record needs the same mutex, so a flush that waits for
    // pending deliveries would hang if the mutex were already held here.
    phonebox_sim_flush();
    std::lock_guard<std::mutex> lock(seenMutex);
    std::vector<Seen> taken;
    // Swapping leaves seen empty, so a call returns just the events since the previous take. Tests
    // use this to discard events they do not want to check.
    taken.swap(seen);
    return taken;
}

std::vector<intptr_t> codes(const std::vector<Seen> &events)
{
    std::vector<intptr_t> result;
    for (const Seen &event : events)
        result.push_back(event.code);
    return result;
}

// Opens the box with the given delivery and lines; closes it at the end.
class Box
{
public:
    explicit Box(bool synchronous, int lines = 2)
    {
        // The simulator's settings are not tied to a Box object, so they are all set again before
        // the opening; a switch left on by an earlier test, such as failing DTMF, would otherwise
        // carry over.
        phonebox_sim_set_socket_path(nullptr);
        phonebox_sim_set_synchronous(synchronous);
        phonebox_sim_set_line_count(lines);
        phonebox_sim_set_manual_clock(1);
        phonebox_sim_set_dtmf_echo(1);
        phonebox_sim_set_dtmf_fails(0);
        phonebox_sim_set_threshold_fails(0);
        // Drops whatever an earlier test left behind, so that ready holds just the events raised
        // by the opening below.
        take();
        EXPECT_EQ(ubox_open(record, 0), 0);
        ready = take();
    }
    ~Box()
    {
        // Closing comes first, so nothing more is delivered while the clock is put back; the last
        // take then leaves an empty list for the next test.
        ubox_close();
        phonebox_sim_set_manual_clock(0);
        take();
    }
    // Lines are counted from 1. The handle is narrowed because the ubox functions take it as an
    // int, while events carry it pointer-sized.
    static int handle(int line) { return int(phonebox_sim_line_handle(line)); }
    std::vector<Seen> ready;
};

TEST(PhoneBoxStandIn, EachLineReportsReadyWithItsOwnHandle)
{
    for (const bool synchronous : {true, false}) {
        for (const int lines : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "synchronous " << synchronous << ", lines " << lines);
            Box box(synchronous, lines);
            ASSERT_EQ(box.ready.size(), size_t(lines));
            for (int i = 0; i < lines; ++i) {
                EXPECT_EQ(box.ready[size_t(i)].code, UBOX_EVENT_LINE_READY);
                EXPECT_NE(box.ready[size_t(i)].line, 0);
                EXPECT_EQ(box.ready[size_t(i)].line, phonebox_sim_line_handle(i + 1));
            }
            if (lines == 2) {
                EXPECT_NE(box.ready[0].line, box.ready[1].line);
            }
            EXPECT_EQ(phonebox_sim_line_handle(lines + 1), 0);
            EXPECT_EQ(phonebox_sim_ring(lines + 1), -1);
        }
    }
}

TEST(PhoneBoxStandIn, LineStateIsThreeExactlyWhileOffHook)
{
    Box box(true);
    const int line = Box::handle(1);
    // The steps build on one another. Pulling the cable while the handset is up leaves the state
    // off-hook, and it takes the second hang-up to end it.
    const struct {
        const char *step;
        int (*happen)(int);
        bool offHook;
    } steps[] = {
        {"ring", phonebox_sim_ring, false},       {"off-hook", phonebox_sim_off_hook, true},
        {"hang-up", phonebox_sim_hang_up, false}, {"off-hook again", phonebox_sim_off_hook, true},
        {"cable out", phonebox_sim_cable_out, true}, {"hang-up again", phonebox_sim_hang_up, false},
        {"ring stop", phonebox_sim_ring_stop, false},
    };
    EXPECT_NE(ubox_get_line_state(line), UBOX_LINE_OFF_HOOK);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        ASSERT_EQ(step.happen(1), 0);
        EXPECT_EQ(ubox_get_line_state(line) == UBOX_LINE_OFF_HOOK, step.offHook);
    }
    // One event for each of the seven steps, in the order of the table: a cable pulled out gives
    // 13 and a hang-up 30.
    EXPECT_EQ(codes(take()), (std::vector<intptr_t>{11, 12, 30, 12, 13, 30, 15}));
    EXPECT_LT(ubox_get_line_state(12345), 0);
}

TEST(PhoneBoxStandIn, HappeningsRaiseTheirEventsInOrderWithCallerText)
{
    Box box(false);
    const intptr_t line2 = phonebox_sim_line_handle(2);
    ASSERT_EQ(phonebox_sim_ring(2), 0);
    ASSERT_EQ(phonebox_sim_caller_id(2, "13800138000"), 0);
    ASSERT_EQ(phonebox_sim_ring(2), 0);
    ASSERT_EQ(phonebox_sim_off_hook(2), 0);
    ASSERT_EQ(phonebox_sim_digit(2, '5'), 0);
    ASSERT_EQ(phonebox_sim_hang_up(2), 0);
    ASSERT_EQ(phonebox_sim_fault(2), 0);
    ASSERT_EQ(phonebox_sim_caller_id(2, nullptr), 0);
    ASSERT_EQ(phonebox_sim_raw_event(777, 11, 0), 0);
    ASSERT_EQ(phonebox_sim_remove_device(), 0);
    const std::vector<Seen> events = take();
    // The device's removal gives the last two codes, one event 2 for each of the two lines. The
    // indexes used below follow this list: 1 is the caller number, 4 the digit, 7 the call without
    // a number, 8 the raw event.
    EXPECT_EQ(codes(events), (std::vector<intptr_t>{11, 21, 11, 12, 22, 30, 24, 21, 11, 2, 2}));
    EXPECT_EQ(events[1].text, "13800138000");
    EXPECT_EQ(events[1].line, line2);
    EXPECT_EQ(events[4].param, '5');
    EXPECT_EQ(events[7].text, "");
    EXPECT_EQ(events[8].line, 777);
    // A removed box has no lines left.
    EXPECT_EQ(phonebox_sim_line_handle(1), 0);
    EXPECT_EQ(phonebox_sim_ring(1), -1);
}

TEST(PhoneBoxStandIn, DialsOnlyOffHookAndEchoesTheDigitsWhenAsked)
{
    Box box(true);
    const int line = Box::handle(1);
    EXPECT_NE(ubox_send_dtmf(line, "123"), 0) << "on-hook";
    ASSERT_EQ(phonebox_sim_off_hook(1), 0);
    // Discards the off-hook event, which would fail the check below that nothing but DTMF events
    // arrive.
    take();
    EXPECT_EQ(ubox_send_dtmf(line, "9,021*#"), 0);
    std::string echoed;
    for (const Seen &event : take()) {
        EXPECT_EQ(event.code, UBOX_EVENT_DTMF);
        echoed += char(event.param);
    }
    // The comma is a pause and raises no event, so seven characters dialled come back as six
    // digits.
    EXPECT_EQ(echoed, "9021*#");

    phonebox_sim_set_dtmf_echo(0);
    EXPECT_EQ(ubox_send_dtmf(line, "55"), 0);
    // Without the echo, dialling still succeeds but raises no events.
    EXPECT_TRUE(take().empty());

    phonebox_sim_set_dtmf_fails(1);
    EXPECT_NE(ubox_send_dtmf(line, "5"), 0);
    phonebox_sim_set_dtmf_fails(0);
    EXPECT_NE(ubox_send_dtmf(line, "5x"), 0) << "not a key";
    EXPECT_NE(ubox_send_dtmf(line, nullptr), 0);
    EXPECT_NE(ubox_send_dtmf(0, "5"), 0) << "no such line";
}

TEST(PhoneBoxStandIn, AcceptsHookOffThresholdsFromFiveToFortyEight)
{
    Box box(true);
    const int line = Box::handle(2);
    const struct {
        int threshold;
        bool accepted;
    } cases[] = {{5, true}, {20, true}, {48, true}, {4, false}, {49, false}, {0, false}, {-5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.threshold);
        EXPECT_EQ(ubox_set_hookoff_threshold(line, c.threshold) >= 0, c.accepted);
    }
    // 48 was the last value accepted; the four refused after it must not have changed the setting.
    EXPECT_EQ(phonebox_sim_hookoff_threshold(2), 48);
    phonebox_sim_set_threshold_fails(1);
    EXPECT_LT(ubox_set_hookoff_threshold(line, 20), 0);
    // Even a value within the range fails now, and the earlier 48 stays in force.
    EXPECT_EQ(phonebox_sim_hookoff_threshold(2), 48);
}

TEST(PhoneBoxStandIn, RecordsAnMp3AsLongAsTheClockRan)
{
    QTemporaryDir dir;
    Box box(true);
    const int line = Box::handle(1);
    // A one-second WAV played in a loop on line 2.
    const std::string wav = dir.filePath(QStringLiteral("tone.wav")).toStdString();
    {
        // A 44-byte header and 8000 samples of two bytes: 16000 bytes, which is one second at 8000
        // samples a second.
        std::vector<unsigned char> bytes(44 + 16000, 0);
        // Writes the low bytes of a value, lowest first, as WAV requires: 8000 (0x1F40) in four
        // bytes becomes 40 1F 00 00.
        const auto put = [&bytes](size_t at, uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes[at + size_t(i)] = (value >> (8 * i)) & 0xFF;
        };
        std::memcpy(bytes.data(), "RIFF", 4);
        put(4, uint32_t(bytes.size() - 8), 4);
        std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
        put(16, 16, 4); put(20, 1, 2); put(22, 1, 2); put(24, 8000, 4); put(28, 16000, 4); put(32, 2, 2); put(34, 16, 2);
        std::memcpy(bytes.data() + 36, "data", 4);
        put(40, 16000, 4);
        // A sawtooth that repeats every 20 samples, climbing from -10000 to 9000 in steps of 1000.
        for (size_t i = 0; i < 8000; ++i)
            put(44 + 2 * i, uint32_t(int16_t((i % 20) * 1000 - 10000)) & 0xFFFF, 2);
        FILE *file = std::fopen(wav.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ASSERT_EQ(phonebox_sim_set_record_wav(2, wav.c_str()), 0);
    EXPECT_NE(phonebox_sim_set_record_wav(2, dir.filePath(QStringLiteral("missing.wav")).toUtf8().constData()), 0);

    const struct {
        int line;
        int64_t ms;
    } cases[] = {{1, 3000}, {1, 75000}, {2, 2500}, {1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        const std::string path = dir.filePath(QStringLiteral("line%1-%2.mp3").arg(c.line).arg(c.ms)).toStdString();
        const int handle = Box::handle(c.line);
        ASSERT_EQ(ubox_record_file(handle, path.c_str(), UBOX_RECORD_FORMAT_MP3), 0);
        phonebox_sim_advance_clock(c.ms);
        ASSERT_EQ(ubox_stop_record(handle), 0);
        const auto length = zelkor::phonebox::testing::Mp3LengthMs(path);
        ASSERT_TRUE(length.has_value());
        // MP3 holds audio in whole frames, so the decoded length is compared with a tolerance, not
        // for equality.
        EXPECT_NEAR(*length, double(c.ms), 30.0);
    }
    EXPECT_NE(ubox_stop_record(line), 0) << "nothing is recording";
    // The format is the valid one, so the missing folder is what makes this call fail; the next
    // call has a usable folder and an unknown format.
    EXPECT_NE(ubox_record_file(line, dir.filePath(QStringLiteral("no/such/folder.mp3")).toUtf8().constData(), 38), 0);
    EXPECT_NE(ubox_record_file(line, dir.filePath(QStringLiteral("x.mp3")).toUtf8().constData(), 7), 0);
}

TEST(PhoneBoxStandIn, ReadsTheVoltageOfTheHookStateEveryHundredMilliseconds)
{
    Box box(true);
    const int line = Box::handle(1);
    ASSERT_EQ(phonebox_sim_set_voltage(1, 47, 8), 0);
    ASSERT_EQ(ubox_start_read_line_voltage(line), 0);
    phonebox_sim_advance_clock(1000);
    std::vector<Seen> events = take();
    // One reading every 100 ms: 1000 ms of clock gives ten, each with the on-hook value 47. After
    // the handset is lifted, 300 ms gives three with the value 8.
    ASSERT_EQ(events.size(), 10u);
    for (const Seen &event : events)
        EXPECT_TRUE(event.code == UBOX_EVENT_VOLTAGE && event.param == 47 && event.line == line);
    phonebox_sim_off_hook(1);
    // Discards the off-hook event so that the readings can be counted alone.
    take();
    phonebox_sim_advance_clock(300);
    events = take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].param, 8);
    ASSERT_EQ(ubox_stop_read_line_voltage(line), 0);
    phonebox_sim_advance_clock(1000);
    EXPECT_TRUE(take().empty());
}

TEST(PhoneBoxStandIn, DeliversFromItsThreadInOrderWithTextsIntact)
{
    Box box(false);
    std::vector<std::string> numbers;
    for (int i = 0; i < 1000; ++i) {
        // Each number is different, from 02000000000 upwards, so a text that was lost, swapped or
        // overwritten shows up at its index. Growing the vector can move its strings, so the
        // pointer passed on the next line is good for that call alone.
        numbers.push_back(std::to_string(2000000000 + i).insert(0, 1, '0'));
        phonebox_sim_caller_id(1 + i % 2, numbers.back().c_str());
    }
    const std::vector<Seen> events = take();
    ASSERT_EQ(events.size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_EQ(events[i].text, numbers[i]) << i;
        ASSERT_EQ(events[i].line, phonebox_sim_line_handle(1 + int(i % 2))) << i;
    }
}

// Atomic because the library's thread counts while the test thread reads. It is kept apart from
// record so that late events of the first opening cannot be mistaken for those of the second.
std::atomic<int> firstCount{0};
void countFirst(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    ++firstCount;
}

TEST(PhoneBoxStandIn, NoEventReachesTheCallbackAfterClose)
{
    // Set up by hand because Box would open the device with record, and this test needs its own
    // callback for the first opening.
    phonebox_sim_set_socket_path(nullptr);
    phonebox_sim_set_synchronous(0);
    phonebox_sim_set_line_count(2);
    take();
    ASSERT_EQ(ubox_open(countFirst, 0), 0);
    for (int i = 0; i < 5000; ++i)
        phonebox_sim_ring(1);
    ubox_close();
    const int atClose = firstCount;
    // An upper bound, 5000 rings and two ready events; fewer may have arrived, since what was
    // still queued is dropped at the close.
    EXPECT_LE(atClose, 5002);
    // Events still queued at the close are dropped: the next opening's
    // callback sees only its own lines' ready events.
    ASSERT_EQ(ubox_open(record, 0), 0);
    EXPECT_EQ(codes(take()), (std::vector<intptr_t>{1, 1}));
    ubox_close();
    // Checked again after the second opening and closing, so that a delayed event to the old
    // callback would be noticed.
    EXPECT_EQ(firstCount, atClose);
}

} // namespace simulator_test
