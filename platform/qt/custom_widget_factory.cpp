/*
 * Maps skin class names, without regard to case, to functions that build a widget, and builds
 * widgets by those names. standard() first registers every standard name with a plain QFrame
 * container, then registers seven names again with their own widget types; registerClass replaces
 * the entry under the lower-cased key, so the later registration wins. create() looks up the
 * entry, builds the widget under the given parent, sets its object name, and stores the registered
 * spelling of the class in the korvane_class property, which QtControl::className reports.
 */
#include "platform/qt/custom_widget_factory.h"

#include <QFrame>

#include "platform/qt/circle_progress.h"
#include "platform/qt/colour_palette.h"
#include "platform/qt/device_key_button.h"
#include "platform/qt/image_button.h"
#include "platform/qt/select_panel.h"

namespace korvane::qt {
namespace {

// Each creator builds a W under the given parent, so Qt's parent-child ownership deletes the
// widget along with its parent.
template <typename W>
CustomWidgetFactory::Creator make() {
    return [](QWidget* parent) -> QWidget* { return new W(parent); };
}

QWidget* makeContainer(QWidget* parent) {
    return new QFrame(parent);
}

}  // namespace

void setSkinClassName(QWidget* widget, const QString& className) {
    widget->setProperty("korvane_class", className);
}

QStringList CustomWidgetFactory::standardClassNames() {
    return {QStringLiteral("DeviceKeyButton"),
            QStringLiteral("SelectPanel"),
            QStringLiteral("CircleProgress"),
            QStringLiteral("ColorPalette"),
            QStringLiteral("HandImgButton"),
            QStringLiteral("HandImgSelectButton"),
            QStringLiteral("RedioMacroButton"),
            QStringLiteral("ComboEditContainerElement"),
            QStringLiteral("AudioRecord"),
            QStringLiteral("DeviceOption"),
            QStringLiteral("MpDevicePower"),
            QStringLiteral("DeviceProfile"),
            QStringLiteral("LightControl"),
            QStringLiteral("KeySetControl"),
            QStringLiteral("MacroControl"),
            QStringLiteral("ShootControl"),
            QStringLiteral("MagicControl"),
            QStringLiteral("Voice6533Control"),
            QStringLiteral("VirtualSet"),
            QStringLiteral("KorvaneMouseDevice"),
            QStringLiteral("KorvaneKeyboardDevice"),
            QStringLiteral("KorvaneMousePadDevice"),
            QStringLiteral("KorvaneHS6533Device")};
}

CustomWidgetFactory CustomWidgetFactory::standard() {
    CustomWidgetFactory factory;
    for (const QString& name : standardClassNames()) {
        factory.registerClass(name, makeContainer);
    }
    factory.registerClass(QStringLiteral("DeviceKeyButton"), make<DeviceKeyButton>());
    factory.registerClass(QStringLiteral("SelectPanel"), make<SelectPanel>());
    factory.registerClass(QStringLiteral("CircleProgress"), make<CircleProgress>());
    factory.registerClass(QStringLiteral("ColorPalette"), make<ColourPalette>());
    factory.registerClass(QStringLiteral("HandImgButton"), make<HandImgButton>());
    factory.registerClass(QStringLiteral("HandImgSelectButton"), make<HandImgSelectButton>());
    factory.registerClass(QStringLiteral("RedioMacroButton"), make<RedioMacroButton>());
    return factory;
}

void CustomWidgetFactory::registerClass(const QString& className, Creator creator) {
    // Keyed by the lower-case name, so "DeviceKeyButton" and "devicekeybutton" share one entry and
    // a later registration replaces the earlier one. The entry keeps the spelling it was given,
    // for classNames and the skin class property.
    entries_.insert(className.toLower(), Entry{className, std::move(creator)});
}

bool CustomWidgetFactory::contains(const QString& className) const {
    return entries_.contains(className.toLower());
}

QStringList CustomWidgetFactory::classNames() const {
    QStringList names;
    for (const Entry& entry : entries_) {
        names.push_back(entry.name);
    }
    // Sorted so the list does not depend on the hash's iteration order.
    names.sort();
    return names;
}

QWidget* CustomWidgetFactory::create(const QString& className, QWidget* parent,
                                     const QString& objectName) const {
    const auto it = entries_.constFind(className.toLower());
    // An unknown name, or an entry registered with an empty creator, gives nullptr instead of a
    // widget.
    if (it == entries_.constEnd() || !it->creator) {
        return nullptr;
    }
    QWidget* widget = it->creator(parent);
    if (widget != nullptr) {
        widget->setObjectName(objectName);
        // The registered spelling is stored, not the one asked for: create("selectpanel", ...)
        // tags the widget as SelectPanel.
        setSkinClassName(widget, it->name);
    }
    return widget;
}

}  // namespace korvane::qt
