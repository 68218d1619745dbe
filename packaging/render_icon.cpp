// Renders the program's SVG icon to the PNG sizes desktops look for:
//   korvane_render_icon ICON.svg OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/<size>x<size>/apps/<icon name>.png for each size.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Renders the SVG named by the first argument into one square PNG per size argument, from the
// third argument on, at OUTPUT_FOLDER/<size>x<size>/apps/<name>.png, where name is the SVG's
// complete base name ("app.icon.svg" gives "app.icon"). Each image starts transparent, and the
// whole drawing is rendered antialiased into the full square. Exit code 2 means too few arguments
// or a size that is not a positive integer, and 1 means an unreadable SVG or a failed write.
// Processing stops at the first bad size, so the sizes before it stay written.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: korvane_render_icon ICON.svg OUTPUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString svgFile = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer svg(svgFile);
    if (!svg.isValid()) {
        std::fprintf(stderr, "korvane_render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QFileInfo(svgFile).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "korvane_render_icon: %s is not a size\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "korvane_render_icon: cannot write into %s\n", folder.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
