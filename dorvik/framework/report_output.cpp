/*
 * Takes an output name through its checks to an open sink, or shows a box and returns nullptr at
 * the first check that fails. Printer output runs the same way under the name prn.
 */
#include "dorvik/framework/report_output.h"

#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {

std::unique_ptr<ReportSink> OpenReportOutput(bool toFile, std::string name, const std::filesystem::path& input,
                                             const std::filesystem::path& folder, const SinkOpener& open,
                                             const OutputTexts& texts, ReportUi& ui) {
  if (!toFile) name = "prn";
  auto refuse = [&](const char* text, const char* caption, uint32_t icon) {
    ui.Box(text, caption, icon, true);
    return nullptr;
  };
  switch (CheckOutputName(name)) {
    case OutputNameCheck::kEmpty:
      ui.Reply("");
      return refuse(texts.emptyName, texts.nameCaption, platform::MB_ICONSTOP);
    case OutputNameCheck::kInvalid: return refuse(texts.invalidName, texts.nameCaption, platform::MB_ICONSTOP);
    case OutputNameCheck::kOk: break;
  }
  // Decided by the name and not by toFile, so a printer name typed for a file also skips the
  // comparison with the input.
  const bool printer = IsPrinterName(name);
  if (!printer && NamesInput(input, folder, name))
    return refuse(kSameInputAndOutput, texts.openCaption, platform::MB_ICONSTOP);
  // Opening comes after that comparison, so a name found to be the input's is not passed to open.
  std::unique_ptr<ReportSink> sink = open(name);
  // A sink that fails to open is reported by kind: the printer gets its own text and a milder icon
  // than a file.
  if (!sink && printer) return refuse(kCheckYourPrinter, texts.openCaption, platform::MB_ICONEXCLAMATION);
  if (!sink) return refuse(kErrorOpeningOutput, texts.openCaption, platform::MB_ICONSTOP);
  return sink;
}

}  // namespace dorvik
