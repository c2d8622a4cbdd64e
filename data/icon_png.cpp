// Writes the program's icon as PNG files for the desktop's icon theme,
// from the same XPM images that the About box shows: vorlix-32.png, and
// vorlix-48.png with the 40 x 40 image in the middle of a 48 x 48 one
// (48 is a size of the theme, 40 is not).
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>

namespace {
#include "resources/key32.xpm"
#include "resources/key40.xpm"
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: vorlix_icon_png <folder>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QImage small(key32_xpm);
    const QImage large(key40_xpm);
    QImage padded(48, 48, QImage::Format_ARGB32);
    padded.fill(Qt::transparent);
    QPainter(&padded).drawImage(4, 4, large);
    if (small.isNull() || large.isNull() || !small.save(folder + "/vorlix-32.png") ||
        !padded.save(folder + "/vorlix-48.png")) {
        std::fputs("vorlix_icon_png: cannot write the icons\n", stderr);
        return 1;
    }
    return 0;
}
