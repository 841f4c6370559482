// Printer device contexts: what the programs draw on a printer page, kept as
// text at character cells and handed, one file per job, to the destination
// the print settings name (a folder of PDF or text files, or a print queue).
//
// Device units are tenths of a millimetre; the page is the device mode's
// paper width by its paper length. The printer font is a fixed-pitch face
// whose cell is the text metrics' average width by its height, so a text
// drawn at (x, y) lands in column x / width of row y / height.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_settings.h"

namespace platform {

// The fields of a printer's device mode the programs set.
struct PrinterDeviceMode {
  int16_t paperSize = 9;      // 9 A4, 39 US standard fanfold
  int16_t paperLength = 2970; // tenths of a millimetre
  int16_t paperWidth = 2100;
  std::string formName = "A4";
};

struct PrinterTextMetrics {
  int32_t height = 0;           // character height
  int32_t externalLeading = 0;
  int32_t averageCharWidth = 0;
};

// A printer font: its height in device units (0 the default of 40, four
// millimetres); the cell is half as wide as it is high.
struct PrinterFont {
  int32_t height = 0;
};

struct PrintJobResult {
  bool ok = false;
  std::filesystem::path file;  // the job's file (also kept when it went to a queue)
  std::string error;           // why it failed
};

class PrinterDc {
 public:
  PrinterDc(std::string deviceName, PrinterDeviceMode mode, PrintSettings settings);

  const std::string& DeviceName() const { return deviceName_; }
  const PrinterDeviceMode& DeviceMode() const { return mode_; }
  // The page's printable height and width in device units.
  int32_t VerticalResolution() const { return mode_.paperLength; }
  int32_t HorizontalResolution() const { return mode_.paperWidth; }

  // The font later text is drawn in; returns the one it replaces.
  PrinterFont SelectFont(PrinterFont font);
  PrinterTextMetrics TextMetrics() const;

  // A job of pages: StartDoc, then StartPage / text / EndPage per page, then
  // EndDoc, which writes the job to its destination. False when out of order.
  bool StartDoc(std::string_view documentName);
  bool StartPage();
  bool TextOut(int32_t x, int32_t y, std::string_view text);
  // Draws `text` from (left, top), one line of the font a '\n', lines past
  // `bottom` left out; no prefix processing, no wrapping.
  bool DrawText(int32_t left, int32_t top, int32_t bottom, std::string_view text);
  bool EndPage();
  PrintJobResult EndDoc();
  // Drops a job without output.
  void AbortDoc();

 private:
  struct Page {
    std::vector<std::string> rows;
  };
  void Put(int32_t row, int32_t column, std::string_view text);

  std::string deviceName_;
  PrinterDeviceMode mode_;
  PrintSettings settings_;
  PrinterFont font_;
  bool inDoc_ = false;
  bool inPage_ = false;
  std::string documentName_;
  std::vector<Page> pages_;
};

// The text and PDF forms of a job's pages (rows of characters), for the
// destinations and their tests. Rows lose trailing blanks; pages end with a
// form feed in the text form.
std::string PrintJobText(const std::vector<std::vector<std::string>>& pages);
std::string PrintJobPdf(const std::vector<std::vector<std::string>>& pages, const PrinterDeviceMode& mode,
                        const PrinterTextMetrics& metrics);

// A raw job for a program that writes its own page text (form feeds between
// pages): the text form keeps `bytes` whole, as they are; the PDF form takes
// the pages at the form feeds and the rows at the line ends. Delivered as
// EndDoc delivers a job.
PrintJobResult PrintRawJob(std::string_view documentName, std::string_view bytes, const PrintSettings& settings,
                           const PrinterDeviceMode& mode = {});

}  // namespace platform
