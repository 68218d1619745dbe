// The firmware check's decision: a current firmware sets FirmwareOk and shows nothing; an old
// one shows the "no device" panel and asks; the answer starts the updater or ends the program.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/firmware_check.h"
#include "ui/message_box.h"
#include "ui/scripted_answers.h"

namespace korvane::app {
namespace {

namespace fs = std::filesystem;
using Outcome = FirmwareCheck::Outcome;

// Each test gets its own folder named by process id and test name. Messages come from a
// MemoryMessageBox fed by a shared queue of scripted answers. make() builds a check whose three
// actions count panel showings, record each launch command and answer startSucceeds_, and count
// quits.
class FirmwareCheckTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("korvane-firmware-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The queue is attached before any test body runs; tests then add confirm or cancel
        // answers to it before calling run.
        messages_.setScriptedAnswers(answers_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Puts an owner-executable script at Update/kFirmwareUpdaterName inside the test folder, the
    // place where the tests below expect the check to look.
    void installUpdater() {
        fs::create_directories(folder_ / "Update");
        const fs::path updater = folder_ / "Update" / kFirmwareUpdaterName;
        std::ofstream(updater) << "#!/bin/sh\n";
        fs::permissions(updater, fs::perms::owner_all);
    }

    FirmwareCheck make() {
        return FirmwareCheck(messages_, folder_,
                             FirmwareCheck::Actions{[this] { ++panelShown_; },
                                                    [this](const LaunchCommand& c, std::string*) {
                                                        started_.push_back(c);
                                                        return startSucceeds_;
                                                    },
                                                    [this] { ++quits_; }});
    }

    fs::path folder_;
    ui::MemoryMessageBox messages_;
    std::shared_ptr<ui::ScriptedAnswers> answers_ = std::make_shared<ui::ScriptedAnswers>();
    int panelShown_ = 0;
    int quits_ = 0;
    bool startSucceeds_ = true;
    std::vector<LaunchCommand> started_;
};

// firmwareOk starts false and becomes true only through a run that finds the firmware current (261
// here). No question is asked, no message is presented, and no action is called.
TEST_F(FirmwareCheckTest, AVersionAbove260IsCurrentAndAsksNothing) {
    FirmwareCheck check = make();
    EXPECT_FALSE(check.firmwareOk());
    EXPECT_EQ(check.run(261, nullptr), Outcome::Current);
    EXPECT_TRUE(check.firmwareOk());
    EXPECT_TRUE(answers_->shown().empty());
    EXPECT_TRUE(messages_.presented().empty());
    EXPECT_EQ(panelShown_, 0);
    EXPECT_EQ(quits_, 0);
    EXPECT_TRUE(started_.empty());
}

// The first run with 300 sets firmwareOk, so the later run with 260 shows that an old version
// clears it again. After confirm, the updater is launched with one argument and the Update folder
// as its working folder. shown() lists the question as "message" plus its text key.
TEST_F(FirmwareCheckTest, Version260AsksWithTheTipsTitleAndConfirmStartsTheUpdater) {
    installUpdater();
    FirmwareCheck check = make();
    ASSERT_EQ(check.run(300, nullptr), Outcome::Current);
    answers_->addConfirm();
    EXPECT_EQ(check.run(260, nullptr), Outcome::UpdaterStarted);
    EXPECT_FALSE(check.firmwareOk()) << "an old firmware clears FirmwareOk again";
    EXPECT_EQ(panelShown_, 1);
    EXPECT_EQ(answers_->shown(), std::vector<std::string>{"message message_text_26"});
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, folder_ / "Update" / kFirmwareUpdaterName);
    EXPECT_EQ(started_[0].arguments, std::vector<std::string>{"On the upgrade"});
    EXPECT_EQ(started_[0].workingDirectory, folder_ / "Update");
    EXPECT_EQ(quits_, 0);
}

// Without scripted answers the request reaches the box itself, so its fields can be read: a title
// key, the text flagged as a key, and confirm/cancel buttons.
TEST_F(FirmwareCheckTest, TheQuestionCarriesTitleTextAndBothButtons) {
    FirmwareCheck check = make();
    messages_.setDefaultAnswer(1);  // no scripted answer: the box itself is asked
    messages_.setScriptedAnswers(nullptr);
    check.run(0, nullptr);
    ASSERT_EQ(messages_.presented().size(), 1u);
    const ui::MessageRequest& asked = messages_.presented()[0];
    EXPECT_EQ(asked.title, "tips_text");
    EXPECT_EQ(asked.text, "message_text_26");
    EXPECT_TRUE(asked.textIsKey);
    EXPECT_EQ(asked.buttons, ui::MessageButtons::ConfirmCancel);
}

// The panel is still shown before the question; cancel then calls quit exactly once and launches
// nothing.
TEST_F(FirmwareCheckTest, CancelEndsTheProgramAndStartsNothing) {
    installUpdater();
    FirmwareCheck check = make();
    answers_->addCancel();
    EXPECT_EQ(check.run(100, nullptr), Outcome::Declined);
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(panelShown_, 1);
    EXPECT_TRUE(started_.empty());
    EXPECT_FALSE(check.firmwareOk());
}

// No updater is installed, so after confirm nothing is launched and quit is not called. Only the
// one question appears; the missing file produces no further message.
TEST_F(FirmwareCheckTest, AMissingUpdaterIsLoggedAndNothingElseHappens) {
    FirmwareCheck check = make();
    answers_->addConfirm();
    EXPECT_EQ(check.run(12, nullptr), Outcome::UpdaterMissing);
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(answers_->shown().size(), 1u) << "no second message about the missing updater";
}

// With its mode set to owner read/write only, the file exists but is not executable, so it is
// treated as missing and never handed to the start action.
TEST_F(FirmwareCheckTest, AnUpdaterThatIsNotExecutableIsNotStarted) {
    installUpdater();
    fs::permissions(folder_ / "Update" / kFirmwareUpdaterName, fs::perms::owner_read | fs::perms::owner_write);
    FirmwareCheck check = make();
    answers_->addConfirm();
    EXPECT_EQ(check.run(12, nullptr), Outcome::UpdaterMissing);
    EXPECT_TRUE(started_.empty());
}

// Here the start action is reached once but returns false, and the outcome is the same as for an
// absent updater.
TEST_F(FirmwareCheckTest, AnUpdaterThatFailsToStartIsReportedAsMissing) {
    installUpdater();
    startSucceeds_ = false;
    FirmwareCheck check = make();
    answers_->addConfirm();
    EXPECT_EQ(check.run(12, nullptr), Outcome::UpdaterMissing);
    EXPECT_EQ(started_.size(), 1u);
    EXPECT_EQ(quits_, 0);
}

// A check that arrives while the question of the last one is open is dropped: one box only.
class NestedAskingBox : public ui::MessageBoxService {
  public:
    std::function<void()> whileAsking;
    int asked = 0;

  protected:
    int present(const ui::MessageRequest&) override {
        ++asked;
        if (whileAsking) whileAsking();
        return 1;
    }
};

TEST_F(FirmwareCheckTest, ACheckArrivingWhileTheQuestionIsOpenIsIgnored) {
    NestedAskingBox box;
    FirmwareCheck check(box, folder_, FirmwareCheck::Actions{{}, {}, {}});
    Outcome nested = Outcome::Current;
    // The nested run happens inside the outer question; it must return Busy and must not present a
    // second box. Once the outer run returns, the guard is released, and the next run asks again.
    box.whileAsking = [&] { nested = check.run(5, nullptr); };
    check.run(5, nullptr);
    EXPECT_EQ(nested, Outcome::Busy);
    EXPECT_EQ(box.asked, 1);
    // Once answered, the next check asks again.
    box.whileAsking = nullptr;
    check.run(5, nullptr);
    EXPECT_EQ(box.asked, 2);
}

}  // namespace
}  // namespace korvane::app
