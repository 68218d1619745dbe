// Recording from the program's own window: keys by their native scan code, mouse buttons with
// their desktop position, keys kept from the window's controls while recording, clicks not.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

#include "app/window_input_hook.h"
#include "platform/qt/qt_control.h"

namespace korvane::app {
namespace {

using input::Action;
using input::EventKind;
using input::InputEvent;

// A shown window holding a focused line edit and a button that counts its clicks; events are sent
// to the window's native handle, so the hook sees them before the widgets do.
class WindowInput : public ::testing::Test {
  protected:
    WindowInput() {
        auto* layout = new QVBoxLayout(&window_);
        edit_ = new QLineEdit(&window_);
        button_ = new QPushButton("stop", &window_);
        layout->addWidget(edit_);
        layout->addWidget(button_);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        window_.resize(200, 120);
        window_.show();
        edit_->setFocus();
    }

    // A key as the windowing system hands it to the window: X11 and Wayland codes are the
    // Linux code + 8.
    void key(QEvent::Type type, int linuxCode, const QString& text, bool repeat = false) {
        // The Qt key is left unknown and only the native scan code is set, so the hook must go by
        // that code: Linux code 30 goes out as 38 and the test expects 30 recorded.
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(linuxCode + 8), 0, 0, text,
                        repeat);
        QCoreApplication::sendEvent(window_.windowHandle(), &event);
    }
    void click(QWidget* on) {
        // The button's centre is mapped into window coordinates and then to the desktop, giving
        // the global position the hook records.
        const QPointF local = on->mapTo(&window_, on->rect().center());
        const QPointF global = window_.mapToGlobal(local);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press carries LeftButton in its held buttons, the release none, as a real click
            // does.
            QMouseEvent event(type, local, local, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window_.windowHandle(), &event);
        }
    }

    QWidget window_;
    QLineEdit* edit_ = nullptr;
    QPushButton* button_ = nullptr;
    int clicks_ = 0;
    std::vector<InputEvent> events_;
};

// Without start, keys pass through and the focused edit gets the text.
TEST_F(WindowInput, TypingReachesTheWindowWhenNothingRecords) {
    WindowInputHook hook;
    key(QEvent::KeyPress, 30, "a");
    key(QEvent::KeyRelease, 30, "a");
    EXPECT_EQ(edit_->text(), "a");
}

TEST_F(WindowInput, KeysAreRecordedOnceAndKeptFromTheControls) {
    WindowInputHook hook;
    EXPECT_EQ(hook.status().backend, input::Backend::Window);
    ASSERT_TRUE(hook.start([this](const InputEvent& e) { events_.push_back(e); }));
    EXPECT_TRUE(hook.capturing());
    key(QEvent::KeyPress, 30, "a");
    // This press carries the auto-repeat flag, expected back as Repeat.
    key(QEvent::KeyPress, 30, "a", true);
    key(QEvent::KeyRelease, 30, "a");
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].kind, EventKind::Key);
    EXPECT_EQ(events_[0].code, 30);
    EXPECT_EQ(events_[0].action, Action::Down);
    EXPECT_EQ(events_[1].action, Action::Repeat);
    EXPECT_EQ(events_[2].action, Action::Up);
    EXPECT_LE(events_[0].timeMs, events_[2].timeMs);
    // While capturing, keys are kept from the edit.
    EXPECT_EQ(edit_->text(), "");

    hook.stop();
    EXPECT_FALSE(hook.capturing());
    // After stop, the 'b' reaches the edit and nothing more is recorded.
    key(QEvent::KeyPress, 48, "b");
    EXPECT_EQ(events_.size(), 3u);
    EXPECT_EQ(edit_->text(), "b");
}

TEST_F(WindowInput, ClicksAreRecordedWithTheirPlaceAndStillReachTheButton) {
    WindowInputHook hook;
    ASSERT_TRUE(hook.start([this](const InputEvent& e) { events_.push_back(e); }));
    click(button_);
    EXPECT_EQ(clicks_, 1);
    ASSERT_EQ(events_.size(), 2u);
    // Time and position are copied from the recorded event, so only kind, code and action are
    // checked exactly.
    EXPECT_EQ(events_[0], (InputEvent{EventKind::Button, input::button_code::kLeft, Action::Down, events_[0].timeMs,
                                      events_[0].position}));
    EXPECT_EQ(events_[1].action, Action::Up);
    ASSERT_TRUE(events_[0].position);
    // The position lies on the button, and not on the edit.
    ui::Control* stop = qt::QtControl::of(button_);
    ui::Control* edit = qt::QtControl::of(edit_);
    EXPECT_TRUE(pointerOnControl(*stop, events_[0].position));
    EXPECT_FALSE(pointerOnControl(*edit, events_[0].position));
    // Once hidden, the button no longer counts as holding the recorded position.
    button_->hide();
    EXPECT_FALSE(pointerOnControl(*stop, events_[0].position));
}

TEST_F(WindowInput, TheGuardKeepsKeysFromTheControlsWithoutRecording) {
    WindowInputHook hook;
    // The guard alone keeps keys from the edit without starting a capture.
    hook.setGuard(true);
    key(QEvent::KeyPress, 57, " ");
    EXPECT_EQ(edit_->text(), "");
    EXPECT_FALSE(hook.capturing());
    hook.setGuard(false);
    key(QEvent::KeyPress, 57, " ");
    EXPECT_EQ(edit_->text(), " ");
}

}  // namespace
}  // namespace korvane::app
