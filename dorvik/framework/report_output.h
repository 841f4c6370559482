// A report's output, checked and opened in the order the dialogs share: the
// name ("prn" for the printer, else the edit's, upper-cased, A-Z 0-9 and '.'
// only), never the input's own name, then the sink; each refusal shows its
// box and gives nullptr.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"

namespace dorvik {

struct OutputTexts {
  const char* nameCaption;  // the name's boxes
  const char* openCaption;  // the same-name and opening boxes
  const char* emptyName;    // "Please give OutFile Name."
  const char* invalidName;  // "Invalid Characters in OutFile Name"
};

std::unique_ptr<ReportSink> OpenReportOutput(bool toFile, std::string name, const std::filesystem::path& input,
                                             const std::filesystem::path& folder, const SinkOpener& open,
                                             const OutputTexts& texts, ReportUi& ui);

}  // namespace dorvik
