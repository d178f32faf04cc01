/*
 * Renders every picture of the game's resource folder in code and writes it under a given root.
 * Each picture function paints a fresh QImage in memory. writeResourcePack hands these images to a
 * Writer, which picks the file format from the name and creates missing folders. The Writer
 * collects the relative names it failed to save rather than stopping. The item cell pictures reuse
 * paintItemIcon.
 */
#include "ResourcePack.h"

#include "ItemArt.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace corvanth::resgen {

namespace {

class Writer {
public:
    explicit Writer(QString root) : m_root(std::move(root)) {}

    // The format comes from the name alone. Names ending in .jpg are saved as JPEG at quality 92.
    // Any other name becomes a BMP, converted first to 24-bit RGB, and -1 leaves the BMP quality
    // at the writer's default.
    void save(const QImage &image, const QString &relative)
    {
        const QString path = m_root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray format = relative.endsWith(QLatin1String(".jpg")) ? "JPG" : "BMP";
        const QImage out = format == "BMP" ? image.convertToFormat(QImage::Format_RGB888) : image;
        // A failed save is recorded and the caller carries on, so one bad file does not stop the
        // rest.
        if (!out.save(path, format.constData(), format == "JPG" ? 92 : -1))
            m_failed << relative;
    }

    QStringList failed() const { return m_failed; }

private:
    QString m_root;
    QStringList m_failed;
};

// Requests the named family at an exact pixel size. Qt's font matching substitutes another font
// where that family is not installed.
QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The loading backdrop: a ruined skyline under a night sky with the title.
QImage loadingPicture()
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(8, 10, 24));
    sky.setColorAt(0.6, QColor(40, 22, 30));
    sky.setColorAt(1, QColor(70, 30, 20));
    p.fillRect(img.rect(), sky);

    // A fixed seed makes the stars, skyline and lit windows identical on every run.
    QRandomGenerator rng(1113);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        // Alpha 60..219 varies the stars' brightness. They stay in the top 320 rows, above the
        // skyline.
        p.setBrush(QColor(255, 255, 255, 60 + rng.bounded(160)));
        p.drawEllipse(QPointF(rng.bounded(800), rng.bounded(320)), 1.0, 1.0);
    }
    QRadialGradient moon(QPointF(640, 110), 60);
    moon.setColorAt(0, QColor(250, 230, 200));
    moon.setColorAt(0.7, QColor(220, 160, 120));
    moon.setColorAt(1, QColor(220, 160, 120, 0));
    p.setBrush(moon);
    p.drawEllipse(QPointF(640, 110), 60, 60);

    // Two rows of broken buildings.
    for (int row = 0; row < 2; ++row) {
        // Row 0 is the far row, drawn first and in a lighter colour, so the darker near row covers
        // its lower part.
        const QColor c = row == 0 ? QColor(30, 20, 28) : QColor(12, 8, 10);
        // Starting at -20 and running until x passes 820 lets buildings overhang both edges, so no
        // gap shows at the sides.
        int x = -20;
        while (x < 820) {
            const int w = 40 + rng.bounded(70);
            // Far buildings are 140..299 tall on a base at y 470; near ones are 90..209 tall on
            // the image's bottom edge at 600.
            const int h = (row == 0 ? 140 : 90) + rng.bounded(row == 0 ? 160 : 120);
            const int base = row == 0 ? 470 : 600;
            QPolygonF b;
            // The roof runs flat for 40% of the width, dips to a broken notch at 55% and ends
            // slightly lower at the right edge.
            b << QPointF(x, base) << QPointF(x, base - h) << QPointF(x + w * 0.4, base - h)
              << QPointF(x + w * 0.55, base - h + 18 + rng.bounded(20)) << QPointF(x + w, base - h + 6)
              << QPointF(x + w, base);
            p.setBrush(c);
            p.drawPolygon(b);
            if (row == 0) {
                p.setBrush(QColor(200, 140, 60, 110));
                // Windows sit on a 16 x 22 grid inside each far building, and each has a
                // one-in-five chance of being lit.
                for (int wy = base - h + 30; wy < base - 20; wy += 22)
                    for (int wx = x + 8; wx < x + w - 10; wx += 16)
                        if (rng.bounded(5) == 0)
                            p.drawRect(wx, wy, 6, 9);
            }
            // Adds a random 0..9 gap before the next building.
            x += w + rng.bounded(10);
        }
    }

    p.setFont(font(72, true));
    // The title is drawn twice, first in translucent black 4 pixels down and to the right, which
    // gives it a drop shadow.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(QRect(4, 104, 800, 100), Qt::AlignCenter, QStringLiteral("CORVANTH"));
    p.setPen(QColor(210, 60, 40));
    p.drawText(QRect(0, 100, 800, 100), Qt::AlignCenter, QStringLiteral("CORVANTH"));
    p.setFont(font(30));
    p.setPen(QColor(230, 220, 200));
    p.drawText(QRect(0, 190, 800, 50), Qt::AlignCenter, QStringLiteral("幸 存 者"));
    return img;
}

// The top status bar's background, 809 x 44.
QImage topBarPicture()
{
    QImage img(809, 44, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 44);
    g.setColorAt(0, QColor(70, 66, 60));
    g.setColorAt(0.5, QColor(38, 36, 34));
    g.setColorAt(1, QColor(20, 19, 18));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(110, 100, 80));
    p.drawLine(0, 0, 808, 0);
    p.setPen(QColor(10, 10, 10));
    p.drawLine(0, 43, 808, 43);
    // Rivets every 100 pixels.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Rivets sit at x = 50, 150, ..., 750: eight pairs, one near the top edge and one near the
    // bottom.
    for (int x = 50; x < 809; x += 100) {
        p.setBrush(QColor(120, 110, 90));
        p.drawEllipse(QPointF(x, 6), 2, 2);
        p.drawEllipse(QPointF(x, 38), 2, 2);
    }
    return img;
}

// A bag or shop cell picture: 85 x 18 with the 18 x 18 icon in its centre,
// so the 18-pixel bag cell (picture centred) shows just the icon.
QImage cellPicture(int category, int kind)
{
    QImage img(85, 18, QImage::Format_RGB32);
    img.fill(QColor(24, 22, 20));
    QPainter p(&img);
    // x = 33.5 centres the 18-wide icon in the 85-wide picture: (85 - 18) / 2.
    const QRectF icon(33.5, 0, 18, 18);
    p.setPen(QColor(70, 64, 56));
    // Shrinking by one pixel keeps the 1-pixel frame inside the 18 x 18 square; the icon then gets
    // the 16 x 16 area inside it.
    p.drawRect(icon.adjusted(0, 0, -1, -1));
    // Category 0 leaves just the empty frame, which is the picture written as the blank bag cell.
    if (category > 0)
        paintItemIcon(p, icon.adjusted(1, 1, -1, -1), category, kind);
    return img;
}

// The empty trader cell, 25 x 34.
QImage emptyTraderCell()
{
    QImage img(25, 34, QImage::Format_RGB32);
    img.fill(QColor(24, 22, 20));
    QPainter p(&img);
    p.setPen(QColor(70, 64, 56));
    // Drawing a 24 x 33 rectangle on a 25 x 34 image puts the frame on the outermost pixels.
    p.drawRect(0, 0, 24, 33);
    return img;
}

}  // namespace

QStringList writeResourcePack(const QString &rootFolder)
{
    Writer w(rootFolder);
    w.save(loadingPicture(), QStringLiteral("map/logo1.jpg"));
    w.save(topBarPicture(), QStringLiteral("map/xxx.bmp"));
    // Next come 45 cell pictures, one per category 1..5 and kind 1..9, named from category * 100 +
    // kind * 10 + 1. For example, category 2 and kind 3 give 231, so the file is
    // map/bb/-21231.bmp.
    w.save(cellPicture(0, 0), QStringLiteral("map/bb/0.bmp"));
    // Every item kind the bag can show, not only those the shop sells.
    for (int category = 1; category <= 5; ++category)
        for (int kind = 1; kind <= 9; ++kind)
            w.save(cellPicture(category, kind),
                   QStringLiteral("map/bb/-21%1.bmp").arg(category * 100 + kind * 10 + 1));
    w.save(emptyTraderCell(), QStringLiteral("map/00000.bmp"));
    // The exe and wav folders are created empty, and their results are not added to the failure
    // list.
    QDir().mkpath(rootFolder + QStringLiteral("/exe"));
    QDir().mkpath(rootFolder + QStringLiteral("/wav"));
    return w.failed();
}

}  // namespace corvanth::resgen
