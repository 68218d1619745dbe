/*
 * Loads Qt Designer files from the skin folder and prepares each widget tree for use. Widgets are
 * made by the custom widget factory first, then by Qt's own classes, and otherwise as a named
 * QFrame. Each loaded tree then gets the skin folder recorded on its root, its decoration applied,
 * its language keys resolved if a language is set, and its notifications attached, in that order.
 * buildInto places a loaded tree into a stacked widget, a tab widget or a layout.
 */
#include "platform/qt/skin_loader.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QCoreApplication>
#include <QUiLoader>
#include <QVBoxLayout>

#include "platform/log/logger.h"
#include "platform/qt/notification_bridge.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/skin_style.h"
#include "ui/language.h"
#include "ui/skin_file.h"

namespace korvane::qt {

class SkinLoader::Loader : public QUiLoader {
  public:
    explicit Loader(const CustomWidgetFactory& factory) : factory_(factory) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (QWidget* custom = factory_.create(className, parent, name)) {
            return custom;
        }
        if (QWidget* standard = QUiLoader::createWidget(className, parent, name)) {
            // A custom class we do not know comes back as the base it extends.
            if (QLatin1String(standard->metaObject()->className()) != className) {
                // Tags the base-class widget with the class name the file gave.
                setSkinClassName(standard, className);
            }
            return standard;
        }
        // A class nobody knows still loads, as a container under its own name, so
        // the rest of the file is usable; the required-controls check reports it
        // if code expected something else.
        log::debugf("skin: unknown class %s for %s, using a container",
                    className.toUtf8().constData(), name.toUtf8().constData());
        auto* placeholder = new QFrame(parent);
        placeholder->setObjectName(name);
        setSkinClassName(placeholder, className);
        return placeholder;
    }

  private:
    // This refers to the owning SkinLoader's factory_, which is declared before loader_, so it is
    // built first and destroyed last.
    const CustomWidgetFactory& factory_;
};

namespace {

// Designer's widget plugins (Qt Quick's among them), which the loader would load as it is made,
// are used by no skin file and would bring several megabytes of libraries into every window.
std::unique_ptr<QUiLoader> makeLoaderWithoutPlugins(const std::function<std::unique_ptr<QUiLoader>()>& make) {
    // The library paths are cleared only while the loader is made, then restored at once, so
    // plugin lookups elsewhere see the usual paths.
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    std::unique_ptr<QUiLoader> loader = make();
    QCoreApplication::setLibraryPaths(paths);
    return loader;
}

}  // namespace

std::unique_ptr<SkinLoader::Loader> SkinLoader::makeLoader(const CustomWidgetFactory& factory) {
    std::unique_ptr<QUiLoader> made =
        makeLoaderWithoutPlugins([&] { return std::make_unique<Loader>(factory); });
    // The cast back to Loader holds because the lambda above only ever makes a Loader.
    return std::unique_ptr<Loader>(static_cast<Loader*>(made.release()));
}

SkinLoader::SkinLoader(QString skinFolder, CustomWidgetFactory factory)
    : skinFolder_(std::move(skinFolder)),
      factory_(std::move(factory)),
      loader_(makeLoader(factory_)) {}

SkinLoader::~SkinLoader() = default;

QString SkinLoader::filePath(std::string_view skinFile) const {
    return QDir(skinFolder_).filePath(toQString(ui::skinFileName(skinFile)));
}

QWidget* SkinLoader::load(std::string_view skinFile, QWidget* parent) {
    // Cleared first so that errorString() describes only the latest call.
    error_.clear();
    const QString path = filePath(skinFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    // Relative paths inside the file resolve against the file's own folder.
    loader_->setWorkingDirectory(QFileInfo(path).absoluteDir());
    QWidget* root = loader_->load(&file, parent);
    if (root == nullptr) {
        error_ = QStringLiteral("cannot load %1: %2").arg(path, loader_->errorString());
        return nullptr;
    }
    // The folder must be on the root before decoration, because image paths are resolved by
    // walking up to the nearest widget that carries it.
    setSkinFolder(root, skinFolder_);
    applySkinDecorationTree(root);
    if (language_ != nullptr) {
        applyLanguageKeys(root, *language_);
    }
    attachNotifications(root);
    return root;
}

QWidget* SkinLoader::buildInto(std::string_view skinFile, QWidget* container, int index) {
    if (container == nullptr) {
        error_ = QStringLiteral("no container for %1").arg(toQString(skinFile));
        return nullptr;
    }
    QWidget* piece = load(skinFile, container);
    if (piece == nullptr) {
        return nullptr;
    }
    // Without this, a file whose root is a window type would stay a separate window. Changing the
    // flags also hides the widget; stacked and tab widgets show their pages themselves, so only
    // the layout branch calls show().
    piece->setWindowFlags(Qt::Widget);
    // An index of -1 appends in all three kinds of container.
    if (auto* stack = qobject_cast<QStackedWidget*>(container)) {
        stack->insertWidget(index, piece);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        tabs->insertTab(index, piece, piece->windowTitle());
    } else {
        QLayout* layout = container->layout();
        if (layout == nullptr) {
            auto* box = new QVBoxLayout(container);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            layout = box;
        }
        if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            box->insertWidget(index, piece);
        } else {
            layout->addWidget(piece);
        }
        piece->show();  // hidden until shown, as every widget added to a shown parent
    }
    return piece;
}

void applyLanguageKeys(QWidget* root, const ui::Language& language) {
    if (root == nullptr) {
        return;
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QVariant textKey = w->property("textkey");
        if (textKey.isValid()) {
            // A widget without the property keeps the text the file gave it, so calling this again
            // after a language change rewrites only keyed texts.
            QtControl::of(w)->setText(language.text(toStdString(textKey.toString())));
        }
        const QVariant tipKey = w->property("tooltipkey");
        if (tipKey.isValid()) {
            w->setToolTip(toQString(language.text(toStdString(tipKey.toString()))));
        }
        const QVariant placeholderKey = w->property("placeholderkey");
        // Placeholder keys take effect only on QLineEdit widgets.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && placeholderKey.isValid()) {
            edit->setPlaceholderText(toQString(language.text(toStdString(placeholderKey.toString()))));
        }
    }
}

}  // namespace korvane::qt
