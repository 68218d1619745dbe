// The skin notifier: receivers are called in the order they were attached, detaching removes
// one entry, and a destroyed receiver (or observer) is never reached again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/skin_notifier.h"

namespace korvane::ui {
namespace {

// Writes its name and what it got into a shared journal.
class Recorder : public SkinReceiver {
  public:
    // The journal is held by reference and must outlive the recorder.
    Recorder(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

    int OnSkinChanged(SkinChangedParam param) override {
        // Colour entries print the colour in decimal, image entries the image text; returning 1
        // sets this apart from the base class's default of 0.
        journal_.push_back(name_ + (param.isColour ? " colour " + std::to_string(param.colour) : " image " + param.image));
        if (onChange) onChange();
        return 1;
    }
    int OnAsked(SkinChangedParam param, SkinObserver* observer) override {
        // Keeps the observer that asked, so a test can check AskAll passes the notifier itself.
        journal_.push_back(name_ + " asked " + param.image);
        askedBy = observer;
        return 2;
    }

    std::function<void()> onChange;
    SkinObserver* askedBy = nullptr;

  private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// Sets only the image, so the recorder journals it as an image entry.
SkinChangedParam picture(std::string image) {
    SkinChangedParam p;
    p.image = std::move(image);
    return p;
}

TEST(SkinNotifier, ReceiversAreCalledInTheOrderTheyWereAttached) {
    std::vector<std::string> journal;
    Recorder a("a", journal), b("b", journal), c("c", journal);
    SkinObserver notifier;
    notifier.AttachReceiver(&b);
    // A null receiver is not stored: receivers() below lists only b, a and c.
    notifier.AttachReceiver(nullptr);  // ignored
    notifier.AttachReceiver(&a);
    notifier.AttachReceiver(&c);

    SkinChangedParam colour;
    colour.isColour = true;
    // 0xFF102030 is 4278190080 + 1056816 = 4279246896, the decimal text the journal expects.
    colour.colour = 0xFF102030;
    notifier.SendToAll(colour);
    notifier.SendToAll(picture("common/skin_1.png"));
    EXPECT_EQ(journal, (std::vector<std::string>{"b colour 4279246896", "a colour 4279246896",
                                                 "c colour 4279246896", "b image common/skin_1.png",
                                                 "a image common/skin_1.png", "c image common/skin_1.png"}));
    EXPECT_EQ(notifier.receivers(), (std::vector<SkinReceiver*>{&b, &a, &c}));
    // Attaching also records the notifier on the receiver's side.
    EXPECT_EQ(a.observers(), std::vector<SkinObserver*>{&notifier});

    journal.clear();
    notifier.AskAll(picture("x"));
    EXPECT_EQ(journal, (std::vector<std::string>{"b asked x", "a asked x", "c asked x"}));
    EXPECT_EQ(a.askedBy, &notifier);
}

// AttachObserver answers the number of observers after adding, and the base receiver's handlers
// answer 0.
TEST(SkinNotifier, AttachObserverCountsAndTheDefaultsAnswerZero) {
    SkinReceiver plain;
    SkinObserver one, two;
    EXPECT_EQ(plain.AttachObserver(&one), 1);
    EXPECT_EQ(plain.AttachObserver(&two), 2);
    EXPECT_EQ(plain.OnSkinChanged(picture("p")), 0);
    EXPECT_EQ(plain.OnAsked(picture("p"), &one), 0);
    plain.DetachFromAll();
    EXPECT_TRUE(plain.observers().empty());
}

TEST(SkinNotifier, DetachRemovesTheFirstEntryOnly) {
    std::vector<std::string> journal;
    Recorder a("a", journal), b("b", journal);
    SkinObserver notifier;
    notifier.AttachReceiver(&a);
    notifier.AttachReceiver(&b);
    // Duplicate attachments are kept, each as its own entry, so one send reaches a twice.
    notifier.AttachReceiver(&a);  // twice: called twice
    notifier.SendToAll(picture("1"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a image 1", "b image 1", "a image 1"}));

    journal.clear();
    // Only the first entry for a goes, leaving b then the later a, in their old order.
    notifier.DetachReceiver(&a);
    notifier.DetachReceiver(nullptr);  // ignored
    notifier.SendToAll(picture("2"));
    EXPECT_EQ(journal, (std::vector<std::string>{"b image 2", "a image 2"}));
    // After one of the two detaches, the receiver still lists the notifier once.
    EXPECT_EQ(a.observers(), std::vector<SkinObserver*>{&notifier}) << "one attachment left";

    journal.clear();
    notifier.DetachReceiver(&a);
    // With no entry left, a second detach changes nothing.
    notifier.DetachReceiver(&a);  // no entry left: nothing happens
    notifier.SendToAll(picture("3"));
    EXPECT_EQ(journal, std::vector<std::string>{"b image 3"});
    EXPECT_TRUE(a.observers().empty());
}

// Destroying a receiver removes it from each observer it was attached to, keeping the others in
// order.
TEST(SkinNotifier, ADestroyedReceiverIsNeverCalled) {
    std::vector<std::string> journal;
    Recorder first("first", journal), last("last", journal);
    SkinObserver notifier, other;
    notifier.AttachReceiver(&first);
    {
        Recorder gone("gone", journal);
        notifier.AttachReceiver(&gone);
        other.AttachReceiver(&gone);
        notifier.AttachReceiver(&last);
    }
    notifier.SendToAll(picture("p"));
    other.SendToAll(picture("q"));
    EXPECT_EQ(journal, (std::vector<std::string>{"first image p", "last image p"}));
    EXPECT_EQ(notifier.receivers(), (std::vector<SkinReceiver*>{&first, &last}));
    EXPECT_TRUE(other.receivers().empty());
}

TEST(SkinNotifier, DetachFromAllLeavesEveryObserver) {
    std::vector<std::string> journal;
    Recorder a("a", journal);
    SkinObserver one, two;
    one.AttachReceiver(&a);
    two.AttachReceiver(&a);
    a.DetachFromAll();
    one.SendToAll(picture("1"));
    two.SendToAll(picture("2"));
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(one.receivers().empty());
    EXPECT_TRUE(two.receivers().empty());
}

// The second receiver is destroyed in the middle of SendToAll; the send skips it and still reaches
// the third exactly once.
TEST(SkinNotifier, AReceiverGoingAwayDuringASendIsSkipped) {
    std::vector<std::string> journal;
    SkinObserver notifier;
    Recorder a("a", journal);
    auto b = std::make_unique<Recorder>("b", journal);
    Recorder c("c", journal);
    notifier.AttachReceiver(&a);
    notifier.AttachReceiver(b.get());
    notifier.AttachReceiver(&c);
    // The first receiver's change closes the second one's window.
    a.onChange = [&] { b.reset(); };
    notifier.SendToAll(picture("p"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a image p", "c image p"}));
}

// An observer's destruction removes it from the receiver's list, so DetachFromAll afterwards has
// nothing to reach.
TEST(SkinNotifier, AReceiverOutlivingItsObserverLeavesSafely) {
    std::vector<std::string> journal;
    Recorder a("a", journal);
    {
        SkinObserver shortLived;
        shortLived.AttachReceiver(&a);
    }
    EXPECT_TRUE(a.observers().empty());
    a.DetachFromAll();  // reaches no destroyed observer (AddressSanitizer would tell)
}

// SkinNotifier() answers the same object on each call, so state attached here lasts across tests;
// the receiver is destroyed inside the block and the later send reaches nothing.
TEST(SkinNotifier, TheProcessHasOneNotifier) {
    EXPECT_EQ(&SkinNotifier(), &SkinNotifier());
    std::vector<std::string> journal;
    {
        Recorder window("window", journal);
        SkinNotifier().AttachReceiver(&window);
        SkinNotifier().SendToAll(picture("p"));
    }
    SkinNotifier().SendToAll(picture("after"));
    EXPECT_EQ(journal, std::vector<std::string>{"window image p"});
}

}  // namespace
}  // namespace korvane::ui
