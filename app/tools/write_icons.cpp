// Writes the product mark as PNG files in the icon theme's folder layout, for the installed
// desktop entry: <folder>/hicolor/<n>x<n>/apps/<name>.png.
#include "ui/theme/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <array>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta_icons <folder> <icon name>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    constexpr std::array<int, 7> SIZES { 16, 24, 32, 48, 64, 128, 256 };
    for (int size : SIZES) {
        const QString dir = QDir(folder).filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        // Drawn at twice the size for sharpness, then written at the size the theme folder names.
        QPixmap mark = orvanta::theme::logo_pixmap(size);
        mark.setDevicePixelRatio(1);
        const QImage image
            = mark.toImage().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(dir) || !image.save(QDir(dir).filePath(name + QStringLiteral(".png")))) {
            std::fprintf(stderr, "cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}
