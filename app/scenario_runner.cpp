/*
 * Loads a scenario file into checked lines and plays them one at a time on the Qt event loop
 * against the running program. load drops blank and '#' lines and checks each command word and its
 * word count, using the shape table or isAudioCommand. start installs a log sink that collects
 * debug lines into log_ and schedules runNext. runNext either polls an await line every 10 ms
 * until it holds or kAwaitMs passes, or hands the line to run. run dispatches to the simulator,
 * the Environment callbacks, or a named control, and reports failures through *reason. finish
 * closes popups and modal windows before calling the done callback once.
 */
#include "app/scenario_runner.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/scenario_audio.h"

#include "keys/key_capture.h"
#include "keys/key_tables.h"
#include "platform/input/simulated_hook.h"

#include "platform/log/logger.h"
#include "platform/qt/modal_window.h"
#include "platform/qt/notification_bridge.h"
#include "platform/qt/qt_control.h"
#include "sim/fault_plan.h"
#include "sim/firmware.h"
#include "sim/headset_firmware.h"
#include "sim/simulator.h"
#include "ui/control.h"
#include "ui/control_name.h"
#include "ui/scripted_answers.h"

namespace korvane::app {
namespace {

// Commands with the number of words they take (command included); -1: at least the given.
struct CommandShape {
    const char* name;
    size_t minWords;
    size_t maxWords;
};
// Word counts include the command word itself, and a maximum of 1000 serves as no practical limit;
// for example "spectrum" takes 1 to 25 levels.
constexpr CommandShape kCommands[] = {
    {"plug", 2, 3},   {"unplug", 2, 2},  {"link", 3, 3},      {"notify", 3, 3},    {"wait", 2, 2},
    {"click", 2, 2},  {"select", 3, 3},  {"slide", 3, 3},     {"type", 2, 1000},   {"pick", 3, 3},
    {"expect", 4, 1000}, {"expect-log", 2, 1000}, {"expect-log-count", 3, 1000},
    {"await", 4, 1000}, {"await-log", 2, 1000},
    {"snapshot", 2, 2}, {"answer", 2, 2}, {"choose-file", 1, 2}, {"suspend", 1, 1}, {"resume", 1, 1}, {"fault", 3, 7}, {"choose-menu", 1, 2},
    {"expect-memory", 5, 1000}, {"set-memory", 5, 1000}, {"press", 2, 2}, {"focus", 2, 2},
    {"expect-file", 3, 1000}, {"activate", 2, 3}, {"await-memory", 5, 1000},
    {"count-commands", 2, 2}, {"expect-commands", 4, 4}, {"await-commands", 4, 4},
    {"spectrum", 2, 26}, {"external-colour", 4, 7},
    {"expect-headset-light", 6, 6}, {"await-headset-light", 6, 6},
    {"tray-host", 2, 2}, {"tray-click", 2, 2}, {"menu-picture", 2, 2},
    {"pointer", 2, 2}, {"expect-active", 3, 3}, {"expect-routed", 4, 4}, {"mark", 2, 1000}, {"expect-unrouted", 4, 4},
    {"input", 3, 6},
    {"access", 3, 3},
};

// Takes the words by value and swaps only the command word, which lets an await line run as its
// expect form; {"await-memory","kb","ram","0","01"} becomes {"expect-memory","kb","ram","0","01"}.
std::vector<std::string> withCommand(std::vector<std::string> words, const char* command) {
    words[0] = command;
    return words;
}

// Stream extraction splits on any whitespace and collapses runs of blanks, so an empty or
// all-blank text gives no words.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The text after the first `skip` words, as written.
std::string restAfter(const std::string& text, size_t skip) {
    size_t pos = 0;
    // Each pass skips the blanks before a word and then the word itself. With "expect-log  hello
    // world" and skip 1, pos stops at 10, then 12 is found, and "hello world" is returned with its
    // inner spacing intact. With skip 0 only the leading blanks go, and fewer words than skip
    // gives an empty string.
    for (size_t i = 0; i < skip; ++i) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return {};
        pos = text.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    pos = text.find_first_not_of(" \t", pos);
    return pos == std::string::npos ? std::string() : text.substr(pos);
}

// Matching is exact and case-sensitive, so "On" or "Yes" give nullopt.
std::optional<bool> parseFlag(const std::string& word) {
    if (word == "on" || word == "true" || word == "1" || word == "yes") return true;
    if (word == "off" || word == "false" || word == "0" || word == "no") return false;
    return std::nullopt;
}

std::optional<long> parseNumber(const std::string& word, int base = 10) {
    // errno is cleared first because strtol only sets it on overflow. The whole word must be
    // consumed, so "", "12x" and "0x" are refused, while base 16 also accepts a "0x" prefix.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, base);
    if (errno != 0 || end == word.c_str() || *end != '\0') return std::nullopt;
    return v;
}

// A key by its Linux key code, or by its keyboard-table name without spaces, in any case
// ("A", "LCtrl", "PageUp", "Num1").
std::optional<int> keyCodeFor(const std::string& word) {
    // A numeric word is taken as a key code and never as a name: only 1 to 0x2FF is accepted, and
    // any other number gives nullopt without trying the table.
    if (auto code = parseNumber(word)) {
        return *code > 0 && *code < 0x300 ? std::optional<int>(static_cast<int>(*code)) : std::nullopt;
    }
    constexpr std::string_view kPrefix = "keyboard_key_";
    // Only rows whose languageKey starts with the prefix are named. The rest of the key, with its
    // spaces removed, is compared through ui::namesEqual, rows without an evdev code are skipped,
    // and the first matching row wins.
    for (std::size_t row = 0; row < keys::kKeyboardRowCount; ++row) {
        std::string_view key = keys::KeyboardTable[row].languageKey;
        if (key.substr(0, kPrefix.size()) != kPrefix) continue;
        std::string name;
        for (char ch : key.substr(kPrefix.size())) {
            if (ch != ' ') name.push_back(ch);
        }
        const auto code = keys::evdevCodeForRow(row);
        if (code && ui::namesEqual(name, word)) return *code;
    }
    return std::nullopt;
}

std::optional<int> buttonCodeFor(const std::string& word) {
    // Names are exact lowercase words, and "back" and "forward" map to the side and extra buttons.
    static const std::pair<const char*, int> kButtons[] = {
        {"left", input::button_code::kLeft},   {"right", input::button_code::kRight},
        {"middle", input::button_code::kMiddle}, {"back", input::button_code::kSide},
        {"forward", input::button_code::kExtra}};
    for (const auto& [name, code] : kButtons) {
        if (word == name) return code;
    }
    return std::nullopt;
}

// Visits a control before its children, depth first, so the order of out is what a "#N" suffix in
// control() counts by.
void collectByName(ui::Control* at, const std::string& name, std::vector<ui::Control*>& out) {
    if (at == nullptr) return;
    if (ui::namesEqual(at->name(), name)) out.push_back(at);
    for (ui::Control* c : at->children()) collectByName(c, name, out);
}

}  // namespace

std::optional<std::vector<ScenarioLine>> ScenarioRunner::load(const std::filesystem::path& file,
                                                              std::string* error) {
    // number counts every physical line, including skipped ones, so error messages point at the
    // real line in the file. The '\r' is stripped so files with Windows line ends parse the same.
    std::ifstream in(file);
    if (!in) {
        *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::vector<ScenarioLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string trimmed = restAfter(text, 0);
        // Because trimmed is not empty, words always has a first element from here on.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        ScenarioLine line{number, trimmed, splitWords(trimmed)};
        bool known = false;
        // Any command word containing "audio" is judged by isAudioCommand. It is marked known
        // before that check, so a wrong count gives the combined message instead of "unknown
        // command".
        if (line.words[0].find("audio") != std::string::npos) {
            known = true;
            if (!isAudioCommand(line.words[0], line.words.size())) {
                *error = file.string() + ":" + std::to_string(number) + ": unknown command or wrong number of arguments: " + trimmed;
                return std::nullopt;
            }
        }
        // The loop does not stop at a match, and a name listed twice would have to fit both
        // shapes.
        for (const auto& c : kCommands) {
            if (line.words[0] == c.name) {
                known = true;
                if (line.words.size() < c.minWords || line.words.size() > c.maxWords) {
                    *error = file.string() + ":" + std::to_string(number) + ": wrong number of arguments: " + trimmed;
                    return std::nullopt;
                }
            }
        }
        if (!known) {
            *error = file.string() + ":" + std::to_string(number) + ": unknown command: " + trimmed;
            return std::nullopt;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

ScenarioRunner::ScenarioRunner(Environment environment, std::vector<ScenarioLine> lines, std::string fileName)
    : env_(std::move(environment)), lines_(std::move(lines)), fileName_(std::move(fileName)) {}

// The sink captures this, so it is removed before log_ and logMutex_ go away. Logging is switched
// off again unless it was echoing, undoing start().
ScenarioRunner::~ScenarioRunner() {
    log::setSink({});
    if (!env_.echoLog) {
        log::setEnabled(false);
    }
}

// The first line is deferred with a zero-delay timer, so start returns at once and the script
// begins once the event loop runs.
void ScenarioRunner::start(std::function<void(int)> done) {
    done_ = std::move(done);
    // Expectations read the debug lines, so they are always made; they are only
    // printed with --verbose.
    log::setEnabled(true);
    const bool echo = env_.echoLog;
    // log_ is guarded by logMutex_ because countLog reads it while the sink appends.
    log::setSink([this, echo](std::string_view line) {
        {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        }
        if (echo) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        }
    });
    QTimer::singleShot(0, this, [this] { runNext(); });
}

void ScenarioRunner::finish(int code) {
    // A popup left open (the skin window) closes as it would when the user clicked elsewhere.
    for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i) {
        QApplication::activePopupWidget()->close();
    }
    // Quitting inside a modal run would hand the exit code to the window as its result: close
    // the window first and finish once its run has returned.
    if (QWidget* open = qt::topModalWindow(); open != nullptr && open->isVisible()) {
        open->close();
        QTimer::singleShot(0, this, [this, code] { finish(code); });
        return;
    }
    if (done_) {
        // done_ is moved out and cleared before the call, so a later finish never calls it a
        // second time.
        auto done = std::move(done_);
        done_ = nullptr;
        done(code);
    }
}

void ScenarioRunner::runNext() {
    if (awaiting_) {
        // An "await" line: check again until it holds or its time is up.
        const ScenarioLine& line = lines_[next_ - 1];
        std::string reason;
        int ignored = 0;
        const char* expectation = line.words[0] == "await-memory"          ? "expect-memory"
                                  : line.words[0] == "await-commands"      ? "expect-commands"
                                  : line.words[0] == "await-headset-light" ? "expect-headset-light"
                                                                           : "expect";
        // await-log only counts matching debug lines and leaves reason empty, which is why a
        // message is built for it when the time runs out.
        bool held = line.words[0] == "await-log"
                        ? countLog(restAfter(line.text, 1)) > 0
                        : run(ScenarioLine{line.number, line.text, withCommand(line.words, expectation)},
                              &ignored, &reason);
        if (held) {
            awaiting_ = false;
        } else if (std::chrono::steady_clock::now() >= awaitUntil_) {
            awaiting_ = false;
            if (reason.empty()) reason = "no debug line contains \"" + restAfter(line.text, 1) + "\"";
            std::fprintf(stderr, "%s:%d: %s: still not so after %d ms: %s\n", fileName_.c_str(), line.number,
                         line.text.c_str(), kAwaitMs, reason.c_str());
            finish(1);
            return;
        } else {
            // The expectation does not hold yet but time remains, so it is checked again in 10 ms.
            QTimer::singleShot(10, this, [this] { runNext(); });
            return;
        }
    }
    if (next_ >= lines_.size()) {
        std::fprintf(stderr, "%s: all %zu lines passed\n", fileName_.c_str(), lines_.size());
        finish(0);
        return;
    }
    const ScenarioLine& line = lines_[next_++];
    // An await line runs nothing now. It sets a deadline of kAwaitMs and schedules its first check
    // on the next loop turn, where the awaiting_ branch above takes over.
    if (line.words[0] == "await" || line.words[0] == "await-log" || line.words[0] == "await-memory" ||
        line.words[0] == "await-commands" || line.words[0] == "await-headset-light") {
        awaiting_ = true;
        awaitUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAwaitMs);
        QTimer::singleShot(0, this, [this] { runNext(); });
        return;
    }
    int waitMs = 0;
    std::string reason;
    if (!run(line, &waitMs, &reason)) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", fileName_.c_str(), line.number, line.text.c_str(),
                     reason.c_str());
        finish(1);
        return;
    }
    // This is set by a click that ran the following lines inside a nested modal loop; scheduling
    // again here would run those lines twice.
    if (continuedInside_) {
        // The following lines already ran inside the modal window this line opened.
        continuedInside_ = false;
        return;
    }
    // waitMs is 0 except after a "wait" line, which delays the next line by that many
    // milliseconds.
    QTimer::singleShot(waitMs, this, [this] { runNext(); });
}

ui::Control* ScenarioRunner::control(const std::string& spec, std::string* reason) {
    std::string name = spec;
    size_t nth = 1;
    // "OK#2" picks the second control named "OK". A '#' at position 0, or a suffix that is not a
    // number of at least 1 as in "Item#x", leaves the whole spec as the name.
    if (auto hash = spec.rfind('#'); hash != std::string::npos && hash > 0) {
        auto n = parseNumber(spec.substr(hash + 1));
        if (n && *n >= 1) {
            name = spec.substr(0, hash);
            nth = static_cast<size_t>(*n);
        }
    }
    std::vector<ui::Control*> found;
    // A popup (the skin window) or a modal window in front (the about window, a dialog) is where
    // the user's clicks go: its controls come first, then the main window's, which a script can
    // still reach.
    if (QWidget* popup = QApplication::activePopupWidget()) collectByName(qt::QtControl::of(popup), name, found);
    if (QWidget* modal = qt::topModalWindow()) collectByName(qt::QtControl::of(modal), name, found);
    // Without a root callback only popups and modal windows are searched.
    collectByName(env_.root ? env_.root() : nullptr, name, found);
    if (found.size() < nth) {
        *reason = found.empty() ? "no control named " + name
                                : "only " + std::to_string(found.size()) + " controls named " + name;
        return nullptr;
    }
    return found[nth - 1];
}

// Counts lines containing text anywhere, so an empty text counts every line collected so far.
size_t ScenarioRunner::countLog(const std::string& text) {
    std::lock_guard lock(logMutex_);
    size_t n = 0;
    for (const auto& l : log_) {
        if (l.find(text) != std::string::npos) ++n;
    }
    return n;
}

bool ScenarioRunner::run(const ScenarioLine& line, int* waitMs, std::string* reason) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    // Sets the reason as well, so each caller only has to return false on null.
    auto needSimulator = [&]() -> sim::Simulator* {
        if (env_.simulator == nullptr) *reason = "the program does not run on simulated devices";
        return env_.simulator;
    };

    // Audio commands go first and are judged with the word count, which load already checked.
    if (isAudioCommand(cmd, w.size())) {
        return runAudioCommand(env_.audioChip, w, reason);
    }
    if (cmd == "wait") {
        auto ms = parseNumber(w[1]);
        if (!ms || *ms < 0) {
            *reason = "not a number of milliseconds";
            return false;
        }
        *waitMs = static_cast<int>(*ms);
        return true;
    }
    if (cmd == "plug") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        bool ok = w.size() == 3 ? s->plug(w[1], w[2]) : s->plug(w[1]);
        if (!ok) *reason = "cannot plug " + w[1];
        return ok;
    }
    if (cmd == "unplug") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        if (!s->unplug(w[1])) {
            *reason = w[1] + " is not plugged";
            return false;
        }
        return true;
    }
    if (cmd == "link") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        auto on = parseFlag(w[2]);
        if (!on || !s->link(w[1], *on)) {
            *reason = "cannot set the link of " + w[1];
            return false;
        }
        return true;
    }
    // Levels are non-negative decimals, padded with zeros to 25 for spectrum or 6 for
    // external-colour; the load shapes keep the counts within those sizes. audioInput is passed 1
    // for spectrum and 2 for external-colour.
    if (cmd == "spectrum" || cmd == "external-colour") {
        std::vector<std::uint32_t> values;
        for (size_t i = 1; i < w.size(); ++i) {
            auto v = parseNumber(w[i], 10);
            if (!v || *v < 0) {
                *reason = "'" + w[i] + "' is not a level";
                return false;
            }
            values.push_back(static_cast<std::uint32_t>(*v));
        }
        if (cmd == "spectrum") values.resize(25, 0);
        else values.resize(6, 0);
        if (!env_.audioInput || !env_.audioInput(cmd == "spectrum" ? 1 : 2, std::move(values))) {
            *reason = "no keyboard takes it";
            return false;
        }
        return true;
    }
    if (cmd == "notify") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        // The notification code is hex and must fit in 16 bits, 0 to FFFF.
        auto code = parseNumber(w[2], 16);
        if (!code || *code < 0 || *code > 0xFFFF || !s->notify(w[1], static_cast<uint16_t>(*code))) {
            *reason = "cannot send that notification";
            return false;
        }
        return true;
    }
    if (cmd == "fault") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        if (!s->isPlugged(w[1])) {
            *reason = w[1] + " is not plugged";
            return false;
        }
        auto& plan = s->faults(w[1]);
        // "fault kb status 05 3 on 1A" limits the fault to command 0x1A and trims fw to {fault,
        // kb, status, 05, 3}, so count(4) gives 3. A trailing "on HEX" is only recognised when the
        // line has at least five words.
        std::vector<std::string> fw = w;
        // "... on HEX": only reports of that command take the fault.
        std::optional<uint8_t> onlyCommand;
        if (fw.size() >= 5 && fw[fw.size() - 2] == "on") {
            auto code = parseNumber(fw.back(), 16);
            if (!code || *code < 0 || *code > 255) {
                *reason = "a command code in hex expected after \"on\"";
                return false;
            }
            onlyCommand = static_cast<uint8_t>(*code);
            fw.resize(fw.size() - 2);
        }
        const std::string& kind = fw[2];
        // Optional count of commands affected (default 1; "all": until cleared).
        auto count = [&](size_t at) -> int {
            // A missing count gives 1, "all" gives kUntilCleared, and a zero, negative or
            // unreadable count falls back to 1 without an error.
            if (fw.size() <= at) return 1;
            if (fw[at] == "all") return sim::kUntilCleared;
            auto n = parseNumber(fw[at]);
            return n && *n > 0 ? static_cast<int>(*n) : 1;
        };
        // clear and unplug-after take no command filter, so a trailing "on HEX" has no effect on
        // them.
        if (kind == "clear") {
            plan.clear();
        } else if (kind == "noanswer") {
            plan.add({sim::FaultKind::NoAnswer, count(3), 0, {}, 0, onlyCommand});
        } else if (kind == "status" && fw.size() >= 4) {
            auto st = parseNumber(fw[3], 16);
            if (!st || *st < 0 || *st > 255) {
                *reason = "a status byte in hex expected";
                return false;
            }
            plan.add({sim::FaultKind::Status, count(4), static_cast<uint8_t>(*st), {}, 0, onlyCommand});
        } else if (kind == "delay" && fw.size() >= 4) {
            auto ms = parseNumber(fw[3]);
            if (!ms || *ms < 0) {
                *reason = "milliseconds expected";
                return false;
            }
            plan.add({sim::FaultKind::Delay, count(4), 0, std::chrono::milliseconds(*ms), 0, onlyCommand});
        } else if (kind == "unplug-after" && fw.size() >= 4) {
            auto n = parseNumber(fw[3]);
            if (!n || *n < 0) {
                *reason = "a number of reports expected";
                return false;
            }
            plan.unplugAfter(static_cast<int>(*n));
        } else {
            *reason = "fault kinds: noanswer [N|all], status HEX [N|all], delay MS [N|all], unplug-after N, clear"
                      " (each may end in \"on HEX\": only that command)";
            return false;
        }
        return true;
    }
    if (cmd == "access") {
        if (w[2] != "denied" && w[2] != "granted") {
            *reason = "denied or granted expected";
            return false;
        }
        // setAccess is passed true for "denied" and false for "granted".
        if (!env_.setAccess || !env_.setAccess(w[1], w[2] == "denied")) {
            *reason = "no simulated devices";
            return false;
        }
        return true;
    }
    if (cmd == "tray-host" || cmd == "tray-click") {
        if (!env_.tray) {
            *reason = "no tray here";
            return false;
        }
        if (cmd == "tray-host") {
            if (w[1] != "on" && w[1] != "off") {
                *reason = "on or off expected";
                return false;
            }
            // tray-host passes 1 for on and 0 for off, and tray-click passes fixed codes, 514 for
            // left and 517 for right.
            env_.tray(w[1] == "on" ? 1 : 0);
            return true;
        }
        if (w[1] != "left" && w[1] != "right") {
            *reason = "left or right expected";
            return false;
        }
        env_.tray(w[1] == "left" ? 514 : 517);
        return true;
    }
    if (cmd == "expect-headset-light") {
        // expect-headset-light TARGET LIGHT R G B: what the light controller last got.
        auto* s = needSimulator();
        if (s == nullptr) return false;
        // The cast gives null when "headset" is missing or is not a HeadsetFirmware, which reports
        // "no simulated headset". TARGET is hex, while LIGHT and R G B are decimal.
        auto headset = std::dynamic_pointer_cast<sim::HeadsetFirmware>(s->firmware("headset"));
        const auto target = parseNumber(w[1], 16);
        const auto light = parseNumber(w[2]);
        const auto r = parseNumber(w[3]), g = parseNumber(w[4]), b = parseNumber(w[5]);
        if (!headset || !target || !light || !r || !g || !b) {
            *reason = headset ? "TARGET (hex) LIGHT R G B expected" : "no simulated headset";
            return false;
        }
        const auto got = headset->lighting().colour(static_cast<uint8_t>(*target), static_cast<size_t>(*light));
        if (got[0] != *r || got[1] != *g || got[2] != *b) {
            *reason = "the light shows " + std::to_string(got[0]) + " " + std::to_string(got[1]) + " " +
                      std::to_string(got[2]);
            return false;
        }
        return true;
    }
    if (cmd == "count-commands" || cmd == "expect-commands") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        // The word is first tried as a firmware name and then through firmwareName.
        auto firmware = s->firmware(w[1]);
        if (!firmware) {
            firmware = s->firmware(s->firmwareName(w[1]));
        }
        if (!firmware) {
            *reason = "no firmware " + w[1];
            return false;
        }
        // Marks are keyed by the word as written, so a count-commands line and its expect line
        // must spell the firmware the same way.
        auto& marks = commandMarks_[w[1]];
        if (cmd == "count-commands") {
            // Takes a snapshot of all 256 command codes, which later expect lines subtract.
            marks.clear();
            for (int code = 0; code < 256; ++code) {
                marks[static_cast<uint8_t>(code)] = firmware->commandCount(static_cast<uint8_t>(code));
            }
            return true;
        }
        auto code = parseNumber(w[2], 16);
        const std::string& wanted = w[3];
        // "=N" wants exactly N commands since the snapshot and ">N" more than N. If 3 were marked
        // and 7 are counted now, "=4" holds but ">4" fails. Without a snapshot the whole count is
        // used.
        auto n = wanted.size() > 1 ? parseNumber(wanted.substr(1)) : std::nullopt;
        if (!code || *code < 0 || *code > 255 || !n || (wanted[0] != '=' && wanted[0] != '>')) {
            *reason = "HEXCODE and =N or >N expected";
            return false;
        }
        const uint8_t c = static_cast<uint8_t>(*code);
        const uint64_t since = firmware->commandCount(c) - (marks.count(c) ? marks[c] : 0);
        const bool held = wanted[0] == '=' ? since == static_cast<uint64_t>(*n)
                                           : since > static_cast<uint64_t>(*n);
        if (!held) {
            *reason = std::to_string(since) + " commands 0x" + w[2] + " since the count began";
        }
        return held;
    }
    if (cmd == "expect-memory" || cmd == "set-memory") {
        auto* s = needSimulator();
        if (s == nullptr) return false;
        auto firmware = s->firmware(w[1]);
        if (!firmware) {
            firmware = s->firmware(s->firmwareName(w[1]));
        }
        std::optional<sim::Region> region;
        // Regions are compared through ui::namesEqual against regionName, and if several names
        // match the last one wins.
        for (size_t r = 0; r < sim::kRegionCount; ++r) {
            if (ui::namesEqual(sim::regionName(static_cast<sim::Region>(r)), w[2])) {
                region = static_cast<sim::Region>(r);
            }
        }
        auto offset = parseNumber(w[3]);
        if (!firmware || !region || !offset || *offset < 0) {
            *reason = "FIRMWARE REGION OFFSET expected (regions as in the simulator's dump)";
            return false;
        }
        // OFFSET is decimal and each byte is hex.
        std::vector<uint8_t> bytes;
        for (size_t i = 4; i < w.size(); ++i) {
            auto b = parseNumber(w[i], 16);
            if (!b || *b < 0 || *b > 255) {
                *reason = "bytes in hex expected";
                return false;
            }
            bytes.push_back(static_cast<uint8_t>(*b));
        }
        if (cmd == "set-memory") {
            if (!firmware->write(*region, static_cast<size_t>(*offset), bytes)) {
                *reason = "outside the region";
                return false;
            }
            return true;
        }
        // Reads as many bytes as the line lists; a shorter or different result is shown byte by
        // byte, with "%02x " filling exactly the four-byte buffer including its terminator.
        auto actual = firmware->read(*region, static_cast<size_t>(*offset), bytes.size());
        if (actual != bytes) {
            std::string got;
            char hex[4];
            for (uint8_t b : actual) {
                std::snprintf(hex, sizeof hex, "%02x ", b);
                got += hex;
            }
            *reason = "memory holds " + (got.empty() ? std::string("nothing there") : got);
            return false;
        }
        return true;
    }
    if (cmd == "input") {
        return simulateInput(w, reason);
    }
    if (cmd == "press") {
        // The key code is decimal and goes straight to pressKey, which returns false when nothing
        // handles it.
        auto code = parseNumber(w[1]);
        if (!code || !env_.pressKey) {
            *reason = "a Linux key code expected";
            return false;
        }
        if (!env_.pressKey(static_cast<int>(*code))) {
            *reason = "nobody took the key";
            return false;
        }
        return true;
    }
    if (cmd == "expect-file") {
        std::string path = w[1];
        // "user:macros/a.txt" resolves under the user folder, and any other path is used as given.
        if (path.rfind("user:", 0) == 0) {
            path = (env_.userFolder / path.substr(5)).string();
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *reason = "no file " + path;
            return false;
        }
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text is searched exactly as written after the path, including inner spacing. The
        // file is read in binary, so line ends stay as they are on disk.
        std::string wanted = restAfter(line.text, 2);
        if (content.find(wanted) == std::string::npos) {
            *reason = "the file does not contain \"" + wanted + "\"";
            return false;
        }
        return true;
    }
    if (cmd == "menu-picture") {
        if (!env_.pictureMenu) {
            *reason = "no menus here";
            return false;
        }
        env_.pictureMenu(w[1]);
        return true;
    }
    if (cmd == "choose-menu") {
        if (!env_.answerMenu) {
            *reason = "no menus here";
            return false;
        }
        // Without a word, answerMenu is passed an empty string.
        env_.answerMenu(w.size() > 1 ? w[1] : std::string());
        return true;
    }
    if (cmd == "suspend" || cmd == "resume") {
        if (!env_.setAwake) {
            *reason = "no power events here";
            return false;
        }
        // setAwake gets true for resume and false for suspend.
        env_.setAwake(cmd == "resume");
        return true;
    }
    if (cmd == "pointer") {
        if (!env_.window || (w[1] != "enter" && w[1] != "leave")) {
            *reason = env_.window ? "enter or leave expected" : "no window";
            return false;
        }
        if (w[1] == "enter") {
            // The enter event is placed at (1,1) inside the window, with its matching global
            // position.
            const QPointF at(1, 1);
            QEnterEvent event(at, at, env_.window->mapToGlobal(at));
            QCoreApplication::sendEvent(env_.window, &event);
        } else {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(env_.window, &event);
        }
        return true;
    }
    if (cmd == "expect-active") {
        auto wanted = parseFlag(w[2]);
        if (!wanted || !env_.windowActive) {
            *reason = wanted ? "no window-active flag here" : "yes or no expected";
            return false;
        }
        // nullopt means that name is unknown, while a value is whether it is active.
        auto got = env_.windowActive(w[1]);
        if (!got) {
            *reason = "no " + w[1];
            return false;
        }
        if (*got != *wanted) {
            *reason = w[1] + std::string(" is ") + (*got ? "active" : "inactive");
            return false;
        }
        return true;
    }
    if (cmd == "mark") {
        // A line for whoever follows the program's diagnostics (a test script driving it).
        log::debugf("scenario mark: %s", restAfter(line.text, 1).c_str());
        return true;
    }
    if (cmd == "expect-routed" || cmd == "expect-unrouted") {
        if (!env_.probeRoute) {
            *reason = "no routing here";
            return false;
        }
        auto routed = env_.probeRoute(w[1], w[2], w[3]);
        if (!routed) {
            *reason = "no " + w[1] + " is shown";
            return false;
        }
        const bool wanted = cmd == "expect-routed";
        if (*routed != wanted) {
            *reason = w[2] + " of " + w[3] + (wanted ? " reaches no handler" : " reaches a handler");
            return false;
        }
        return true;
    }
    if (cmd == "answer" || cmd == "choose-file") {
        // The whole line goes to the answers queue, and add may already have set the reason, which
        // is kept.
        if (!env_.answers || !env_.answers->add(line.text, reason)) {
            if (reason->empty()) *reason = "no dialog answers here";
            return false;
        }
        return true;
    }
    if (cmd == "snapshot") {
        if (!env_.window) {
            *reason = "no window";
            return false;
        }
        // The top modal window is pictured if there is one, otherwise the main window.
        QWidget* shown = qt::topModalWindow() != nullptr ? qt::topModalWindow() : env_.window.data();
        QPixmap picture = shown->grab();
        // A popup (the skin window) is drawn where it stands over the window, as the user sees it.
        if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && popup != shown) {
            QPainter painter(&picture);
            // The popup is drawn at its own offset from the pictured window, converted through
            // global coordinates.
            painter.drawPixmap(shown->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        if (!picture.save(QString::fromStdString(w[1]))) {
            *reason = "cannot write the picture";
            return false;
        }
        return true;
    }
    if (cmd == "expect") return expect(w, reason);
    if (cmd == "expect-log") {
        std::string text = restAfter(line.text, 1);
        if (countLog(text) == 0) {
            *reason = "no debug line contains \"" + text + "\"";
            return false;
        }
        return true;
    }
    if (cmd == "expect-log-count") {
        // N is decimal and must equal the count exactly; an unreadable N also fails, reporting
        // what was found.
        auto n = parseNumber(w[1]);
        std::string text = restAfter(line.text, 2);
        size_t got = countLog(text);
        if (!n || got != static_cast<size_t>(*n)) {
            *reason = "found " + std::to_string(got) + " debug lines containing \"" + text + "\"";
            return false;
        }
        return true;
    }

    // Control commands.
    ui::Control* c = control(w[1], reason);
    if (c == nullptr) return false;
    QWidget* widget = qt::QtControl::widgetOf(c);
    if (cmd == "click") {
        if (!c->enabled()) {
            *reason = "the control is disabled";
            return false;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A click may run a modal window and return only when it closes: the script then
            // goes on inside that run.
            auto clicking = std::make_shared<bool>(true);
            QTimer::singleShot(0, this, [this, clicking] {
                if (*clicking) {
                    *clicking = false;
                    runNext();
                }
            });
            button->click();
            if (!*clicking) {
                continuedInside_ = true;
            }
            *clicking = false;
        } else {
            // A control without a button widget only gets the click notification.
            c->emitNotification("click");
        }
        return true;
    }
    if (cmd == "select") {
        auto on = parseFlag(w[2]);
        if (!on) {
            *reason = "on or off expected";
            return false;
        }
        c->setSelected(*on, ui::Notify::Yes);
        return true;
    }
    if (cmd == "slide") {
        auto v = parseNumber(w[2]);
        if (!v) {
            *reason = "not a number";
            return false;
        }
        if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
            // Dragged, then released, like the user's hand.
            slider->setSliderDown(true);
            slider->setSliderPosition(static_cast<int>(*v));
            slider->setSliderDown(false);
        } else {
            // Without a slider widget, both notifications are sent by hand, move first and then
            // change.
            c->setValue(static_cast<int>(*v));
            c->emitNotification("movevaluechanged");
            c->emitNotification("valuechanged");
        }
        return true;
    }
    if (cmd == "type") {
        // The text is taken as written after the control name. The following killfocus lets
        // handlers that commit on leaving the field run.
        c->setText(restAfter(line.text, 2));
        if (widget != nullptr) {
            qt::emitNotification(widget, "killfocus");
        } else {
            c->emitNotification("killfocus");
        }
        return true;
    }
    if (cmd == "focus") {
        if (widget != nullptr) {
            widget->setFocus();
            qt::emitNotification(widget, "setfocus");
        } else {
            c->emitNotification("setfocus");
        }
        return true;
    }
    if (cmd == "activate") {
        // A double click (or Return) on an item of a list.
        auto i = w.size() > 2 ? parseNumber(w[2]) : std::optional<long>(0);
        if (!i) {
            *reason = "an item index expected";
            return false;
        }
        if (widget != nullptr) {
            qt::emitNotification(widget, "itemactivate", *i);
        } else {
            c->emitNotification("itemactivate", *i);
        }
        return true;
    }
    if (cmd == "pick") {
        auto i = parseNumber(w[2]);
        if (!i || !c->selectItem(static_cast<int>(*i), ui::Notify::Yes)) {
            *reason = "no item " + w[2];
            return false;
        }
        return true;
    }
    *reason = "unknown command";
    return false;
}

bool ScenarioRunner::simulateInput(const std::vector<std::string>& w, std::string* reason) {
    input::SimulatedHook* hook = env_.input;
    if (hook == nullptr) {
        *reason = "macro recording does not listen to simulated input here (--record-source=sim)";
        return false;
    }
    const std::string& what = w[1];
    // "input wait MS" goes to hook->wait, and "input expect" compares the hook's capturing state.
    if (what == "wait") {
        auto ms = parseNumber(w[2]);
        if (w.size() != 3 || !ms || *ms < 0) {
            *reason = "input wait MS";
            return false;
        }
        hook->wait(*ms);
        return true;
    }
    if (what == "expect") {
        if (w.size() != 3 || (w[2] != "capturing" && w[2] != "released")) {
            *reason = "input expect capturing|released";
            return false;
        }
        if (hook->capturing() != (w[2] == "capturing")) {
            *reason = hook->capturing() ? "the input is still captured" : "nothing captures the input";
            return false;
        }
        return true;
    }
    const bool key = what == "key";
    if ((!key && what != "button") || w.size() < 4) {
        *reason = "input key KEY down|up|repeat|press, input button BUTTON down|up|click [at CONTROL], "
                  "input wait MS, input expect capturing|released";
        return false;
    }
    const std::optional<int> code = key ? keyCodeFor(w[2]) : buttonCodeFor(w[2]);
    if (!code) {
        *reason = key ? "no key " + w[2] : "buttons: left, right, middle, back, forward";
        return false;
    }
    std::optional<input::Point> position;
    // "at CONTROL" is only read on six-word button lines and presses at the widget's centre in
    // screen coordinates. Any other line must have exactly four words.
    if (!key && w.size() == 6 && w[4] == "at") {
        ui::Control* c = control(w[5], reason);
        QWidget* widget = c != nullptr ? qt::QtControl::widgetOf(c) : nullptr;
        if (widget == nullptr) {
            if (reason->empty()) *reason = "no widget " + w[5];
            return false;
        }
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        position = input::Point{centre.x(), centre.y()};
    } else if (w.size() != 4) {
        *reason = key ? "input key KEY ACTION" : "input button BUTTON ACTION [at CONTROL]";
        return false;
    }
    const std::string& action = w[3];
    std::vector<input::Action> actions;
    // press and click each give Down then Up; repeat is accepted for keys only.
    if (action == "down") actions = {input::Action::Down};
    else if (action == "up") actions = {input::Action::Up};
    else if (key && action == "repeat") actions = {input::Action::Repeat};
    else if (action == (key ? "press" : "click")) actions = {input::Action::Down, input::Action::Up};
    if (actions.empty()) {
        *reason = key ? "down, up, repeat or press expected" : "down, up or click expected";
        return false;
    }
    // The press may end the capture (a key replacement): its release then goes nowhere.
    if (!hook->press(key ? input::EventKind::Key : input::EventKind::Button, *code, actions[0], position)) {
        *reason = "nothing captures the input";
        return false;
    }
    if (actions.size() > 1) {
        // The result of the release is ignored because the press may have ended the capture.
        hook->press(key ? input::EventKind::Key : input::EventKind::Button, *code, actions[1], position);
    }
    return true;
}

bool ScenarioRunner::expect(const std::vector<std::string>& w, std::string* reason) {
    const std::string& property = w[2];
    // The expected value rejoins the words with single spaces, so runs of spaces in a text compare
    // as one.
    std::string wanted = w[3];
    for (size_t i = 4; i < w.size(); ++i) wanted += " " + w[i];

    auto compareFlag = [&](bool actual) {
        auto flag = parseFlag(wanted);
        if (!flag) {
            *reason = "true or false expected";
            return false;
        }
        if (*flag != actual) {
            *reason = property + " is " + (actual ? "true" : "false");
            return false;
        }
        return true;
    };
    auto compareNumber = [&](long actual) {
        auto n = parseNumber(wanted);
        if (!n) {
            *reason = "a number expected";
            return false;
        }
        if (*n != actual) {
            *reason = property + " is " + std::to_string(actual);
            return false;
        }
        return true;
    };

    // The pseudo-name "window" has only the visible property and needs no control lookup.
    if (ui::namesEqual(w[1], "window")) {
        if (property == "visible") return compareFlag(env_.window && env_.window->isVisible());
        *reason = "the window has only the property visible";
        return false;
    }
    ui::Control* c = control(w[1], reason);
    if (c == nullptr) return false;
    if (property == "text") {
        if (c->text() != wanted) {
            *reason = "text is \"" + c->text() + "\"";
            return false;
        }
        return true;
    }
    if (property == "visible") return compareFlag(c->visible());
    if (property == "enabled") return compareFlag(c->enabled());
    if (property == "selected") return compareFlag(c->selected());
    if (property == "value") return compareNumber(c->value());
    // For tabs the index is the current page, and for other controls it is the current item.
    if (property == "index") return compareNumber(c->kind() == ui::ControlKind::Tab ? c->currentPage() : c->currentIndex());
    // count is the number of child controls, while items is the control's item count.
    if (property == "count") return compareNumber(static_cast<long>(c->children().size()));
    if (property == "items") return compareNumber(c->itemCount());
    if (property == "image") {
        // "" stands for no image.
        if (c->backgroundImage() != (wanted == "\"\"" ? std::string() : wanted)) {
            *reason = "image is \"" + c->backgroundImage() + "\"";
            return false;
        }
        return true;
    }
    if (property == "colour" || property == "color") {
        char text[16];
        // The colour is written as eight uppercase hex digits, for example 0xFF336699 as
        // "FF336699", and compared through ui::namesEqual.
        std::snprintf(text, sizeof text, "%08X", c->backgroundColour());
        if (!ui::namesEqual(text, wanted)) {
            *reason = std::string("colour is ") + text;
            return false;
        }
        return true;
    }
    *reason = "unknown property " + property;
    return false;
}

}  // namespace korvane::app
