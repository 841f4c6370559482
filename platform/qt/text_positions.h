// Positions in a control's text: the model counts bytes of UTF-8 (and a
// multi-line edit's line breaks are "\r\n"); Qt counts UTF-16 units of the
// text it shows ("\n" breaks).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// The text a Qt widget shows for the model's text; "\r\n" becomes "\n" when
// `joinLineBreaks`.
QString DisplayText(std::string_view modelText, bool joinLineBreaks);
// Byte position in the model's text -> position in DisplayText.
int DisplayPosition(std::string_view modelText, int modelPosition, bool joinLineBreaks);
// Position in DisplayText -> byte position in the model's text.
int ModelPosition(std::string_view modelText, int displayPosition, bool joinLineBreaks);

}  // namespace platform
