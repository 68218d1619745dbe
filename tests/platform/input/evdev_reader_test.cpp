// The evdev reader over a pipe of input_event records: frames, repeats, odd events, overflow and
// the end of a device.
#include "platform/input/evdev_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/platform/input/event_pipe.h"

namespace korvane::input {
namespace {

using testing::key;
using testing::record;
using testing::report;
using testing::writeRecords;

// Fixture that gives each test a fresh pipe. The reader reads the read end as it would a device
// node, and the test writes raw input_event records into the write end.
class PipeReader : public ::testing::Test {
  protected:
    void SetUp() override {
        int fds[2];
        // O_NONBLOCK makes a read of an empty or partly filled pipe return at once instead of
        // blocking the test, which AnEmptyPipeStaysOpen and the split-record case rely on.
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
    }
    void TearDown() override {
        // Only ends still open are closed; a test that closes the write end itself sets writeEnd_
        // to -1 so it is not closed a second time.
        if (readEnd_ >= 0) ::close(readEnd_);
        if (writeEnd_ >= 0) ::close(writeEnd_);
    }
    // One read pass that appends every event handed to the callback to events_, so events_ grows
    // across calls until a test clears it.
    EvdevReader::Status read(EvdevReader& reader) {
        return reader.read(readEnd_, [this](const InputEvent& e) { events_.push_back(e); });
    }

    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::vector<InputEvent> events_;
};

// Builds an expected key event whose last field is empty, as in every event these tests expect.
InputEvent keyEvent(int code, Action action, std::int64_t ms) {
    return InputEvent{EventKind::Key, code, action, ms, std::nullopt};
}

TEST_F(PipeReader, PressesRepeatsAndReleasesInFrames) {
    EvdevReader reader;
    // Evdev key values 1, 2 and 0 are expected to become Down, Repeat and Up. The MSC record in
    // the first frame yields no event of its own.
    ASSERT_TRUE(writeRecords(writeEnd_, {record(1000, EV_MSC, MSC_SCAN, 0x70004), key(1000, KEY_A, 1),
                                         report(1000), key(1250, KEY_A, 2), report(1250),
                                         key(1300, KEY_A, 0)}));
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    // The release's frame is not complete yet.
    EXPECT_EQ(events_, (std::vector<InputEvent>{keyEvent(KEY_A, Action::Down, 1000),
                                                keyEvent(KEY_A, Action::Repeat, 1250)}));
    // Only when the report at 1300 ms arrives is the release from the earlier write handed out, as
    // the third event.
    ASSERT_TRUE(writeRecords(writeEnd_, {report(1300)}));
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[2], keyEvent(KEY_A, Action::Up, 1300));
}

TEST_F(PipeReader, RecordsSplitAcrossWritesAreJoined) {
    EvdevReader reader;
    const std::vector<input_event> records{key(2005, KEY_LEFTCTRL, 1), report(2005)};
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    const std::size_t total = records.size() * sizeof(input_event);
    // Five bytes are less than one input_event, so the reader has to keep them and hand out
    // nothing yet.
    ASSERT_EQ(::write(writeEnd_, bytes, 5), 5);
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    EXPECT_TRUE(events_.empty());
    // The rest completes both records; joined with the five kept bytes they give the Ctrl press,
    // delivered with its report.
    ASSERT_EQ(::write(writeEnd_, bytes + 5, total - 5), static_cast<ssize_t>(total - 5));
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    EXPECT_EQ(events_, (std::vector<InputEvent>{keyEvent(KEY_LEFTCTRL, Action::Down, 2005)}));
}

TEST_F(PipeReader, MouseButtonsAreButtonsAndOtherEventsAreLeftOut) {
    EvdevReader reader;
    // Relative motion, BTN_TOUCH, BTN_SOUTH and a key value of 7 are expected to give no event.
    // BTN_LEFT and BTN_SIDE come out as Button kind and KEY_PROG1 as Key kind.
    ASSERT_TRUE(writeRecords(writeEnd_, {record(10, EV_REL, REL_X, 5), record(10, EV_REL, REL_WHEEL, -1),
                                         key(10, BTN_LEFT, 1), key(10, BTN_TOUCH, 1), key(10, BTN_SOUTH, 1),
                                         key(10, KEY_PROG1, 1), key(10, KEY_B, 7), report(10),
                                         key(20, BTN_SIDE, 0), report(20)}));
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    // A key without a place in the macro tables still comes through: recording decides.
    EXPECT_EQ(events_, (std::vector<InputEvent>{
                           InputEvent{EventKind::Button, BTN_LEFT, Action::Down, 10, std::nullopt},
                           keyEvent(KEY_PROG1, Action::Down, 10),
                           InputEvent{EventKind::Button, BTN_SIDE, Action::Up, 20, std::nullopt}}));
}

TEST_F(PipeReader, AfterAnOverflowLostReleasesAreReported) {
    std::bitset<KEY_CNT> state;
    state.set(KEY_LEFTSHIFT);
    // The reader gets a function that returns the device's current key state, here only Left Shift
    // down, so a key it saw pressed but the state lacks is taken as released.
    EvdevReader reader([&state](int) { return std::optional(state); });
    // Trace: A and Shift go down at 100. C at 150 shares its frame with SYN_DROPPED, and D at 160
    // and A's release at 170 come before the report at 180, so all three are dropped. At 180 the
    // state lacks A, giving A Up at 180; Shift is still set and gives nothing. E at 200 is an
    // ordinary frame.
    ASSERT_TRUE(writeRecords(writeEnd_, {key(100, KEY_A, 1), key(100, KEY_LEFTSHIFT, 1), report(100),
                                         key(150, KEY_C, 1), record(150, EV_SYN, SYN_DROPPED, 0),
                                         key(160, KEY_D, 1), key(170, KEY_A, 0), report(180),
                                         key(200, KEY_E, 1), report(200)}));
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    // The frame cut by the overflow and the events up to its report are gone; A's release is
    // told from the device's key state, at the report's time.
    EXPECT_EQ(events_, (std::vector<InputEvent>{keyEvent(KEY_A, Action::Down, 100),
                                                keyEvent(KEY_LEFTSHIFT, Action::Down, 100),
                                                keyEvent(KEY_A, Action::Up, 180),
                                                keyEvent(KEY_E, Action::Down, 200)}));
}

TEST_F(PipeReader, AGoneDeviceReleasesWhatItHeld) {
    EvdevReader reader([](int) { return std::nullopt; });
    // Q is pressed and released in complete frames, so only Right Alt and the right button are
    // still held when the pipe ends.
    ASSERT_TRUE(writeRecords(writeEnd_, {key(5, KEY_RIGHTALT, 1), key(5, BTN_RIGHT, 1), report(5),
                                         key(6, KEY_Q, 1), report(6), key(7, KEY_Q, 0), report(7)}));
    ::close(writeEnd_);
    writeEnd_ = -1;
    // The closed write end reads as end of file, so read reports Closed; events_ is then cleared
    // so only releaseHeld's output is checked.
    EXPECT_EQ(read(reader), EvdevReader::Status::Closed);
    events_.clear();
    // Every release is stamped with the time passed in, 99, and here the key comes before the
    // button.
    reader.releaseHeld(99, [this](const InputEvent& e) { events_.push_back(e); });
    EXPECT_EQ(events_, (std::vector<InputEvent>{
                           keyEvent(KEY_RIGHTALT, Action::Up, 99),
                           InputEvent{EventKind::Button, BTN_RIGHT, Action::Up, 99, std::nullopt}}));
}

TEST_F(PipeReader, AnEmptyPipeStaysOpen) {
    EvdevReader reader;
    // Nothing was written, and an empty non-blocking pipe counts as still open rather than as a
    // gone device.
    EXPECT_EQ(read(reader), EvdevReader::Status::Open);
    EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace korvane::input
