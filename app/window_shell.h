#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/popup_menu.h"

namespace korvane::ui {
class Control;
}

// The window-level services the main window needs from the toolkit: showing,
// hiding and raising the top-level window, its size, and building skin pieces
// into containers.
namespace korvane::app {

using ui::MenuItem;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class WindowShell {
public:
    virtual ~WindowShell() = default;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimised() const = 0;
    virtual void restore() = 0;
    virtual void minimise() = 0;
    virtual void maximise() = 0;
    // Brings the window in front of the others (and takes the focus where allowed).
    virtual void raise() = 0;
    virtual void resize(int width, int height) = 0;
    virtual void centre() = 0;
    virtual ScreenSize primaryScreen() const = 0;
    // The whole monitor that holds the window.
    virtual ScreenSize monitorOfWindow() const = 0;

    // Builds a skin file into `container` (at the end); the new piece's root, or
    // nullptr when the file cannot be built.
    virtual ui::Control* buildInto(std::string_view skinFile, ui::Control* container) = 0;

    // Ends the message loop with `exitCode`.
    virtual void quit(int exitCode) = 0;
    // Whether a system tray can hold the program while its window is hidden.
    virtual bool trayAvailable() const = 0;
    // The tray icon's clicks, as the window's tray message gives them: 514 left button up,
    // 517 right button up.
    virtual void setTrayHandler(std::function<void(int mouseMessage)> handler) = 0;
    // Called after the window was shown, hidden, minimised or restored.
    virtual void setVisibilityHandler(std::function<void()> handler) = 0;
    // Builds the window `skinFile`, lets `setup` fill it and bind its notifications (`end`
    // closes it with a result), and runs it modally; the result (0 when closed otherwise).
    using ModalSetup = std::function<void(ui::Control* root, std::function<void(int)> end)>;
    virtual int runModalWindow(std::string_view skinFile, const ModalSetup& setup) = 0;
    // Builds the window `skinFile` as a popup just below `anchor` (a control of the main window),
    // right-aligned to it, and lets `setup` fill it and bind its notifications. Each call makes a
    // new popup, which closes when it loses the focus and is destroyed then (its controls with
    // it). False when the file cannot be built.
    using PopupSetup = std::function<void(ui::Control* root)>;
    virtual bool showPopupWindow(std::string_view skinFile, ui::Control* anchor, const PopupSetup& setup) = 0;
    // A popup menu at the pointer; the chosen command, or nullopt when dismissed.
    virtual std::optional<std::string> popupMenu(const std::vector<MenuItem>& items) = 0;
};

}  // namespace korvane::app
