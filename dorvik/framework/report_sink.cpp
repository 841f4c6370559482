/*
 * Carries report bytes to a file or a printer behind one interface, chosen by the output's name. A
 * file sink passes each write on at once, while a printer sink collects the bytes and submits them
 * in Close. Callers must therefore call Close and test its answer; a printer sink destroyed
 * without it sends nothing.
 */
#include "dorvik/framework/report_sink.h"

#include <cctype>

#include "platform/print/printer_dc.h"

namespace dorvik {
namespace {

class FileSink : public ReportSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  ~FileSink() override {
    if (file_) std::fclose(file_);
  }
  bool Write(std::string_view bytes) override {
    if (!file_) return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  bool Close() override {
    if (!file_) return false;
    // ferror still reports a write that failed earlier, even when this flush succeeds. The fclose
    // runs in either case, and clearing file_ keeps the destructor from closing it twice.
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
  }

 private:
  std::FILE* file_;
};

class PrinterSink : public ReportSink {
 public:
  PrinterSink(std::string documentName, platform::PrintSettings settings, std::filesystem::path* lastJob)
      : documentName_(std::move(documentName)), settings_(std::move(settings)), lastJob_(lastJob) {}
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  bool Close() override {
    const platform::PrintJobResult result = platform::PrintRawJob(documentName_, bytes_, settings_);
    // The pointer is written here, not at opening, so its target must outlive the sink; it is set
    // even when the job fails.
    if (lastJob_) *lastJob_ = result.file;
    return result.ok;
  }

 private:
  std::string documentName_;
  platform::PrintSettings settings_;
  std::filesystem::path* lastJob_;
  std::string bytes_;
};

}  // namespace

std::unique_ptr<ReportSink> OpenFileSink(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  return std::make_unique<FileSink>(file);
}

std::unique_ptr<ReportSink> OpenPrinterSink(std::string documentName, platform::PrintSettings settings,
                                            std::filesystem::path* lastJob) {
  // A destination that cannot take a job is refused before any byte.
  if (!settings.queue.empty() && !platform::IsSafeQueueName(settings.queue)) return nullptr;
  return std::make_unique<PrinterSink>(std::move(documentName), std::move(settings), lastJob);
}

bool IsPrinterName(std::string_view name) {
  if (name.size() != 3) return false;
  const char* prn = "prn";
  for (size_t i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prn[i]) return false;
  return true;
}

SinkOpener FolderSinkOpener(std::filesystem::path folder, std::string documentName) {
  // Folder and document name are held by value, so the opener can outlive its caller's strings.
  // Printer settings are read at each opening, not when the opener is made.
  return [folder = std::move(folder), documentName = std::move(documentName)](const std::string& name) {
    if (IsPrinterName(name)) return OpenPrinterSink(documentName, platform::PrintSettingsFromEnvironment());
    return OpenFileSink(folder / name);
  };
}

}  // namespace dorvik
