/*
 * Exercises the simulated USB device end to end. Rig ties a FakeHost, a Firmware and a UsbDevice
 * together, attaching the device to the host on construction and detaching it on destruction. send
 * pushes one output report into the command interface and drains whatever the host received, and
 * answer narrows that to exactly one report. The tests check identity and descriptor parsing per
 * Model, a receiver that forwards commands only while its link is up, notifications, and refused
 * reports. They also check the FaultPlan reached through faults(), whose faults are armed before a
 * command and used up by it.
 */
#include <optional>

#include <gtest/gtest.h>

#include "platform/hid/report_descriptor.h"
#include "sim/firmware_factory.h"
#include "sim/usb_device.h"
#include "tests/sim/sim_test_support.h"

namespace korvane::sim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::command;
using test::FakeHost;
using test::pattern;

// A device on a FakeHost for one test. Two Rigs built with the same Firmware put one firmware
// behind two USB devices, as the receiver test does.
struct Rig {
    // A firmware passed in is shared; without one, the model's own firmware kind from specOf is
    // built fresh.
    explicit Rig(Model model, std::shared_ptr<Firmware> fw = nullptr)
        : firmware(fw ? fw : makeFirmware(specOf(model).firmware)),
          device(std::make_shared<UsbDevice>(specOf(model).name, model, firmware)) {
        device->attach(&host);
    }
    // The device holds a raw pointer to host, so it is detached before the Rig's members are
    // destroyed.
    ~Rig() { device->attach(nullptr); }

    // Sends one command report and returns every report the device sent back.
    std::vector<test::SentReport> send(const Bytes& packet) {
        // EXPECT_TRUE records a refused report as a failure but lets the call go on, so the caller
        // still gets whatever the host holds.
        EXPECT_TRUE(device->receiveOutputReport(device->spec().commandInterface, packet, false));
        return host.take();
    }
    // Returns the single answer, or nothing when the device sent none or several, so a missing or
    // extra answer shows up as a failed ASSERT_TRUE in the caller; the one answer must also arrive
    // on the command interface.
    std::optional<Bytes> answer(const Bytes& packet) {
        auto reports = send(packet);
        if (reports.size() != 1) {
            return std::nullopt;
        }
        EXPECT_EQ(reports[0].interfaceNumber, device->spec().commandInterface);
        return reports[0].bytes;
    }

    FakeHost host;
    // Must stay declared before device: members initialize in declaration order, and device's
    // initializer reads firmware.
    std::shared_ptr<Firmware> firmware;
    std::shared_ptr<UsbDevice> device;
};

// Each model's vendor id, product id and interface numbers are listed; every model is composite,
// and the Pad and Headset expose a single interface, numbered 1 and 3.
TEST(UsbDevice, IdentityFollowsTheModel) {
    struct Case {
        Model model;
        uint16_t vid, pid;
        std::vector<uint8_t> interfaces;
    };
    const Case cases[] = {
        {Model::Mouse, 0x320F, 0x221C, {0, 1}},
        {Model::MouseReceiver, 0x320F, 0x221D, {0, 1}},
        {Model::Keyboard, 0x320F, 0x505B, {0, 1}},
        {Model::KeyboardReceiver, 0x320F, 0x5001, {0, 1}},
        {Model::Pad, 0x320F, 0x1004, {1}},
        {Model::Headset, 0x0C76, 0x1630, {3}},
    };
    for (const Case& c : cases) {
        UsbDevice d("x", c.model, makeFirmware(specOf(c.model).firmware));
        EXPECT_EQ(d.vendorId(), c.vid);
        EXPECT_EQ(d.productId(), c.pid);
        EXPECT_TRUE(d.composite());
        std::vector<uint8_t> numbers;
        for (const auto& i : d.interfaces()) {
            numbers.push_back(i.interfaceNumber);
        }
        EXPECT_EQ(numbers, c.interfaces) << specOf(c.model).name;
    }
    // The version number the device reports is taken from the firmware config: setting 0x0207
    // there yields 0x0207 from versionNumber.
    FirmwareConfig config = defaultConfig(FirmwareKind::Pad);
    config.info.setFirmwareVersion(0x0207);
    EXPECT_EQ(UsbDevice("p", Model::Pad, makeFirmware(FirmwareKind::Pad, config)).versionNumber(),
              0x0207);
}

// What the host's parser makes of the descriptors: the collections, their
// usages, report ids and lengths that the device table and the command
// channel rely on.
TEST(UsbDevice, DescriptorsParseIntoTheExpectedCollections) {
    // One expected collection: usage page and usage, report ids, and input and output report byte
    // lengths.
    struct Expected {
        uint16_t page, usage;
        std::vector<uint8_t> ids;
        uint16_t input, output;
    };
    // Expected shapes of the third and fourth collections on the command interface (report ids 3
    // and 4): a 3-byte input collection on page 0x000C, and a page 0xFF1C collection with 64-byte
    // reports both ways.
    const std::vector<Expected> command320f = {
        {0x000C, 0x0001, {3}, 3, 0},
        {0xFF1C, 0x0092, {4}, 64, 64},
    };
    for (Model model : {Model::Mouse, Model::MouseReceiver, Model::Keyboard,
                        Model::KeyboardReceiver, Model::Pad, Model::Headset}) {
        SCOPED_TRACE(specOf(model).name);
        for (const hid::VirtualInterface& iface : interfacesOf(model)) {
            hid::ParseError error;
            const auto collections = hid::parseReportDescriptor(iface.reportDescriptor, &error);
            // Any descriptor the parser rejects fails with the message and byte offset it reports.
            ASSERT_TRUE(collections) << "interface " << int{iface.interfaceNumber} << ": "
                                     << error.message << " at " << error.offset;
            // Interface 0 of every model carries one page-0x01 collection without report ids.
            if (iface.interfaceNumber == 0) {
                ASSERT_EQ(collections->size(), 1u);
                EXPECT_EQ((*collections)[0].usagePage, 0x01);
                EXPECT_TRUE((*collections)[0].reportIds.empty());
                continue;
            }
            // The headset's one interface holds one collection with report ids 1, 4 and 0xFF,
            // 64-byte reports each way, and a button capability on id 1 first.
            if (model == Model::Headset) {
                ASSERT_EQ(collections->size(), 1u);
                const hid::Collection& c = (*collections)[0];
                EXPECT_EQ(c.usagePage, 0x0C);
                EXPECT_EQ(c.usage, 0x01);
                EXPECT_EQ(c.reportIds, (std::vector<uint8_t>{1, 4, 0xFF}));
                EXPECT_EQ(c.inputReportByteLength, 64);
                EXPECT_EQ(c.outputReportByteLength, 64);
                ASSERT_FALSE(c.inputCaps.empty());
                EXPECT_EQ(c.inputCaps[0].reportId, 1);
                EXPECT_TRUE(c.inputCaps[0].isButton);
                continue;
            }
            // The remaining models have four collections on the command interface, numbered by
            // report id 1 to 4 in order. The first is on page 0x01, with usage 0x02 on mouse
            // models and 0x06 on the others.
            ASSERT_EQ(collections->size(), 4u);
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ((*collections)[i].reportIds, std::vector<uint8_t>{uint8_t(i + 1)});
            }
            EXPECT_EQ((*collections)[0].usagePage, 0x01);
            EXPECT_EQ((*collections)[0].usage,
                      model == Model::Mouse || model == Model::MouseReceiver ? 0x02 : 0x06);
            for (size_t i = 0; i < 2; ++i) {
                const hid::Collection& c = (*collections)[2 + i];
                EXPECT_EQ(c.usagePage, command320f[i].page);
                EXPECT_EQ(c.usage, command320f[i].usage);
                EXPECT_EQ(c.inputReportByteLength, command320f[i].input);
                EXPECT_EQ(c.outputReportByteLength, command320f[i].output);
            }
            // The notification code as the host unpacks it: first usage of the
            // first input capability.
            const hid::Collection& consumer = (*collections)[2];
            ASSERT_FALSE(consumer.inputCaps.empty());
            // Report id 3 is followed by the code, low byte first: 0x23, 0x11 unpack to usage
            // 0x1123, the value notify(0x1123) sends in the notification test.
            const Bytes report = {3, 0x23, 0x11};
            const auto usages = hid::getUsages(consumer.inputCaps[0], report);
            ASSERT_FALSE(usages.empty());
            EXPECT_EQ(usages[0], 0x1123);
        }
    }
}

TEST(UsbDevice, ReceiverForwardsOnlyWhileLinked) {
    auto fw = makeFirmware(FirmwareKind::Mouse);
    Rig wired(Model::Mouse, fw);
    Rig receiver(Model::MouseReceiver, fw);

    // Link query: the receiver answers for its device.
    auto a = receiver.answer(command(0xAA));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[3], 0xAA);
    EXPECT_EQ((*a)[7], 0x00);
    EXPECT_EQ((*a)[8], 0xFF);
    EXPECT_TRUE(test::answerSumValid(*a));
    // Through the cable the device is always reachable.
    a = wired.answer(command(0xAA));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[8], 0xFF);

    // Linked: one firmware behind both USB devices.
    a = receiver.answer(command(0x06, 4, 20, {1, 2, 3, 4}));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[3], 0x06);
    EXPECT_EQ((*a)[7], 0x00);
    a = wired.answer(command(0x05, 4, 20));
    ASSERT_TRUE(a);
    EXPECT_EQ(Bytes(a->begin() + 8, a->begin() + 12), (Bytes{1, 2, 3, 4}));

    // setLink reports whether the change applies: true for the receiver, false for a wired model.
    ASSERT_TRUE(receiver.device->setLink(false));
    EXPECT_FALSE(wired.device->setLink(false)) << "a cable has no link to drop";
    // While unlinked, every code, writes included, gets the link answer (code 0xAA) with a valid
    // sum in place of its own answer, and the firmware keeps the bytes of the earlier write.
    for (uint8_t code : {0x06, 0x07, 0x05, 0x01, 0x03, 0x42}) {
        a = receiver.answer(command(code, 4, 20, {9, 9, 9, 9}));
        ASSERT_TRUE(a);
        EXPECT_EQ((*a)[3], 0xAA) << "code " << int{code};
        EXPECT_TRUE(test::answerSumValid(*a));
    }
    a = receiver.answer(command(0xAA));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[3], 0xAA);
    EXPECT_EQ((*a)[8], 0x00);
    EXPECT_EQ(fw->read(Region::Settings, 20, 4), (Bytes{1, 2, 3, 4})) << "nothing got through";
    a = wired.answer(command(0x05, 4, 20));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[3], 0x05) << "the cable still works";

    // Restoring the link lets commands reach the firmware again.
    receiver.device->setLink(true);
    a = receiver.answer(command(0x05, 4, 20));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[3], 0x05);

    // A refusal fault answers for the receiver too.
    receiver.device->faults().status(0xFE);
    a = receiver.answer(command(0xAA));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[3], 0xAA);
    EXPECT_EQ((*a)[7], 0xFE);
    EXPECT_EQ((*a)[8], 0x00);
}

// Notify on a linked receiver sends report id 3 with the code low byte first on interface 1. The
// firmware's state has already moved by then: active profile 3, and the byte at Settings offset 3
// * 128 + 12 = 396 set to 2.
TEST(UsbDevice, NotificationsGoOutOnTheConsumerCollection) {
    Rig mouse(Model::MouseReceiver);
    ASSERT_TRUE(mouse.device->notify(0x1123));
    auto reports = mouse.host.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].interfaceNumber, 1);
    EXPECT_EQ(reports[0].bytes, (Bytes{3, 0x23, 0x11}));
    EXPECT_EQ(mouse.firmware->activeProfile(), 3) << "state changes before the code goes out";
    EXPECT_EQ(mouse.firmware->read(Region::Settings, 3 * 128 + 12, 1), Bytes{2});

    // Once the link is down, notify returns false and nothing reaches the host.
    mouse.device->setLink(false);
    EXPECT_FALSE(mouse.device->notify(0x0401));
    EXPECT_TRUE(mouse.host.take().empty());

    // The headset sends on interface 3 under report id 1, in the same low-byte-first order: 0x0401
    // becomes 0x01, 0x04.
    Rig headset(Model::Headset);
    ASSERT_TRUE(headset.device->notify(0x0401));
    reports = headset.host.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].interfaceNumber, 3);
    EXPECT_EQ(reports[0].bytes, (Bytes{1, 0x01, 0x04}));

    // A device never attached to a host has nowhere to send, so notify returns false.
    UsbDevice unplugged("pad", Model::Pad, makeFirmware(FirmwareKind::Pad));
    EXPECT_FALSE(unplugged.notify(0x0401));
}

TEST(UsbDevice, ReportsOutsideTheProtocolAreRefused) {
    Rig keyboard(Model::Keyboard);
    // Drops the last byte of an otherwise valid command so it comes up one byte short.
    Bytes shortPacket = command(0x05, 1, 0);
    shortPacket.pop_back();
    // Four refused reports: the short command, a full command on interface 0, a three-byte report
    // with id 0x07, and an empty report; none of them draws an answer.
    EXPECT_FALSE(keyboard.device->receiveOutputReport(1, shortPacket, false));
    EXPECT_FALSE(keyboard.device->receiveOutputReport(0, command(0x05, 1, 0), false))
        << "commands go to interface 1 only";
    EXPECT_FALSE(keyboard.device->receiveOutputReport(1, Bytes{0x07, 1, 2}, false));
    EXPECT_FALSE(keyboard.device->receiveOutputReport(1, Bytes{}, false));
    EXPECT_TRUE(keyboard.host.take().empty());
    // Keyboard LED output is taken, on both interfaces.
    EXPECT_TRUE(keyboard.device->receiveOutputReport(0, Bytes{0x00, 0x02}, false));
    EXPECT_EQ(keyboard.device->keyboardLeds(), 0x02);
    EXPECT_TRUE(keyboard.device->receiveOutputReport(1, Bytes{0x01, 0x05}, false));
    EXPECT_EQ(keyboard.device->keyboardLeds(), 0x05);
    EXPECT_EQ(keyboard.device->counters().refusedReports, 4u);

    Rig headset(Model::Headset);
    // A 17-byte report on interface 3, sent with the last argument true and starting 0xFF, 0x22,
    // is counted as a lighting report; the same bytes with 0x21 in byte 1 are refused.
    Bytes light(17, 0);
    light[0] = 0xFF;
    light[1] = 0x22;
    light[2] = 0xAB;
    light[4] = 77;
    EXPECT_TRUE(headset.device->receiveOutputReport(3, light, true));
    EXPECT_EQ(headset.device->counters().lightingReports, 1u);
    light[1] = 0x21;
    EXPECT_FALSE(headset.device->receiveOutputReport(3, light, true));
    // A command of length 21 at offset 0 is answered on the headset's command interface with
    // status 0.
    auto a = headset.answer(command(0x05, 21, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[7], 0x00) << "the headset speaks the command protocol too";

    // Without an attached host, even a valid command is refused.
    UsbDevice detached("k", Model::Keyboard, makeFirmware(FirmwareKind::Keyboard));
    EXPECT_FALSE(detached.receiveOutputReport(1, command(0x05, 1, 0), false));
}

// Each case arms one fault on a fresh mouse and sends a three-byte write at Settings offset 40. It
// then compares the answers, the reported delay and whether Settings changed.
TEST(UsbDevice, FaultsShapeTheAnswers) {
    struct Case {
        const char* what;
        // The captureless lambdas in the table convert to this plain function pointer.
        void (*arm)(FaultPlan&);
        size_t reports;  // reports sent back for the write
        int code;        // byte 3 of the (last) answer, -1 none
        int status;      // byte 7 of the (last) answer
        // Whether the write reached Settings: it does when the answer is only reshaped (wrong
        // code, extra answer, delay), and does not when the answer is withheld or refused by
        // status.
        bool memoryChanged;
        std::chrono::microseconds delay;  // latency 250 us included
    };
    // The delay case reports 1500 us + 250 us = 1750 us on its answer. With no answer there is no
    // report, so the delay column is not checked.
    const Case cases[] = {
        {"no answer", [](FaultPlan& f) { f.noAnswer(); }, 0, -1, 0, false, 0us},
        {"wrong code", [](FaultPlan& f) { f.wrongCode(0x33); }, 1, 0x33, 0x00, true, 250us},
        {"extra answer first", [](FaultPlan& f) { f.extraAnswer(0x44); }, 2, 0x06, 0x00, true,
         250us},
        {"status 0xFE", [](FaultPlan& f) { f.status(0xFE); }, 1, 0x06, 0xFE, false, 250us},
        {"status 0xFF", [](FaultPlan& f) { f.status(0xFF); }, 1, 0x06, 0xFF, false, 250us},
        {"delay", [](FaultPlan& f) { f.delay(1500us); }, 1, 0x06, 0x00, true, 1500us + 250us},
        {"delay and wrong code",
         [](FaultPlan& f) {
             f.delay(10us);
             f.wrongCode(0x07);
         },
         1, 0x07, 0x00, true, 10us + 250us},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(Model::Mouse);
        // Latency is set before the fault is armed and adds to every answer's delay, the faulted
        // one included.
        rig.device->setLatency(250us);
        c.arm(rig.device->faults());
        // A snapshot of the whole region, so a write landing anywhere in Settings shows up, not
        // only at offset 40.
        const Bytes before = rig.firmware->readAll(Region::Settings);
        const auto reports = rig.send(command(0x06, 3, 40, {7, 8, 9}));
        ASSERT_EQ(reports.size(), c.reports);
        if (c.reports > 0) {
            const Bytes& last = reports.back().bytes;
            EXPECT_EQ(last[3], c.code);
            EXPECT_EQ(last[7], c.status);
            EXPECT_TRUE(test::answerSumValid(last));
            EXPECT_EQ(reports.back().delay, c.delay);
        }
        // With an extra answer, the injected report comes first with code 0x44 and a valid sum of
        // its own, and the real answer comes last.
        if (c.reports == 2) {
            EXPECT_EQ(reports[0].bytes[3], 0x44);
            EXPECT_TRUE(test::answerSumValid(reports[0].bytes));
        }
        EXPECT_EQ(rig.firmware->readAll(Region::Settings) != before, c.memoryChanged);
        EXPECT_EQ(rig.device->faults().pending(), 0u) << "a one-shot fault is used up";
        // The next command is answered normally.
        const auto next = rig.answer(command(0x05, 1, 0));
        ASSERT_TRUE(next);
        EXPECT_EQ((*next)[3], 0x05);
        EXPECT_EQ((*next)[7], 0x00);
    }
}

TEST(UsbDevice, FaultsLastForTheirCountOrUntilCleared) {
    Rig rig(Model::Keyboard);
    // status(0xFE, 2) refuses exactly two commands, and the third passes.
    rig.device->faults().status(0xFE, 2);
    EXPECT_EQ((*rig.answer(command(0x05, 1, 0)))[7], 0xFE);
    EXPECT_EQ((*rig.answer(command(0x05, 1, 0)))[7], 0xFE);
    EXPECT_EQ((*rig.answer(command(0x05, 1, 0)))[7], 0x00);

    // kUntilCleared keeps the fault active over any number of commands; toJson reports that count
    // unchanged for the first fault, and only clear ends it.
    rig.device->faults().noAnswer(kUntilCleared);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(rig.send(command(0x05, 1, 0)).empty());
    }
    EXPECT_EQ(rig.device->faults().toJson()[0]["commands"].asInt(), kUntilCleared);
    rig.device->faults().clear();
    EXPECT_TRUE(rig.answer(command(0x05, 1, 0)));
    // The five swallowed commands count as unanswered; the answered one does not.
    EXPECT_EQ(rig.device->counters().unanswered, 5u);
}

TEST(UsbDevice, AFaultOnOneCommandLetsTheOthersPass) {
    Rig rig(Model::Mouse);
    // A positional Fault: a Status fault for one command with status 0xFF. Its last field ties it
    // to code 0x06, so 0x05 and 0x1A pass untouched and the fault stays pending until the first
    // 0x06 uses it.
    Fault refuse{FaultKind::Status, 1, 0xFF, {}, 0, std::uint8_t{0x06}};
    rig.device->faults().add(refuse);
    EXPECT_EQ((*rig.answer(command(0x05, 1, 0)))[7], 0x00);  // another command: untouched
    EXPECT_EQ((*rig.answer(command(0x1A, 6, 0)))[7], 0x00);
    EXPECT_EQ(rig.device->faults().pending(), 1u);
    EXPECT_EQ((*rig.answer(command(0x06, 1, 0, {1})))[7], 0xFF);
    EXPECT_EQ((*rig.answer(command(0x06, 1, 0, {1})))[7], 0x00);
    EXPECT_EQ(rig.device->faults().pending(), 0u);
}

TEST(UsbDevice, UnplugInTheMiddleOfATransfer) {
    Rig rig(Model::Mouse);
    // Snapshot of bytes 6 to 8, the target of the third write.
    const Bytes before = rig.firmware->read(Region::Settings, 6, 3);
    // unplugAfter(2) lets two commands through, then swallows the third and sends the host one
    // unplug request. The first six Settings bytes hold the two writes, while bytes 6 to 8 keep
    // their earlier value.
    rig.device->faults().unplugAfter(2);
    EXPECT_TRUE(rig.answer(command(0x06, 3, 0, {1, 2, 3})));
    EXPECT_TRUE(rig.answer(command(0x06, 3, 3, {4, 5, 6})));
    EXPECT_EQ(rig.host.unplugRequests(), 0);
    EXPECT_TRUE(rig.send(command(0x06, 3, 6, {7, 8, 9})).empty());
    EXPECT_EQ(rig.host.unplugRequests(), 1);
    EXPECT_EQ(rig.firmware->read(Region::Settings, 0, 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rig.firmware->read(Region::Settings, 6, 3), before)
        << "the packet that met the unplug is lost";
    EXPECT_EQ(rig.device->faults().pending(), 0u);
}

}  // namespace
}  // namespace korvane::sim
