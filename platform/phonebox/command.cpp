// The control language of the stand-in, one command a line:
//   ring L | callerid L NUMBER | offhook L | ringstop L | hangup L | digit L KEY
//   cableout L | fault L | remove | handle L | state L
//   echo on|off | dtmffail on|off | thresholdfail on|off
//   voltage L ONHOOK OFFHOOK | tone L HZ | wav L [PATH] | help
// L is the line number, 1 or 2. Each answer is one line: "ok" with a value
// where the command asks for one, or "error: " and the reason.
#include "platform/phonebox/controlsocket.h"

#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/simulator.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace zelkor::phonebox {

namespace {

// The text opens with "ok" because the control program treats an answer without that start as a
// failure, and it holds no line break because one answer is one line.
const char kHelp[] =
    "ok commands: ring L, callerid L NUMBER, offhook L, ringstop L, hangup L, digit L KEY, cableout L, "
    "fault L, remove, handle L, state L, echo on|off, dtmffail on|off, thresholdfail on|off, "
    "voltage L ONHOOK OFFHOOK, tone L HZ, wav L [PATH]";

// Reads a whole word as a decimal number within low and high; value is written on success alone.
// The limit of nine characters keeps the number at 999999999 or less, which fits an int, so no
// overflow check is needed. The test on end refuses words such as "12a", where strtol stops early.
bool parseInt(const std::string &text, long low, long high, int &value)
{
    if (text.empty() || text.size() > 9)
        return false;
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    value = int(parsed);
    return true;
}

// Leaves on untouched when the word is no switch, so the caller's starting value survives.
bool parseSwitch(const std::string &text, int &on)
{
    if (text == "on" || text == "1")
        on = 1;
    else if (text == "off" || text == "0")
        on = 0;
    else
        return false;
    return true;
}

// The rest of the line after the first count words, trimmed.
std::string restAfter(const std::string &line, int count)
{
    // Each round skips blanks, then one word. For "callerid 1  555 1234" and a count of 2, pos
    // goes to 8, then to 10, and begin lands on 12, which gives "555 1234" with its inner blank
    // kept. A line that ends with the last counted word, such as "wav 1", gives an empty string.
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return {};
    }
    const size_t begin = line.find_first_not_of(" \t", pos);
    if (begin == std::string::npos)
        return {};
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

// Puts the answer and the return value in step, so RunCommand can return this call directly; zero
// from the simulator means success.
bool answerOf(int result, std::string &answer)
{
    answer = result == 0 ? "ok" : "error: the device is not open or has no such line";
    return result == 0;
}

} // namespace

// Tries the commands in stages: those without a line number first, then the shared check of the
// line number, then the commands that need it. A command with the wrong number of words matches no
// stage and falls through to an error. The return value is true exactly when the answer starts
// with "ok".
bool RunCommand(const std::string &rawLine, std::string &answer)
{
    if (rawLine.size() > ControlSocket::kMaxLine) {
        answer = "error: line too long";
        return false;
    }
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;)
        word.push_back(w);
    if (word.empty()) {
        answer = "error: empty command";
        return false;
    }
    const std::string &name = word[0];
    if (name == "help") {
        answer = kHelp;
        return true;
    }
    if (name == "remove" && word.size() == 1)
        return answerOf(phonebox_sim_remove_device(), answer);
    int on = 0;
    // "1" counts as a switch too, so "ring 1" enters this block. No switch command has that name,
    // on becomes -1, and control goes on to the line commands below.
    if (word.size() == 2 && parseSwitch(word[1], on)) {
        if (name == "echo")
            phonebox_sim_set_dtmf_echo(on);
        else if (name == "dtmffail")
            phonebox_sim_set_dtmf_fails(on);
        else if (name == "thresholdfail")
            phonebox_sim_set_threshold_fails(on);
        else
            on = -1;
        if (on >= 0) {
            answer = "ok";
            return true;
        }
    }
    // Everything below acts on one line, so a missing or bad number ends here, as does an unknown
    // command whose second word is not 1 or 2.
    int lineNumber = 0;
    if (word.size() < 2 || !parseInt(word[1], 1, 2, lineNumber)) {
        answer = "error: unknown command or bad line number (try help)";
        return false;
    }
    using Happening = int (*)(int);
    // These commands take a line number and nothing else, so one loop serves them; another of the
    // same shape needs just a row here.
    static const std::pair<const char *, Happening> plain[] = {
        {"ring", phonebox_sim_ring},         {"offhook", phonebox_sim_off_hook},
        {"ringstop", phonebox_sim_ring_stop}, {"hangup", phonebox_sim_hang_up},
        {"cableout", phonebox_sim_cable_out}, {"fault", phonebox_sim_fault},
    };
    for (const auto &[command, happen] : plain) {
        if (name == command && word.size() == 2)
            return answerOf(happen(lineNumber), answer);
    }
    // The number is taken from the raw line rather than from word[2], so blanks inside it reach
    // the simulator.
    if (name == "callerid" && word.size() >= 3)
        return answerOf(phonebox_sim_caller_id(lineNumber, restAfter(line, 2).c_str()), answer);
    // The cast keeps a character above 127 from turning into a negative int where char is signed.
    if (name == "digit" && word.size() == 3 && word[2].size() == 1)
        return answerOf(phonebox_sim_digit(lineNumber, static_cast<unsigned char>(word[2][0])), answer);
    if (name == "handle" && word.size() == 2) {
        const intptr_t handle = phonebox_sim_line_handle(lineNumber);
        answer = handle ? "ok " + std::to_string(handle) : "error: the device is not open or has no such line";
        return handle != 0;
    }
    // LineState is asked by handle, so the line number is translated first.
    if (name == "state" && word.size() == 2) {
        answer = "ok " + std::to_string(Simulator::Instance().LineState(int(phonebox_sim_line_handle(lineNumber))));
        return true;
    }
    int a = 0, b = 0;
    // The parses stand in the condition, so a value out of range, such as "tone 1 4000", falls
    // through to the general error at the end.
    if (name == "voltage" && word.size() == 4 && parseInt(word[2], 0, 1000, a) && parseInt(word[3], 0, 1000, b))
        return answerOf(phonebox_sim_set_voltage(lineNumber, a, b), answer);
    if (name == "tone" && word.size() == 3 && parseInt(word[2], 1, 3999, a))
        return answerOf(phonebox_sim_set_record_tone(lineNumber, a), answer);
    // A path may contain blanks, and without one the simulator is given an empty string.
    if (name == "wav") {
        if (phonebox_sim_set_record_wav(lineNumber, restAfter(line, 2).c_str()) == 0) {
            answer = "ok";
            return true;
        }
        answer = "error: not a 16-bit PCM WAV file";
        return false;
    }
    answer = "error: unknown command or bad arguments (try help)";
    return false;
}

} // namespace zelkor::phonebox
