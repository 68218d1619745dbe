// A macro recording from live input: one at a time for the whole window, into the macro editor
// that started it, from the capture hook the program chose (platform/input).
//
// Start puts the editor into its recording state and starts the hook; each captured event
// reaches the editor on the UI thread (events from the hook's own thread are posted there),
// is turned into a macro event (keys/macro_recorder.h) and put at the recording's place with
// its delay mode. A left button press or release on the editor's stop button is not recorded.
// A recording that replaces the selected event's key ends by itself once it has one. Stop lets
// go of the hook (every device), leaves the recording state and saves the macro; it runs also
// when the window hides or ends, and when this object goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "keys/macro_recorder.h"
#include "keys/panels/macro_control.h"
#include "platform/input/device_hook.h"
#include "ui/control.h"
#include "ui/dispatcher.h"

namespace korvane::keys::panels {

class MacroRecording {
  public:
    // Whether the pointer is on `control`: at `position` when given, else where it is now.
    using PointerTest = std::function<bool(const ui::Control& control, std::optional<input::Point> position)>;

    // Constructed and used on the UI thread.
    MacroRecording(input::DeviceHook& hook, ui::Dispatcher& dispatcher, PointerTest pointerOn = {});
    ~MacroRecording();
    MacroRecording(const MacroRecording&) = delete;
    MacroRecording& operator=(const MacroRecording&) = delete;

    // Delay modes: 1 the time between events, 2 the fixed delay, 3 none.
    // Starts recording into `panel` (a running recording is stopped and saved first). Replace
    // needs a selected event. False when nothing started; a hook that cannot capture leaves the
    // editor in its recording state, so the user sees it and stops it.
    bool Start(CMacroControlUI& panel, CMacroControlUI::Place place, int delayMode);
    void Stop();
    bool Active() const { return target_ != nullptr; }
    const CMacroControlUI* Target() const { return target_; }

    // Where the hook would record from now, and why.
    input::HookStatus Status() { return hook_.status(); }

    // One captured event (UI thread); exposed for tests.
    void OnInput(const input::InputEvent& event);

  private:
    struct Alive {
        MacroRecording* self;
    };

    input::DeviceHook& hook_;
    ui::Dispatcher& dispatcher_;
    PointerTest pointerOn_;
    std::thread::id uiThread_;
    std::shared_ptr<Alive> alive_;
    MacroRecorder recorder_;
    CMacroControlUI* target_ = nullptr;
    CMacroControlUI::Place place_ = CMacroControlUI::Place::Append;
    int delayMode_ = 1;
    bool positions_ = true;
    std::uint64_t session_ = 0;
};

}  // namespace korvane::keys::panels
