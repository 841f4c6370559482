/*
 * Converts text and caret positions between UTF-8 bytes and Qt's UTF-16 units. DisplayPosition
 * measures a converted prefix, while ModelPosition steps through the bytes counting units; both
 * must apply the same line break rule as DisplayText.
 */
#include "platform/qt/text_positions.h"

#include <algorithm>

namespace platform {
namespace {

std::string Joined(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '\r' goes only when '\n' follows, so "a\r\nb" becomes "a\nb" and a lone '\r' stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Bytes of the model's text before `position`, without the '\r' of "\r\n".
std::string Prefix(std::string_view text, int position, bool join) {
  // Out-of-range positions are clamped: -1 gives an empty prefix, too large a value the whole
  // text.
  size_t end = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(text.size())));
  std::string_view head = text.substr(0, end);
  return join ? Joined(head) : std::string(head);
}

}  // namespace

QString DisplayText(std::string_view modelText, bool joinLineBreaks) {
  std::string text = joinLineBreaks ? Joined(modelText) : std::string(modelText);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int DisplayPosition(std::string_view modelText, int modelPosition, bool joinLineBreaks) {
  std::string head = Prefix(modelText, modelPosition, joinLineBreaks);
  return static_cast<int>(QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())).size());
}

int ModelPosition(std::string_view modelText, int displayPosition, bool joinLineBreaks) {
  // Walks the model's text until as many display units have passed.
  int shown = 0;
  size_t i = 0;
  while (i < modelText.size() && shown < displayPosition) {
    unsigned char c = static_cast<unsigned char>(modelText[i]);
    if (joinLineBreaks && c == '\r' && i + 1 < modelText.size() && modelText[i + 1] == '\n') {
      i += 2;
      ++shown;
      continue;
    }
    // The lead byte gives the sequence length; a stray continuation byte counts as one.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short at the end must not carry i past the text.
    length = std::min(length, modelText.size() - i);
    shown += length == 4 ? 2 : 1;  // four-byte characters are two UTF-16 units
    i += length;
  }
  return static_cast<int>(i);
}

}  // namespace platform
