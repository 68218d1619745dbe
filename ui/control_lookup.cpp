/*
 * Lets page code address a control by name under a root without checking for null. Each function
 * resolves the name through find. It then forwards to the matching Control method, or skips the
 * call when the control is absent. Setters report whether the control existed, and getters return
 * the caller's fallback instead. Nothing is cached, so every call repeats the lookup from the
 * root.
 */
#include "ui/control_lookup.h"

#include "ui/language.h"

namespace korvane::ui {

Control* find(Control* root, std::string_view name) {
    // A null root gives nullptr here, so every helper below handles a null root without checking
    // it itself.
    return root != nullptr ? root->find(name) : nullptr;
}

bool setText(Control* root, std::string_view name, std::string_view text) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setText(text);
    }
    // Reports presence only: true means the control was found, not that its text actually changed.
    return c != nullptr;
}

bool setTextKey(Control* root, std::string_view name, std::string_view key, const Language& language) {
    Control* c = find(root, name);
    if (c != nullptr) {
        // The key is stored as the "textkey" attribute before the translated text is shown, so the
        // control keeps the key as well as the current translation.
        c->setAttribute("textkey", key);
        c->setText(language.text(key));
    }
    return c != nullptr;
}

std::string text(Control* root, std::string_view name, std::string_view fallback) {
    Control* c = find(root, name);
    // The control's text, or the fallback turned into a string; for example text(nullptr, "x",
    // "n/a") yields "n/a".
    return c != nullptr ? c->text() : std::string(fallback);
}

bool setVisible(Control* root, std::string_view name, bool visible) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setVisible(visible);
    }
    return c != nullptr;
}

bool visible(Control* root, std::string_view name, bool fallback) {
    Control* c = find(root, name);
    // For example, visible(page, "missing", true) returns true, because a missing control reports
    // the caller's fallback rather than false.
    return c != nullptr ? c->visible() : fallback;
}

bool setEnabled(Control* root, std::string_view name, bool enabled) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setEnabled(enabled);
    }
    return c != nullptr;
}

bool enabled(Control* root, std::string_view name, bool fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->enabled() : fallback;
}

bool setSelected(Control* root, std::string_view name, bool selected, Notify notify) {
    Control* c = find(root, name);
    if (c != nullptr) {
        // notify is handed to the control exactly as the caller gave it.
        c->setSelected(selected, notify);
    }
    return c != nullptr;
}

bool selected(Control* root, std::string_view name, bool fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->selected() : fallback;
}

bool setValue(Control* root, std::string_view name, int value) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setValue(value);
    }
    return c != nullptr;
}

int value(Control* root, std::string_view name, int fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->value() : fallback;
}

bool setRange(Control* root, std::string_view name, int minimum, int maximum) {
    Control* c = find(root, name);
    if (c != nullptr) {
        // Both bounds go to the control as given; nothing here checks that minimum is not above
        // maximum.
        c->setRange(minimum, maximum);
    }
    return c != nullptr;
}

bool setMaximum(Control* root, std::string_view name, int maximum) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setMaximum(maximum);
    }
    return c != nullptr;
}

bool setBackgroundColour(Control* root, std::string_view name, Argb colour) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setBackgroundColour(colour);
    }
    return c != nullptr;
}

Argb backgroundColour(Control* root, std::string_view name, Argb fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->backgroundColour() : fallback;
}

bool setBackgroundImage(Control* root, std::string_view name, std::string_view image) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setBackgroundImage(image);
    }
    return c != nullptr;
}

bool setForegroundImage(Control* root, std::string_view name, std::string_view image) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setForegroundImage(image);
    }
    return c != nullptr;
}

bool setUserData(Control* root, std::string_view name, std::string_view data) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setUserData(data);
    }
    return c != nullptr;
}

std::string userData(Control* root, std::string_view name, std::string_view fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->userData() : std::string(fallback);
}

bool setAttribute(Control* root, std::string_view name, std::string_view attribute,
                  std::string_view value) {
    Control* c = find(root, name);
    if (c != nullptr) {
        c->setAttribute(attribute, value);
    }
    return c != nullptr;
}

bool selectItem(Control* root, std::string_view name, int index, Notify notify) {
    Control* c = find(root, name);
    // Unlike the setters above, false here covers two cases: a missing control, or a found control
    // whose own selectItem returned false. Callers cannot tell these two apart.
    return c != nullptr && c->selectItem(index, notify);
}

int currentIndex(Control* root, std::string_view name, int fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->currentIndex() : fallback;
}

bool selectPage(Control* root, std::string_view name, int index) {
    Control* c = find(root, name);
    // Same combined result as selectItem: a missing control and a false from the control's
    // selectPage both give false.
    return c != nullptr && c->selectPage(index);
}

int currentPage(Control* root, std::string_view name, int fallback) {
    Control* c = find(root, name);
    return c != nullptr ? c->currentPage() : fallback;
}

}  // namespace korvane::ui
