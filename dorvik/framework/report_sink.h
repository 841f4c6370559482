// Where a report's bytes go: a named file, the printer "prn" (one raw job of
// the print layer), or memory (tests, benchmarks). Every write and the close
// say whether the bytes arrived.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/print/print_settings.h"

namespace dorvik {

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // Ends the output; false when it did not arrive whole.
  virtual bool Close() = 0;
};

// A file created or truncated; nullptr when it cannot be.
std::unique_ptr<ReportSink> OpenFileSink(const std::filesystem::path& path);
// The printer: the bytes are kept and handed whole to the print layer as one
// raw job on Close. `lastJob` (optional) gets the job's file.
std::unique_ptr<ReportSink> OpenPrinterSink(std::string documentName, platform::PrintSettings settings,
                                            std::filesystem::path* lastJob = nullptr);

class MemorySink : public ReportSink {
 public:
  explicit MemorySink(std::string& bytes) : bytes_(bytes) {}
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string& bytes_;
};

// "prn" in any letter case names the printer.
bool IsPrinterName(std::string_view name);

// How a run opens its output by its (upper-cased) name; nullptr when the
// output cannot be opened.
using SinkOpener = std::function<std::unique_ptr<ReportSink>(const std::string& name)>;

// The program's opener: "PRN" the printer layer's destination, any other name
// a file of that name in `folder`.
SinkOpener FolderSinkOpener(std::filesystem::path folder, std::string documentName);

}  // namespace dorvik
