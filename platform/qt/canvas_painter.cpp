/*
 * Turns each CanvasOp into QPainter calls. PainterSink::Draw counts the operation and passes it to
 * ReplayCanvasOp, which saves the painter, applies the operation's clip, draws by kind and
 * restores, so that pens, clips, opacity and composition modes do not leak into the next
 * operation. Text takes its font from FontOfRecord and its layout from TextFlags, while bitmaps
 * and icons are loaded by name and skipped if that yields no image.
 */
#include "platform/qt/canvas_painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>

#include <cstring>

#include "platform/qt/image_source.h"
#include "platform/qt/qt_convert.h"

namespace platform {
namespace {

// The picture in shades of grey, its transparency kept.
QImage Greyed(QImage image) {
  // In this format a pixel is a QRgb whose colour is not multiplied by its alpha, so the loop can
  // replace the colour and carry the alpha over unchanged.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(line[x]);
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
    }
  }
  return image;
}

Qt::PenStyle ToQtPenStyle(int style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

QPen PenOf(const CanvasOp& op) {
  QPen pen(ToQColor(op.color));
  pen.setStyle(ToQtPenStyle(op.penStyle));
  // A Qt pen of width 0 is cosmetic and ignores scaling; the lower bound turns zero and negative
  // widths into ordinary pens of width 1.
  pen.setWidth(std::max(1, op.penWidth));
  // Lines end where the system's do: on the pixel, not past it.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// The system's rectangles leave out their right and bottom edges: an outline
// of r covers left..right-1, top..bottom-1.
QRect OutlineRect(const Rect& r) { return QRect(r.left, r.top, r.Width() - 1, r.Height() - 1); }

int TextFlags(uint32_t format) {
  int flags = 0;
  if (format & DT_CENTER) flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT) flags |= Qt::AlignRight;
  else flags |= Qt::AlignLeft;
  // Vertical alignment counts only for single-line text: DT_VCENTER without DT_SINGLELINE still
  // starts at the top.
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    if (format & DT_VCENTER) flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM) flags |= Qt::AlignBottom;
    else flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  // Unless DT_NOPREFIX is set, '&' is taken as a mnemonic mark and not drawn as a character.
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  return flags;
}

void DrawTextOp(QPainter& painter, const CanvasOp& op) {
  QFont font = FontOfRecord(op.font);
  painter.setFont(font);
  QRect rect = ToQRect(op.rect);
  QString text = ToQString(op.text);
  int flags = TextFlags(op.format);
  // The text is shortened before the background is measured, so the fill fits what is drawn.
  // DT_PATH_ELLIPSIS cuts in the middle and wins over the other two, which cut at the end.
  if (op.format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    QFontMetrics metrics(font);
    Qt::TextElideMode mode = (op.format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
    text = metrics.elidedText(text, mode, rect.width(), flags);
  }
  // An existing clip is narrowed, not replaced, so the text also stays inside the operation's own
  // clip.
  if (!(op.format & DT_NOCLIP)) {
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  // The opaque background covers only the text's bounding box, not the whole rectangle.
  if (op.opaque) painter.fillRect(painter.boundingRect(rect, flags, text), ToQColor(op.fill));
  painter.setPen(ToQColor(op.color));
  painter.drawText(rect, flags, text);
}

}  // namespace

QFont FontOfRecord(const LogFont& font) {
  // A name may fill its slot with no NUL, so the length is bounded by the slot's size.
  size_t length = strnlen(font.lfFaceName, sizeof(font.lfFaceName));
  return ToQFont({.face = std::string_view(font.lfFaceName, length),
                  .height = font.lfHeight,
                  .weight = font.lfWeight,
                  .italic = font.lfItalic != 0,
                  .underline = font.lfUnderline != 0,
                  .strikeOut = font.lfStrikeOut != 0,
                  .fixedPitch = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH ||
                                (font.lfPitchAndFamily & 0xF0) == FF_MODERN});
}

void ReplayCanvasOp(QPainter& painter, const CanvasOp& op) {
  painter.save();
  // An empty clip means that the operation has none of its own, not that nothing shows.
  if (!op.clip.IsEmpty())
    painter.setClipRect(ToQRect(op.clip), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  switch (op.kind) {
    case CanvasOp::Kind::kFillRect:
      painter.fillRect(ToQRect(op.rect), ToQColor(op.color));
      break;
    case CanvasOp::Kind::kFrameRect:
      painter.setPen(QPen(ToQColor(op.color), 1));
      painter.setBrush(Qt::NoBrush);
      // Qt's outline with a one-pixel pen reaches one pixel beyond the given size, so a rectangle
      // from 0 to 10 is passed as 9 wide and covers pixels 0 to 9.
      painter.drawRect(OutlineRect(op.rect));
      break;
    case CanvasOp::Kind::kInvertRect:
      // XOR with white flips every colour bit: 0x20 becomes 0xDF, and drawing the same rectangle
      // again brings 0x20 back.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.fillRect(ToQRect(op.rect), Qt::white);
      break;
    case CanvasOp::Kind::kRectangle:
    case CanvasOp::Kind::kEllipse: {
      painter.setPen(PenOf(op));
      painter.setBrush(op.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(op.fill)));
      if (op.kind == CanvasOp::Kind::kRectangle) painter.drawRect(OutlineRect(op.rect));
      else painter.drawEllipse(OutlineRect(op.rect));
      break;
    }
    case CanvasOp::Kind::kLine:
      painter.setPen(PenOf(op));
      // Here the rectangle holds two end points, not an area, so no edge is taken off.
      painter.drawLine(op.rect.left, op.rect.top, op.rect.right, op.rect.bottom);
      break;
    case CanvasOp::Kind::kText:
      DrawTextOp(painter, op);
      break;
    case CanvasOp::Kind::kBitmap:
    case CanvasOp::Kind::kIcon: {
      QImage image = LoadImageByName(op.text, op.kind == CanvasOp::Kind::kIcon);
      if (image.isNull()) break;
      // The whole image is used unless a valid cell is given. Index 2 with cells 16 wide takes
      // columns 32 to 47; a cell wholly past the image's end comes out empty and draws nothing.
      QRect source = image.rect();
      // One cell of a strip of images (toolbars, image lists).
      if (op.imageIndex >= 0 && op.cell.cx > 0 && op.cell.cy > 0)
        source = QRect(op.imageIndex * op.cell.cx, 0, op.cell.cx, op.cell.cy).intersected(image.rect());
      if (source.isEmpty()) break;
      QRect target = ToQRect(op.rect);
      if (op.imageState & kImagePressed) target.translate(1, 1);
      if (op.imageState & kImageDisabled) {
        // Greyed and faded, as disabled buttons are, so colour never says "press me".
        painter.setOpacity(0.5);
        // Only the chosen cell is copied and greyed, not the whole strip.
        painter.drawImage(target, Greyed(image.copy(source)));
        break;
      }
      painter.drawImage(target, image, source);
      break;
    }
    case CanvasOp::Kind::kFocusRect: {
      QPen pen(ToQColor(op.color == 0 ? 0 : op.color), 1, Qt::DotLine);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(OutlineRect(op.rect));
      break;
    }
    case CanvasOp::Kind::kPixel:
      painter.setPen(ToQColor(op.color));
      painter.drawPoint(op.rect.left, op.rect.top);
      break;
  }
  painter.restore();
}

// Counts operations received, including those that draw nothing, such as a picture that cannot be
// loaded.
void PainterSink::Draw(const CanvasOp& op) {
  ++count_;
  ReplayCanvasOp(painter_, op);
}

}  // namespace platform
