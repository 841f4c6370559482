// FONTBOX ("PRINTER  FONTS AVAILABLE"): the fonts the slip printer offers;
// choosing one makes it the trade printing's font at once, "&TEST" prints a
// sample line, "&OK" stores it in Profile\Font.sel for the next start.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/print/printer_fonts.h"
#include "platform/window/dialog_template.h"

inline constexpr int kPrinterFontList = 700, kPrinterFontOk = 701, kPrinterFontCancel = 702, kPrinterFontTest = 704;

extern const platform::DialogTemplate FONTBOX;

// The family name of a text metric's pitch-and-family value.
std::string_view PrinterFontFamilyName(uint8_t pitchAndFamily);
// The sample line TEST prints.
std::string PrinterFontSampleLine(const platform::PrinterFontRecord& font);

platform::Hwnd CreatePrinterFontWindow(platform::Hwnd mainWindow);
platform::Hwnd PrinterFontWindow();
