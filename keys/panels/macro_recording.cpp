/*
 * Records live input into whichever macro editor started the recording, one recording at a time.
 * Start stops any earlier recording, puts the editor in its recording state and hands the hook a
 * callback that captures neither this object nor its members, only a weak pointer, the UI thread
 * id, the dispatcher and a session number. Events on the UI thread are delivered at once; events
 * from other threads are posted through the dispatcher. OnInput drops the stop button's own click,
 * turns the rest into macro events and places them in the editor. Stop releases the hook, advances
 * the session and ends the editor's recording.
 */
#include "keys/panels/macro_recording.h"

#include "platform/log/logger.h"
#include "ui/control_lookup.h"

namespace korvane::keys::panels {

MacroRecording::MacroRecording(input::DeviceHook& hook, ui::Dispatcher& dispatcher, PointerTest pointerOn)
    : hook_(hook),
      dispatcher_(dispatcher),
      pointerOn_(std::move(pointerOn)),
      uiThread_(std::this_thread::get_id()),
      alive_(std::make_shared<Alive>(Alive{this})) {}

MacroRecording::~MacroRecording() {
    // Stop runs before alive_ goes, so the hook is released and the editor saved while this object
    // is still whole.
    Stop();
    alive_.reset();
}

bool MacroRecording::Start(CMacroControlUI& panel, CMacroControlUI::Place place, int delayMode) {
    // Stopping first also means that a Replace request with no selected event returns false with
    // nothing recording.
    Stop();
    if (place == CMacroControlUI::Place::Replace && panel.SelectedEvent() < 0) {
        return false;
    }
    target_ = &panel;
    place_ = place;
    delayMode_ = delayMode;
    // Nothing the recorder kept from the previous recording carries over into this one.
    recorder_.reset();
    panel.SetRecording(true);
    // Example: if session_ is 4, this recording is 5; the next Stop makes it 6, so events tagged 5
    // that are still queued fail the comparison in deliver.
    const std::uint64_t session = ++session_;
    const input::HookStatus status = hook_.status();
    // Kept for OnInput, which uses it to decide whether an event without a position may still
    // count as a click on the stop button.
    positions_ = status.positions;
    panel.ShowRecordSource(status.reasonKey);
    std::weak_ptr<Alive> alive = alive_;
    const std::thread::id uiThread = uiThread_;
    ui::Dispatcher& dispatcher = dispatcher_;
    const bool started = hook_.start([alive, uiThread, &dispatcher, session](const input::InputEvent& event) {
        auto deliver = [alive, session, event] {
            if (const auto a = alive.lock(); a && a->self->session_ == session) {
                a->self->OnInput(event);
            }
        };
        if (std::this_thread::get_id() == uiThread) {
            deliver();
        } else {
            dispatcher.post(std::move(deliver));
        }
    });
    if (!started) {
        log::debug("recording: the hook cannot capture; nothing will be recorded");
    }
    return true;
}

void MacroRecording::Stop() {
    // The hook first: no event arrives once the editor has saved.
    hook_.stop();
    ++session_;
    if (target_ != nullptr) {
        CMacroControlUI* panel = target_;
        target_ = nullptr;
        panel->StopRecording();
    }
}

void MacroRecording::OnInput(const input::InputEvent& event) {
    if (target_ == nullptr) {
        return;
    }
    // The click that stops the recording is not part of the macro.
    if (event.kind == input::EventKind::Button && event.code == input::button_code::kLeft && pointerOn_) {
        const ui::Control* stop = ui::find(target_->control(), "macro_btn_stopredio");
        if (stop != nullptr && stop->visible() && (event.position || !positions_) &&
            pointerOn_(*stop, event.position)) {
            return;
        }
    }
    const std::optional<MacroEvent> macroEvent = recorder_.take(event);
    if (!macroEvent) {
        return;
    }
    if (place_ == CMacroControlUI::Place::Replace) {
        // One key or button replaces the selected event's, then the recording ends.
        if (macroEvent->down && target_->RecordEvent(*macroEvent, place_, delayMode_, event.timeMs)) {
            Stop();
        }
        return;
    }
    // In Append or Insert a refused event is only logged, and the recording goes on.
    if (!target_->RecordEvent(*macroEvent, place_, delayMode_, event.timeMs)) {
        log::debugf("recording: the macro holds %d events; no more are added", target_->EventCount());
    }
}

}  // namespace korvane::keys::panels
