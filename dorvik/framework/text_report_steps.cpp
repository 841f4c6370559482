/*
 * Takes a text report from the user's choices to a written output in two stages.
 * CheckTextReportFiles refuses bad input step by step and, on success, hands over the file's bytes
 * and the checked output name. WriteTextReport takes such a name, opens the sink, lets `print`
 * fill a ReportWriter and closes the sink. The input is thus in memory before the output is
 * created.
 */
#include "dorvik/framework/text_report_steps.h"

#include <cctype>
#include <memory>
#include <optional>

#include "dorvik/reports/trades_texts.h"
#include "platform/files/text_file.h"
#include "platform/window/message_box.h"

namespace dorvik {

void TextReportBox(ReportUi& ui, std::string_view text, const char* reply, std::string_view caption, uint32_t icon,
                   bool owned) {
  ui.Box(text, caption, icon, owned);
  if (!reply) ui.Reply(text);
  else if (*reply) ui.Reply(reply);
}

bool PathHoldsAny(const std::filesystem::path& path, std::initializer_list<std::string_view> words) {
  std::string upper = path.string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Just the path is upper-cased, so the words must be in capitals to match.
  for (std::string_view w : words)
    if (upper.find(w) != std::string::npos) return true;
  return false;
}

bool CheckTextReportFiles(const TextReportInput& input, const TextReportTexts& t,
                          std::initializer_list<std::string_view> words, size_t nameWidth,
                          const TextReportReadError& readError, ReportUi& ui, std::string* text,
                          std::string* outName) {
  if (input.path.empty()) {
    TextReportBox(ui, kInputRequired, nullptr, t.caption, platform::MB_ICONSTOP);
    return false;
  }
  // The file is opened before its name is tested, and this same object is read once the checks
  // have passed.
  std::optional<platform::OpenedFile> file = platform::OpenedFile::Open(input.path);
  if (!file) {
    TextReportBox(ui, t.openError, t.openErrorReply, t.caption, t.openErrorIcon);
    return false;
  }
  if (!PathHoldsAny(input.path, words)) {
    TextReportBox(ui, t.nameError, t.nameErrorReply, t.caption, t.nameErrorIcon);
    return false;
  }
  // The cut comes before the check, so characters past nameWidth cannot make a name invalid: with
  // a width of 8, "report.txt" becomes "REPORT.T".
  std::string name = input.toFile ? input.outName.substr(0, nameWidth) : std::string("prn");
  switch (CheckOutputName(name)) {
    case OutputNameCheck::kEmpty:
      TextReportBox(ui, t.emptyOutName, t.emptyOutNameReply, t.caption, t.emptyOutNameIcon);
      return false;
    case OutputNameCheck::kInvalid:
      TextReportBox(ui, t.invalidOutName, nullptr, t.caption, t.invalidOutNameIcon);
      return false;
    case OutputNameCheck::kOk: break;
  }
  // OpenFileSink truncates what it opens, so an output naming the input would destroy it. The
  // printer name creates no file in the folder and skips the test.
  if (!IsPrinterName(name) && NamesInput(input.path, input.outputFolder, name)) {
    TextReportBox(ui, kSameInputAndOutput, nullptr, t.caption, platform::MB_ICONSTOP);
    return false;
  }
  std::optional<std::string> bytes = file->ReadAll();
  if (!bytes) {
    TextReportBox(ui, readError.text, nullptr, readError.caption, readError.icon);
    return false;
  }
  *text = std::move(*bytes);
  *outName = std::move(name);
  return true;
}

bool WriteTextReport(const TextReportInput&, const TextReportTexts& t, const std::string& outName,
                     const SinkOpener& open, ReportUi& ui, const std::function<void(ReportWriter&)>& print) {
  std::unique_ptr<ReportSink> sink = open(outName);
  if (!sink) {
    if (IsPrinterName(outName)) ui.Box(kCheckYourPrinter, t.caption, platform::MB_ICONEXCLAMATION, t.outputBoxesOwned);
    else ui.Box(kErrorOpeningOutput, t.caption, platform::MB_ICONSTOP, t.outputBoxesOwned);
    return false;
  }
  bool ok = false;
  {
    ReportWriter out(*sink);
    print(out);
    // Flushing here brings the last rows' result into `ok`; the writer's destructor would drop it.
    ok = out.Flush();
  }
  // Close stands first so that it runs after a failed write too; with `ok` in front, the && would
  // skip it.
  ok = sink->Close() && ok;
  if (!ok) {
    TextReportBox(ui, kErrorWritingOutput, nullptr, t.caption, platform::MB_ICONSTOP);
    return false;
  }
  return true;
}

bool WidenTwoDigitYear(std::string_view digits, int* year) {
  if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
      !std::isdigit(static_cast<unsigned char>(digits[1])))
    return false;
  // 99 gives 1999, while 98 gives 2098 and 00 gives 2000.
  const int yy = (digits[0] - '0') * 10 + (digits[1] - '0');
  *year = yy >= 99 ? 1900 + yy : 2000 + yy;
  return true;
}

std::string WidenYearAt(const std::string& text, size_t at) {
  int year = 0;
  // The length test comes first because substr throws when `at` lies past the end. "05-03-09
  // 10:15" with `at` 6 becomes "05-03-2009".
  if (text.size() < at + 2 || !WidenTwoDigitYear(std::string_view(text).substr(at, 2), &year)) return text;
  return text.substr(0, at) + std::to_string(year);
}

}  // namespace dorvik
