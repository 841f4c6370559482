/*
 * Turns one entry of the picture tables into an image of the entry's size. DrawPicture starts from
 * a transparent image and chooses by glyph: signs, arrows, flags and the program icon are drawn
 * straight onto it, while the other glyphs first get a tile in the family colour and then a shape
 * or label. The helpers share one painter and leave their pen, brush and font set, so each helper
 * sets what it needs before it draws. The button shapes use fixed coordinates for a 26 x 25 tile;
 * the shapes that take an area are placed mostly from its edges or centre.
 */
#include "workstation/pictures/tools/picture_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace pictures {
namespace {

// The switch has no default case, so a compiler that checks enum switches can point out a family
// added without a colour. The grey at the end serves values outside the enumerators.
QColor FamilyColour(Family family) {
  switch (family) {
    case Family::kSession: return QColor(0x2f, 0x6d, 0xb5);
    case Family::kMarket: return QColor(0x16, 0x88, 0x88);
    case Family::kOrders: return QColor(0x2e, 0x8b, 0x3e);
    case Family::kStopLoss: return QColor(0xcf, 0x6e, 0x1a);
    case Family::kTrades: return QColor(0x5a, 0x4f, 0xb0);
    case Family::kPositions: return QColor(0x8a, 0x3f, 0x9a);
    case Family::kAuction: return QColor(0xa5, 0x80, 0x1e);
    case Family::kAdmin: return QColor(0x55, 0x62, 0x6e);
    case Family::kTools: return QColor(0xa3, 0x3a, 0x3a);
  }
  return Qt::gray;
}

// A rounded tile lit from above: the look of every toolbar picture.
void DrawTile(QPainter& p, const QRectF& area, QColor base) {
  QLinearGradient fill(area.topLeft(), area.bottomLeft());
  // Qt's factors are percentages: lighter(150) makes the colour 1.5 times as bright, darker(135)
  // divides its brightness by 1.35.
  fill.setColorAt(0.0, base.lighter(150));
  fill.setColorAt(0.55, base);
  fill.setColorAt(1.0, base.darker(135));
  p.setPen(QPen(base.darker(190), 1.0));
  p.setBrush(fill);
  // The half-pixel inset puts the one-pixel border on pixel centres: an edge at 0 moves to 0.5,
  // and the stroke then covers exactly 0 to 1. Without it the border would blur over two pixels
  // and lose its outer half.
  p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
  // A thin highlight along the top edge.
  p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
  // Starts and ends 3.5 in, where the rounded corners stop, and lies in the second pixel row, just
  // below the border.
  p.drawLine(QPointF(area.left() + 3.5, area.top() + 1.5), QPointF(area.right() - 3.5, area.top() + 1.5));
}

// Chooses a starting size by the number of letters; DrawLabel may shrink it further. Pixel sizes
// are whole numbers, so the scaled size is rounded: two letters at scale 0.85 give 11.5 * 0.85 =
// 9.775, hence 10.
QFont LabelFont(qsizetype letters, double scale) {
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  const double size = letters <= 1 ? 15.0 : letters == 2 ? 11.5 : 8.5;
  font.setPixelSize(static_cast<int>(std::lround(size * scale)));
  if (letters >= 3) font.setStretch(QFont::SemiCondensed);
  return font;
}

// White letters with a dark shadow, centred in `box` and shrunk until they fit.
void DrawLabel(QPainter& p, const QRectF& box, const QString& text, QColor shadow, double scale = 1.0) {
  QFont font = LabelFont(text.size(), scale);
  // Leaves one pixel free on each side, so a 26-wide box holds 24 pixels of text. Only the width
  // is measured, and shrinking stops at 6 pixels, where a label that is still too wide is drawn as
  // it is.
  while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > box.width() - 2)
    font.setPixelSize(font.pixelSize() - 1);
  p.setFont(font);
  // The shadow goes first, shifted right and down by 0.8, so that the white letters cover all but
  // its edge.
  p.setPen(shadow);
  p.drawText(box.translated(0.8, 0.8), Qt::AlignCenter, text);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, text);
}

// Round caps extend a line by half the pen width past both ends, which the shapes below have to
// leave room for. They also turn a single point into a round dot, as DrawWarn uses.
QPen Stroke(QColor colour, double width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void DrawKey(QPainter& p, QColor dark) {
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(QColor(0xff, 0xd8, 0x4a));
  QPainterPath key;
  key.addEllipse(QPointF(8, 12.5), 5, 5);
  key.addRect(QRectF(12, 11, 10, 3));
  key.addRect(QRectF(17, 14, 2, 3));
  key.addRect(QRectF(20, 14, 2, 4));
  // Merges the ring, shaft and bits into one outline; otherwise the pen would also draw the edges
  // where the parts overlap or meet.
  key = key.simplified();
  p.drawPath(key);
  p.setBrush(dark);
  p.drawEllipse(QPointF(7, 12.5), 1.6, 1.6);
}

void DrawPrinter(QPainter& p, QColor dark) {
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8.5, 3.5, 9, 6));
  p.setBrush(QColor(0xdc, 0xdc, 0xdc));
  // The body is painted over the lower edge of the sheet behind it, and the printed sheet is
  // painted over the body, so the paper seems to pass through. The order of the three gives this
  // effect.
  p.drawRoundedRect(QRectF(4.5, 8.5, 17, 8), 1.5, 1.5);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8.5, 14.5, 9, 7));
  p.setPen(Stroke(QColor(0x80, 0x80, 0x80), 1.0));
  p.drawLine(QPointF(10, 17), QPointF(16, 17));
  p.drawLine(QPointF(10, 19.5), QPointF(15, 19.5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x3c, 0xc0, 0x3c));
  p.drawEllipse(QPointF(19, 11), 1.1, 1.1);
}

void DrawClock(QPainter& p, QColor dark) {
  const QPointF c(13, 12.5);
  p.setPen(Stroke(dark, 1.2));
  p.setBrush(Qt::white);
  p.drawEllipse(c, 9, 9);
  for (int i = 0; i < 12; ++i) {
    // Angles run clockwise from twelve o'clock, with sine for x and minus cosine for y because y
    // grows downwards. For i = 3 the angle is a quarter turn, which points right, to three
    // o'clock. Every third mark starts further in and is thicker.
    const double a = i * std::numbers::pi / 6;
    const double r1 = i % 3 == 0 ? 6.2 : 7.2;
    p.setPen(Stroke(dark, i % 3 == 0 ? 1.2 : 0.7));
    p.drawLine(c + QPointF(r1 * std::sin(a), -r1 * std::cos(a)), c + QPointF(8 * std::sin(a), -8 * std::cos(a)));
  }
  p.setPen(Stroke(dark, 1.6));
  p.drawLine(c, c + QPointF(0, -6));
  p.drawLine(c, c + QPointF(4, 1.5));
  p.setPen(Stroke(QColor(0xd0, 0x20, 0x20), 0.8));
  p.drawLine(c, c + QPointF(-3.5, 5));
}

void DrawDisk(QPainter& p, QColor dark) {
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(QColor(0x30, 0x30, 0x48));
  QPainterPath body;
  body.moveTo(4.5, 3.5);
  body.lineTo(19.5, 3.5);
  body.lineTo(21.5, 5.5);
  body.lineTo(21.5, 21.5);
  body.lineTo(4.5, 21.5);
  body.closeSubpath();
  p.drawPath(body);
  // The metal shutter, its slot and the paper label are painted over the body in this order. The
  // label ends at 12.5 + 9 = 21.5, on the body's bottom edge.
  p.setBrush(QColor(0xc8, 0xc8, 0xd0));
  p.drawRect(QRectF(8.5, 3.5, 9, 6));
  p.setBrush(QColor(0x30, 0x30, 0x48));
  p.drawRect(QRectF(14, 4.5, 2, 4));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7.5, 12.5, 11, 9));
  p.setPen(Stroke(QColor(0x90, 0x90, 0xa0), 0.8));
  p.drawLine(QPointF(9.5, 15.5), QPointF(16.5, 15.5));
  p.drawLine(QPointF(9.5, 18.5), QPointF(16.5, 18.5));
}

void DrawCalculator(QPainter& p, QColor dark) {
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(QColor(0xe8, 0xe8, 0xe8));
  p.drawRoundedRect(QRectF(6.5, 2.5, 13, 20), 1.5, 1.5);
  p.setBrush(QColor(0x9c, 0xc8, 0x9c));
  p.drawRect(QRectF(8.5, 4.5, 9, 4));
  p.setPen(Qt::NoPen);
  // Keys are 2.3 wide at steps of 3.2, so the last column ends at 8.5 + 6.4 + 2.3 = 17.2, inside
  // the display's right edge at 17.5. The bottom right key alone is orange.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      p.setBrush(row == 3 && col == 2 ? QColor(0xe0, 0x60, 0x20) : QColor(0x50, 0x50, 0x58));
      p.drawRect(QRectF(8.5 + col * 3.2, 10.5 + row * 2.9, 2.3, 2.0));
    }
}

void DrawGlobe(QPainter& p, QColor dark) {
  const QPointF c(13, 12.5);
  // The gradient's centre lies up and to the left of the globe's, which makes the light seem to
  // come from there.
  QRadialGradient sea(c - QPointF(3, 3), 12);
  sea.setColorAt(0, QColor(0x9c, 0xd8, 0xff));
  sea.setColorAt(1, QColor(0x2a, 0x7c, 0xd0));
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(sea);
  p.drawEllipse(c, 9, 9);
  p.setBrush(Qt::NoBrush);
  p.setPen(Stroke(Qt::white, 0.9));
  p.drawEllipse(c, 4, 9);
  p.drawLine(c + QPointF(0, -9), c + QPointF(0, 9));
  p.drawLine(c + QPointF(-9, 0), c + QPointF(9, 0));
  // At 4.5 above or below the centre a circle of radius 9 is about 7.8 wide to each side, so lines
  // reaching 7.5 end at the rim.
  p.drawLine(c + QPointF(-7.5, -4.5), c + QPointF(7.5, -4.5));
  p.drawLine(c + QPointF(-7.5, 4.5), c + QPointF(7.5, 4.5));
}

void DrawLineChart(QPainter& p, QColor dark) {
  p.setPen(Stroke(Qt::white, 1.3));
  p.drawLine(QPointF(4.5, 3.5), QPointF(4.5, 20.5));
  p.drawLine(QPointF(4.5, 20.5), QPointF(22.5, 20.5));
  const QPolygonF line({QPointF(6, 17), QPointF(10, 12), QPointF(13, 14.5), QPointF(17, 8), QPointF(20, 10),
                        QPointF(22.5, 5)});
  // The same line is drawn twice; the wider dark stroke leaves an edge of 0.6 on both sides of the
  // yellow one and sets it off from the tile.
  p.setPen(Stroke(dark, 3.0));
  p.drawPolyline(line);
  p.setPen(Stroke(QColor(0xff, 0xe0, 0x40), 1.8));
  p.drawPolyline(line);
}

// Keeps to the left half of the tile, up to x = 12.5, so that DrawPicture can put a label in the
// box that starts at x = 12.
void DrawDownArrow(QPainter& p, QColor dark) {
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(QColor(0xff, 0xe0, 0x40));
  p.drawPolygon(QPolygonF({QPointF(2.5, 10.5), QPointF(5.5, 10.5), QPointF(5.5, 3.5), QPointF(9.5, 3.5),
                           QPointF(9.5, 10.5), QPointF(12.5, 10.5), QPointF(7.5, 17.5)}));
  p.setPen(Stroke(Qt::white, 1.5));
  p.drawLine(QPointF(2.5, 20.5), QPointF(12.5, 20.5));
}

void DrawPerson(QPainter& p, QColor dark) {
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(QColor(0xf6, 0xd0, 0xa8));
  p.drawEllipse(QPointF(11, 8), 4, 4.2);
  p.setBrush(Qt::white);
  QPainterPath shoulders;
  shoulders.moveTo(3.5, 22.5);
  shoulders.cubicTo(3.5, 14, 18.5, 14, 18.5, 22.5);
  shoulders.closeSubpath();
  p.drawPath(shoulders);
  // "add": a green plus at the top right.
  p.setPen(Stroke(dark, 4.2));
  // Both dark strokes come before the green ones. Finishing one arm of the plus before the other
  // would leave a dark band across its middle.
  p.drawLine(QPointF(20.5, 4.5), QPointF(20.5, 10.5));
  p.drawLine(QPointF(17.5, 7.5), QPointF(23.5, 7.5));
  p.setPen(Stroke(QColor(0x50, 0xe0, 0x50), 2.2));
  p.drawLine(QPointF(20.5, 4.5), QPointF(20.5, 10.5));
  p.drawLine(QPointF(17.5, 7.5), QPointF(23.5, 7.5));
}

void DrawGauge(QPainter& p, QColor dark) {
  const QRectF dial(3.5, 5.5, 19, 19);
  const QColor bands[] = {QColor(0x40, 0xd0, 0x40), QColor(0xff, 0xd0, 0x30), QColor(0xf0, 0x40, 0x30)};
  for (int i = 0; i < 3; ++i) {
    p.setPen(Stroke(bands[i], 3.2));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so the
    // negative span runs clockwise. The bands start at 180, 120 and 60 degrees and cover the upper
    // half from left to right in green, yellow and red.
    p.drawArc(dial, (180 - i * 60) * 16, -60 * 16);
  }
  const QPointF c = dial.center();
  p.setPen(Stroke(dark, 2.6));
  // Equal steps right and up put the needle at 45 degrees, inside the red band, which runs from 60
  // to 0.
  p.drawLine(c, c + QPointF(5.5, -5.5));
  p.setPen(Stroke(Qt::white, 1.4));
  p.drawLine(c, c + QPointF(5.5, -5.5));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(c, 2, 2);
}

// The program's icon: a rising green half for the bull, a falling red half
// for the bear.
void DrawBullBear(QPainter& p, const QRectF& area) {
  QPainterPath tile;
  tile.addRoundedRect(area.adjusted(1, 1, -1, -1), 5, 5);
  // The clip gives the two square-cornered halves the tile's rounded corners. It is switched off
  // before the outline is drawn, or the outer half of that stroke would be cut away.
  p.setClipPath(tile);
  p.fillRect(QRectF(area.left(), area.top(), area.width() / 2, area.height()), QColor(0x1f, 0x9a, 0x3a));
  p.fillRect(QRectF(area.center().x(), area.top(), area.width() / 2, area.height()), QColor(0xc8, 0x2a, 0x2a));
  p.setClipping(false);
  p.setPen(Stroke(QColor(0x20, 0x20, 0x20), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tile);
  const QColor dark(0x20, 0x20, 0x20);
  p.setPen(Stroke(dark, 1.0));
  p.setBrush(Qt::white);
  // The arrows use fixed coordinates for a 32 x 32 icon, unlike the halves behind them, which
  // follow the area. The second arrow is the first turned half round about the point (16, 16).
  p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(14, 13), QPointF(10, 13), QPointF(10, 26), QPointF(6, 26),
                           QPointF(6, 13), QPointF(2, 13)}));
  p.drawPolygon(QPolygonF({QPointF(24, 27), QPointF(30, 19), QPointF(26, 19), QPointF(26, 6), QPointF(22, 6),
                           QPointF(22, 19), QPointF(18, 19)}));
}

void DrawRoundSign(QPainter& p, const QRectF& area, QColor colour, const QString& mark) {
  QRadialGradient fill(area.center() - QPointF(4, 4), area.width() * 0.7);
  fill.setColorAt(0, colour.lighter(150));
  fill.setColorAt(1, colour.darker(120));
  p.setPen(Stroke(colour.darker(200), 1.0));
  p.setBrush(fill);
  p.drawEllipse(area.adjusted(2, 2, -2, -2));
  // The mark is a single letter, so the scale of 1.9 enlarges the 15-pixel starting size to nearly
  // the icon's height.
  DrawLabel(p, area, mark, colour.darker(220), 1.9);
}

void DrawStop(QPainter& p, const QRectF& area) {
  const QColor red(0xd8, 0x24, 0x24);
  QRadialGradient fill(area.center() - QPointF(4, 4), area.width() * 0.7);
  fill.setColorAt(0, red.lighter(150));
  fill.setColorAt(1, red.darker(120));
  p.setPen(Stroke(red.darker(200), 1.0));
  p.setBrush(fill);
  p.drawEllipse(area.adjusted(2, 2, -2, -2));
  const QPointF c = area.center();
  p.setPen(Stroke(Qt::white, 3.6));
  // On a 32-pixel icon the disc has a radius of 14; the cross reaches about 8.5 from the centre
  // plus 1.8 for the round cap, so it stays well inside.
  p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
  p.drawLine(c + QPointF(6, -6), c + QPointF(-6, 6));
}

void DrawWarn(QPainter& p, const QRectF& area) {
  const QColor yellow(0xf6, 0xc8, 0x1c);
  p.setPen(Stroke(yellow.darker(200), 1.2));
  QLinearGradient fill(area.topLeft(), area.bottomLeft());
  fill.setColorAt(0, yellow.lighter(130));
  fill.setColorAt(1, yellow);
  p.setBrush(fill);
  p.drawPolygon(QPolygonF({QPointF(area.center().x(), area.top() + 2.5), QPointF(area.right() - 2, area.bottom() - 3),
                           QPointF(area.left() + 2, area.bottom() - 3)}));
  p.setPen(Stroke(QColor(0x20, 0x20, 0x20), 3.2));
  p.drawLine(QPointF(area.center().x(), area.top() + 11), QPointF(area.center().x(), area.top() + 20));
  // The dot of the exclamation mark: one point drawn with the round pen, as wide as the stroke
  // above it.
  p.drawPoint(QPointF(area.center().x(), area.top() + 25));
}

// A small triangle pointing up or down, for a sorted column's header.
void DrawColumnArrow(QPainter& p, const QRectF& area, bool up) {
  p.setPen(Stroke(QColor(0x30, 0x30, 0x30), 0.8));
  p.setBrush(QColor(0x50, 0x50, 0x50));
  // Measured from the edges, so the triangle fits both sizes in use: in 10 x 10 it spans y from
  // 2.5 to 7.5, in 10 x 16 from 2.5 to 13.5.
  const double l = area.left() + 1.5, r = area.right() - 1.5, t = area.top() + 2.5, b = area.bottom() - 2.5;
  if (up)
    p.drawPolygon(QPolygonF({QPointF(area.center().x(), t), QPointF(r, b), QPointF(l, b)}));
  else
    p.drawPolygon(QPolygonF({QPointF(l, t), QPointF(r, t), QPointF(area.center().x(), b)}));
}

// A pennant on its pole, in the colour of the mark.
void DrawFlag(QPainter& p, const QRectF& area, QColor colour) {
  p.setPen(Stroke(QColor(0x30, 0x30, 0x30), 1.0));
  p.drawLine(QPointF(area.left() + 2, area.top() + 1), QPointF(area.left() + 2, area.bottom() - 0.5));
  p.setPen(Stroke(colour.darker(150), 0.6));
  p.setBrush(colour);
  p.drawPolygon(QPolygonF({QPointF(area.left() + 2.5, area.top() + 1), QPointF(area.right() - 0.5, area.top() + 3),
                           QPointF(area.left() + 2.5, area.top() + 5.5)}));
}

// An arrow circling three quarters round, its head at the top.
void DrawRefresh(QPainter& p, const QRectF& area, QColor colour) {
  const QRectF ring = area.adjusted(3, 3, -3, -3);
  p.setPen(Stroke(colour, 1.8));
  p.setBrush(Qt::NoBrush);
  // Starts at the top and runs 270 degrees anticlockwise, through left and bottom to the right,
  // leaving the top right quarter open. The head sits at the starting end and points right into
  // that gap, so the arrow reads as turning clockwise.
  p.drawArc(ring, 90 * 16, 270 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const double x = ring.center().x(), y = ring.top();
  p.drawPolygon(QPolygonF({QPointF(x + 3.5, y), QPointF(x - 0.5, y - 3), QPointF(x - 0.5, y + 3)}));
}

// Two rounded links, crossed at the middle.
void DrawLink(QPainter& p, const QRectF& area, QColor colour) {
  p.setPen(Stroke(colour, 1.6));
  p.setBrush(Qt::NoBrush);
  const double w = area.width() * 0.55, h = area.height() * 0.32;
  // Moving the origin to the centre lets the links be laid out along one axis and then tilted;
  // restore() takes the shift and rotation off the shared painter again.
  p.save();
  p.translate(area.center());
  p.rotate(-45);
  // In a 16 x 16 picture w is 8.8, so this link runs from -7.3 to 1.5 and the next from -1.5 to
  // 7.3; they overlap by 3 in the middle.
  p.drawRoundedRect(QRectF(-w + 1.5, -h / 2, w, h), h / 2, h / 2);
  p.drawRoundedRect(QRectF(-1.5, -h / 2, w, h), h / 2, h / 2);
  p.restore();
}

}  // namespace

// Returns the finished image by value. A width or height of zero gives a null image, which the
// drawing tool reports as a failure.
QImage DrawPicture(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it must be cleared, or stray pixels would show
  // wherever no shape is drawn.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF area(0, 0, picture.width, picture.height);
  const QColor base = FamilyColour(picture.family);
  const QColor dark = base.darker(260);
  // The length is passed because a string_view need not end in a null character.
  const QString label = QString::fromUtf8(picture.label.data(), static_cast<qsizetype>(picture.label.size()));
  switch (picture.glyph) {
    case Glyph::kBullBear: DrawBullBear(p, area); break;
    case Glyph::kStop: DrawStop(p, area); break;
    case Glyph::kAsk: DrawRoundSign(p, area, QColor(0x2a, 0x6c, 0xd0), "?"); break;
    case Glyph::kInform: DrawRoundSign(p, area, QColor(0x2a, 0x6c, 0xd0), "i"); break;
    case Glyph::kWarn: DrawWarn(p, area); break;
    case Glyph::kColumnUp: DrawColumnArrow(p, area, true); break;
    case Glyph::kColumnDown: DrawColumnArrow(p, area, false); break;
    case Glyph::kRefresh: DrawRefresh(p, area, QColor(0x1e, 0x7a, 0x1e)); break;
    case Glyph::kLink: DrawLink(p, area, QColor(0x1f, 0x4e, 0xa8)); break;
    case Glyph::kFlag:
      DrawFlag(p, area, picture.family == Family::kPositions ? QColor(0x00, 0x99, 0x00) : QColor(0xcc, 0x00, 0x00));
      break;
    // Glyphs not named above share the tile. A new glyph that should have no tile needs its own
    // case in the outer switch; otherwise it gets a tile, and the inner default draws its label.
    default: {
      DrawTile(p, area, base);
      switch (picture.glyph) {
        case Glyph::kKey: DrawKey(p, dark); break;
        case Glyph::kPrinter: DrawPrinter(p, dark); break;
        case Glyph::kQuestion: DrawLabel(p, area, "?", dark, 1.15); break;
        case Glyph::kClock: DrawClock(p, dark); break;
        case Glyph::kDisk: DrawDisk(p, dark); break;
        case Glyph::kCalculator: DrawCalculator(p, dark); break;
        case Glyph::kGlobe: DrawGlobe(p, dark); break;
        case Glyph::kLineChart: DrawLineChart(p, dark); break;
        case Glyph::kDownArrow:
          DrawDownArrow(p, dark);
          // The box covers x from 12 to 26, to the right of the arrow; "TD" starts at 10 pixels
          // there and shrinks if it is wider than 12.
          if (!label.isEmpty()) DrawLabel(p, QRectF(12, 5, 14, 15), label, dark, 0.85);
          break;
        case Glyph::kPerson: DrawPerson(p, dark); break;
        case Glyph::kGauge: DrawGauge(p, dark); break;
        default: DrawLabel(p, area, label, dark); break;
      }
    }
  }
  // Ends painting before the image is handed back, since the painter still exists at the return
  // and must not be active on an image that is being moved out.
  p.end();
  return image;
}

}  // namespace pictures
