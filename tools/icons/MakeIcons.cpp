// Writes Ostrel's application icon for installation: the scalable SVG and a PNG for each
// of the usual hicolor sizes, all drawn from the emblem the windows show.
//
//   ostrel_icons <output folder>
//
// gives <output folder>/scalable/apps/<name>.svg and <output folder>/<n>x<n>/apps/<name>.png.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "gui/dialogs/OstrelArt.h"

namespace {

constexpr int kPngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrel_icons <output folder> <icon name>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);

    if (!WriteFile(out + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"),
                   OstrelArt::EmblemSvg(256))) {
        std::fprintf(stderr, "ostrel_icons: cannot write the SVG icon\n");
        return 1;
    }
    for (const int size : kPngSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            OstrelArt::PaintEmblem(painter, QRectF(0, 0, size, size));
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        QDir().mkpath(dir);
        if (!image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "ostrel_icons: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
