// The window as device objects and their pages see it, for tests: a bus handed in, a manual
// dispatcher, message boxes and file dialogs without a window, the English texts of the skin
// (or none), a 2560 × 1440 screen, a manual light clock; window messages and status lines are recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_host.h"
#include "pages/page_host.h"
#include "ui/file_dialog.h"
#include "ui/language.h"
#include "ui/manual_dispatcher.h"
#include "ui/message_box.h"

namespace korvane::testing {

class TestPageHost : public devices::DeviceHost, public pages::PageHost {
  public:
    TestPageHost(hid::Backend& backend, devices::DevicePaths paths)
        : backend_(backend), paths_(std::move(paths)) {}

    // devices::DeviceHost
    hid::Backend& backend() override { return backend_; }
    const devices::DevicePaths& paths() const override { return paths_; }
    int screenWidth() const override { return 2560; }
    int screenHeight() const override { return 1440; }
    std::shared_ptr<audiochip::AudioChipLibrary> openAudioChip(std::uint16_t, std::uint16_t) override {
        return audioChip;
    }

    // pages::PageHost
    ui::UiServices services() override {
        return ui::UiServices{dispatcher_, messageBox, fileDialog, language};
    }
    void sendMessage(int message, std::int64_t wParam, std::int64_t lParam) override {
        messages.push_back({message, wParam, lParam});
        if (onMessage) {
            onMessage(message, wParam, lParam);
        }
    }
    void showStatus(std::string_view text) override { statusLines.emplace_back(text); }
    std::optional<std::string> popupMenu(const std::vector<ui::MenuItem>& items) override {
        menus.push_back(items);
        return menuAnswer;
    }
    keys::panels::MacroRecording* macroRecording() override { return recording; }
    devices::LightClock& lightClock() override { return clock; }

    struct Sent {
        int message;
        std::int64_t wParam, lParam;
    };
    std::vector<Sent> messages;
    std::function<void(int, std::int64_t, std::int64_t)> onMessage;
    std::vector<std::string> statusLines;
    std::optional<std::string> menuAnswer;
    std::vector<std::vector<ui::MenuItem>> menus;  // every menu asked for
    keys::panels::MacroRecording* recording = nullptr;
    // What openAudioChip hands out (nullptr: no sound card).
    std::shared_ptr<audiochip::AudioChipLibrary> audioChip;
    ui::ManualDispatcher dispatcher_;
    // The pages' frame streams run on this one only when a test moves its time on.
    devices::LightClock clock{devices::LightClock::Mode::Manual};
    ui::MemoryMessageBox messageBox;
    ui::MemoryFileDialog fileDialog;
    ui::Language language;

  private:
    hid::Backend& backend_;
    devices::DevicePaths paths_;
};

}  // namespace korvane::testing
