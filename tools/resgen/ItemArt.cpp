/*
 * Draws flat item icons with QPainter for the resource generator. paintItemIcon maps the caller's
 * box onto a 100 x 100 design space and picks a drawing helper by category and kind. The helpers
 * draw only in design coordinates and leave the pen and brush changed; paintItemIcon undoes this
 * through save and restore. A category and kind it does not recognise gets a large question mark,
 * drawn over whatever the helper produced.
 */
#include "ItemArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace corvanth::resgen {

namespace {

// All shapes are drawn in a 100 x 100 design box mapped onto the target box.
void apple(QPainter &p)
{
    // The gradient centre sits up and to the left of the fruit's centre (50, 59), so the apple
    // looks lit from the upper left.
    QRadialGradient g(QPointF(40, 45), 45);
    g.setColorAt(0, QColor(255, 110, 90));
    g.setColorAt(1, QColor(150, 10, 10));
    p.setBrush(g);
    p.setPen(QPen(QColor(70, 0, 0), 3));
    p.drawEllipse(QRectF(18, 28, 64, 62));
    p.setPen(QPen(QColor(90, 60, 20), 6));
    p.drawLine(QPointF(50, 30), QPointF(54, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 170, 60));
    p.drawEllipse(QRectF(55, 10, 24, 12));
}

void bottle(QPainter &p, const QColor &liquid)
{
    p.setPen(QPen(QColor(20, 20, 40), 3));
    p.setBrush(QColor(200, 220, 240, 160));
    QPainterPath path;
    path.addRoundedRect(QRectF(42, 8, 16, 22), 3, 3);
    path.addEllipse(QRectF(22, 28, 56, 62));
    // simplified() merges the neck and the body into one outline, so no line is stroked where the
    // neck overlaps the body.
    p.drawPath(path.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(liquid);
    // Qt angles are in sixteenths of a degree. The chord starts 20 degrees below the right-hand
    // horizontal and runs 140 degrees clockwise, so the liquid fills only the lower part of the
    // body.
    p.drawChord(QRectF(26, 32, 48, 54), -20 * 16, -140 * 16);
}

void meat(QPainter &p)
{
    p.setPen(QPen(QColor(60, 20, 10), 3));
    p.setBrush(QColor(180, 70, 50));
    p.drawEllipse(QRectF(14, 20, 58, 50));
    // The bone is a rounded shaft with two knuckle circles at x 82..94. It is drawn after the
    // meat, so it sits on top.
    p.setBrush(QColor(240, 230, 210));
    p.drawRoundedRect(QRectF(60, 55, 30, 12), 6, 6);
    p.drawEllipse(QRectF(82, 50, 12, 12));
    p.drawEllipse(QRectF(82, 60, 12, 12));
}

void sack(QPainter &p)
{
    p.setPen(QPen(QColor(60, 40, 10), 3));
    p.setBrush(QColor(200, 160, 90));
    p.drawRoundedRect(QRectF(22, 24, 56, 66), 12, 12);
    p.setBrush(QColor(120, 70, 30));
    p.drawEllipse(QRectF(40, 46, 20, 16));
}

void shirt(QPainter &p, const QColor &cloth)
{
    QPolygonF s;
    // Ten points trace the outline: along the collar, out the right sleeve, down the body and back
    // up the left sleeve.
    s << QPointF(35, 12) << QPointF(65, 12) << QPointF(92, 30) << QPointF(80, 48)
      << QPointF(70, 42) << QPointF(70, 90) << QPointF(30, 90) << QPointF(30, 42)
      << QPointF(20, 48) << QPointF(8, 30);
    // darker(250) divides the cloth's brightness by 2.5, so the outline always follows the cloth
    // colour.
    p.setPen(QPen(cloth.darker(250), 3));
    p.setBrush(cloth);
    p.drawPolygon(s);
}

void blade(QPainter &p, const QColor &metal, bool axe)
{
    p.setPen(QPen(QColor(90, 60, 30), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 88), QPointF(62, 30));
    p.setPen(QPen(metal.darker(200), 3));
    p.setBrush(metal);
    // The axe gets a four-point head across the top of the handle; the other blade is a thin
    // three-point spike that continues the handle's line.
    if (axe) {
        QPolygonF head;
        head << QPointF(50, 20) << QPointF(80, 6) << QPointF(94, 40) << QPointF(66, 42);
        p.drawPolygon(head);
    } else {
        QPolygonF b;
        b << QPointF(56, 36) << QPointF(90, 6) << QPointF(66, 46);
        p.drawPolygon(b);
    }
}

void drawWeapon(QPainter &p, int kind)
{
    // Kinds outside 1..9 fall to default and draw nothing. paintItemIcon decides on its own
    // whether to add the question mark.
    switch (kind) {
    case 1:  // stick
        p.setPen(QPen(QColor(130, 85, 40), 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 86), QPointF(84, 14));
        break;
    case 2:
        blade(p, QColor(170, 170, 180), false);
        break;
    case 3:
        blade(p, QColor(210, 215, 230), true);
        break;
    case 4:  // throwing stones
        p.setPen(QPen(QColor(50, 50, 50), 3));
        p.setBrush(QColor(130, 130, 125));
        p.drawEllipse(QRectF(14, 40, 40, 34));
        p.drawEllipse(QRectF(48, 26, 38, 30));
        p.drawEllipse(QRectF(44, 58, 30, 26));
        break;
    case 5: {  // bow
        p.setPen(QPen(QColor(140, 90, 40), 7));
        p.setBrush(Qt::NoBrush);
        // The arc spans -80 to +80 degrees about the centre (40, 50), which is the right half of a
        // 60 x 84 ellipse. Its ends land near (45, 9) and (45, 91), where the string at x = 45
        // meets them.
        p.drawArc(QRectF(10, 8, 60, 84), -80 * 16, 160 * 16);
        p.setPen(QPen(QColor(230, 230, 230), 2));
        p.drawLine(QPointF(45, 10), QPointF(45, 90));
        p.setPen(QPen(QColor(90, 60, 30), 3));
        p.drawLine(QPointF(30, 50), QPointF(92, 50));
        break;
    }
    case 6:  // rifle
        p.setPen(QPen(QColor(40, 40, 45), 8));
        p.drawLine(QPointF(10, 40), QPointF(92, 40));
        p.setPen(QPen(QColor(120, 70, 30), 12));
        p.drawLine(QPointF(12, 48), QPointF(44, 52));
        p.drawLine(QPointF(18, 52), QPointF(10, 72));
        break;
    case 7:  // fire bottle
        // Reuses the bottle with an orange liquid, then adds a yellow flame over the neck at y
        // 0..14.
        bottle(p, QColor(220, 120, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 40));
        p.drawEllipse(QRectF(42, 0, 16, 14));
        break;
    case 8:  // explosive pack
        p.setPen(QPen(QColor(60, 10, 10), 3));
        p.setBrush(QColor(190, 40, 30));
        // Three sticks sit at x = 20, 40 and 60, each 18 wide, which leaves 2-unit gaps. The fuse
        // rises from the middle stick.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(20 + i * 20, 30, 18, 60), 6, 6);
        p.setPen(QPen(QColor(240, 220, 120), 3));
        p.drawLine(QPointF(50, 30), QPointF(62, 8));
        break;
    case 9: {  // bomber
        p.setPen(QPen(QColor(30, 40, 30), 3));
        p.setBrush(QColor(90, 110, 80));
        p.drawRoundedRect(QRectF(44, 8, 12, 84), 6, 6);
        QPolygonF wing;
        wing << QPointF(8, 52) << QPointF(92, 52) << QPointF(56, 36) << QPointF(44, 36);
        p.drawPolygon(wing);
        p.drawRect(QRectF(34, 82, 32, 8));
        break;
    }
    default:
        break;
    }
}

void drawRepair(QPainter &p, int kind)
{
    // Any kind up to 3, including zero and negative values, takes the cloth branch. Kind 1 gets
    // the light cloth, kind 2 the brown one and every other kind the green one.
    if (kind <= 3) {
        const QColor cloth = kind == 1 ? QColor(200, 200, 190) : kind == 2 ? QColor(120, 90, 60)
                                                                           : QColor(80, 110, 60);
        p.setPen(QPen(cloth.darker(200), 3));
        p.setBrush(cloth);
        p.drawRect(QRectF(14, 30, 72, 50));
        // darker(150) is lighter than the outline's darker(200), so the dashed seam stands out
        // from the edge.
        p.setPen(QPen(cloth.darker(150), 2, Qt::DashLine));
        p.drawLine(QPointF(14, 55), QPointF(86, 55));
        return;
    }
    switch (kind) {
    case 4:  // planks
        p.setPen(QPen(QColor(80, 50, 20), 3));
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(QRectF(10, 28, 80, 18));
        p.drawRect(QRectF(10, 54, 80, 18));
        break;
    case 5:
    case 6: {  // iron and steel bars
        // Kinds 5 and 6 share one trapezoid outline and differ only in the metal colour.
        const QColor metal = kind == 5 ? QColor(120, 120, 130) : QColor(200, 205, 220);
        p.setPen(QPen(metal.darker(200), 3));
        p.setBrush(metal);
        QPolygonF bar;
        bar << QPointF(10, 70) << QPointF(26, 40) << QPointF(90, 40) << QPointF(76, 70);
        p.drawPolygon(bar);
        break;
    }
    case 7:
        // Kind 7 reuses the throwing-stones picture from the weapon category.
        drawWeapon(p, 4);
        break;
    case 8:  // arrows
        p.setPen(QPen(QColor(90, 60, 30), 4));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(20 + i * 14, 90), QPointF(40 + i * 14, 12));
        break;
    case 9:  // bullets
        p.setPen(QPen(QColor(90, 60, 10), 2));
        p.setBrush(QColor(210, 170, 60));
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(18 + i * 24, 24, 16, 60), 8, 8);
        break;
    default:
        break;
    }
}

}  // namespace

void paintItemIcon(QPainter &p, const QRectF &box, int category, int kind)
{
    // save and restore bracket every change made here and in the helpers: transform, pen, brush,
    // font and render hint. The caller's painter comes back as it went in.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // For an 18 x 18 box the factor is 0.18, so the design point (50, 50) lands 9 pixels in from
    // the box's corner. A box that is not square stretches the picture.
    p.scale(box.width() / 100.0, box.height() / 100.0);
    bool known = true;
    switch (category) {
    case 1:
        if (kind >= 1 && kind <= 4) {
            // The colours are indexed by kind - 1, and the range check above keeps the lookup
            // inside the four entries.
            const QColor cloth[] = {QColor(220, 90, 150), QColor(70, 110, 200),
                                    QColor(150, 150, 150), QColor(80, 110, 60)};
            shirt(p, cloth[kind - 1]);
        } else {
            known = false;
        }
        break;
    case 2:
        // Weapons and repair goods count as known only for kinds 1 to 9, but their helpers are
        // called for any kind.
        known = kind >= 1 && kind <= 9;
        drawWeapon(p, kind);
        break;
    case 3:
        known = kind >= 1 && kind <= 9;
        drawRepair(p, kind);
        break;
    case 4:
        if (kind == 1)
            apple(p);
        else if (kind == 2)
            bottle(p, QColor(40, 90, 230));
        else if (kind == 3)
            meat(p);
        else if (kind == 4)
            sack(p);
        else
            known = false;
        break;
    case 5:
        if (kind == 1) {  // return ticket
            p.setPen(QPen(QColor(80, 60, 10), 3));
            p.setBrush(QColor(240, 210, 120));
            p.drawRoundedRect(QRectF(10, 26, 80, 48), 6, 6);
            p.setPen(QPen(QColor(160, 30, 30), 6));
            p.drawLine(QPointF(30, 50), QPointF(70, 50));
            p.drawLine(QPointF(56, 38), QPointF(70, 50));
            p.drawLine(QPointF(56, 62), QPointF(70, 50));
        } else {
            known = false;
        }
        break;
    default:
        known = false;
    }
    // The mark is drawn in design units too, so its 80-unit font scales with the box.
    if (!known) {
        QFont f;
        f.setPixelSize(80);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(230, 230, 230));
        p.drawText(QRectF(0, 0, 100, 100), Qt::AlignCenter, QStringLiteral("?"));
    }
    p.restore();
}

}  // namespace corvanth::resgen
