#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvane::sim {
class Simulator;
}
namespace korvane::audiochip {
class SimAudioChip;
}
namespace korvane::input {
class SimulatedHook;
}
namespace korvane::ui {
class Control;
class ScriptedAnswers;
}  // namespace korvane::ui

// Runs a scenario script against the real main window (docs/scenarios.md): one
// command a line, driving simulated devices and the window's controls and
// checking what the window shows. The program ends with 0 when every
// expectation held, otherwise with 1 and a message naming the failed line.
namespace korvane::app {

struct ScenarioLine {
    int number = 0;
    std::string text;               // as written, for messages
    std::vector<std::string> words; // command and arguments
};

class ScenarioRunner : public QObject {
public:
    struct Environment {
        sim::Simulator* simulator = nullptr;  // nullptr: device commands fail
        std::function<ui::Control*()> root;   // the main window's controls
        QPointer<QWidget> window;             // for "window" and snapshots
        std::shared_ptr<ui::ScriptedAnswers> answers;
        bool echoLog = false;                 // also print the debug lines
        std::function<void(bool)> setAwake;   // "suspend" and "resume"
        std::function<void(std::string)> answerMenu;  // "choose-menu"
        std::function<void(std::string)> pictureMenu;  // "menu-picture": the next popup menu
        std::function<bool(int)> pressKey;            // "press": a Linux key code
        // "spectrum" (kind 1) and "external-colour" (kind 2): the sound analysis's input
        std::function<bool(int, std::vector<std::uint32_t>)> audioInput;
        // "tray-host on|off" (1/0) stands a tray host in; "tray-click left|right" (514/517) clicks
        // its icon.
        std::function<void(int)> tray;
        // The simulated sound card of the headset ("audio-…" commands); nullptr: none.
        audiochip::SimAudioChip* audioChip = nullptr;
        // "expect-active": the window-active flag of the window ("window") or of the first
        // device of a family ("mouse", "keyboard", "MousePad", "HD"); nullopt: no such device.
        std::function<std::optional<bool>(const std::string&)> windowActive;
        // "expect-routed FAMILY TYPE NAME": whether the notification reaches a handler with that
        // family's device shown (nullopt: none is shown).
        std::function<std::optional<bool>(const std::string&, const std::string&, const std::string&)> probeRoute;
        // What "user:" stands for at the start of a path (the program's user folder).
        std::filesystem::path userFolder;
        // The simulated key and mouse input that macro recording listens to ("input …");
        // nullptr: the program records from another source.
        input::SimulatedHook* input = nullptr;
        // "access DEV denied|granted": the simulated bus refuses this user the device's
        // interfaces, as a hidraw node without a udev rule does (false: no simulated bus).
        std::function<bool(const std::string&, bool)> setAccess;
    };

    // Reads and checks a script; nullopt with *error on a malformed one.
    static std::optional<std::vector<ScenarioLine>> load(const std::filesystem::path& file,
                                                         std::string* error);

    ScenarioRunner(Environment environment, std::vector<ScenarioLine> lines, std::string fileName);
    ~ScenarioRunner() override;

    // Starts on the next turn of the event loop; `done` gets the exit code.
    void start(std::function<void(int)> done);

private:
    void runNext();
    // Runs one line; false (with the reason) when it failed. Sets *waitMs for "wait".
    bool run(const ScenarioLine& line, int* waitMs, std::string* reason);
    ui::Control* control(const std::string& spec, std::string* reason);
    bool expect(const std::vector<std::string>& words, std::string* reason);
    bool simulateInput(const std::vector<std::string>& words, std::string* reason);
    size_t countLog(const std::string& text);
    void finish(int code);

    Environment env_;
    std::vector<ScenarioLine> lines_;
    std::string fileName_;
    size_t next_ = 0;
    // How long "await" waits for its condition; generous, for slow (sanitizer) builds.
    static constexpr int kAwaitMs = 20000;
    bool awaiting_ = false;
    std::chrono::steady_clock::time_point awaitUntil_;
    std::function<void(int)> done_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    // Command counts of each firmware at its last "count-commands".
    std::map<std::string, std::map<uint8_t, uint64_t>> commandMarks_;
    // Set when a click ran a modal window and the script went on inside it.
    bool continuedInside_ = false;
};

}  // namespace korvane::app
