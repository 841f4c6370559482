// The print steps the '|'-text reports share (touchlines, trader limits,
// 6A7A, break-up): the input required, read whole and its name tested, the
// output name checked, then, once the input is loaded, the output opened
// and the report written to it. Every refusal shows its box (and its Reply
// text) and gives false.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"

namespace dorvik {

// One text report's boxes; a Reply text of nullptr is the box's own text,
// "" none.
struct TextReportTexts {
  const char* caption;
  const char* openError;
  const char* openErrorReply;
  uint32_t openErrorIcon;
  const char* nameError;
  const char* nameErrorReply;
  uint32_t nameErrorIcon;
  const char* emptyOutName;
  const char* emptyOutNameReply;
  uint32_t emptyOutNameIcon;
  const char* invalidOutName;
  uint32_t invalidOutNameIcon;
  bool outputBoxesOwned = true;
};

// What a text report's Print reads off its dialog.
struct TextReportInput {
  std::filesystem::path path;  // empty: no file chosen
  bool lendingFile = false;
  bool toFile = false;         // "File"; else "Printer" ("prn")
  std::string outName;         // the edit's text
  std::filesystem::path outputFolder;
};

// The box and its Reply text.
void TextReportBox(ReportUi& ui, std::string_view text, const char* reply, std::string_view caption, uint32_t icon,
                   bool owned = true);

// The upper-cased path holds one of `words`.
bool PathHoldsAny(const std::filesystem::path& path, std::initializer_list<std::string_view> words);

// The box of an input that opened at the checks and then could not be read.
struct TextReportReadError {
  const char* text;
  const char* caption;
  uint32_t icon;
};

// The checks in the dialogs' order: a file chosen, the file opening, its
// name holding one of `words`, the output name (at most `nameWidth`
// characters of the edit, "prn" for the printer; upper-cased in `outName`);
// then the file read whole into `text` (`readError` when that fails). False
// after the refusal's box.
bool CheckTextReportFiles(const TextReportInput& input, const TextReportTexts& texts,
                          std::initializer_list<std::string_view> words, size_t nameWidth,
                          const TextReportReadError& readError, ReportUi& ui, std::string* text,
                          std::string* outName);

// Opens `outName` (never the input itself) and writes `print` to it;
// false after "Check Your Printer", "Error In Opening Output File" or
// "Error In Writing Output File".
bool WriteTextReport(const TextReportInput& input, const TextReportTexts& texts, const std::string& outName,
                     const SinkOpener& open, ReportUi& ui, const std::function<void(ReportWriter&)>& print);

// A two-digit year as the text files' readers widen it: 1900 + YY for 99
// and more, else 2000 + YY; `digits` not two digits: false.
bool WidenTwoDigitYear(std::string_view digits, int* year);
// `text` with its two characters at `at` (a two-digit year) replaced by the
// four-digit year and every character behind them dropped; shorter texts,
// or no digits there, stay as they are.
std::string WidenYearAt(const std::string& text, size_t at);

}  // namespace dorvik
