/*
 * Collects text drawn on pages as rows of characters and turns a finished job into one file, which
 * may also be handed to lp. StartDoc and StartPage open the state that TextOut and DrawText
 * require; these convert device units to cells with the current font and write through Put into
 * the last page. EndDoc takes the pages out, renders them as PDF or text and passes the bytes to
 * DeliverJob, which resolves the folder, writes the file and runs the queue step. PrintRawJob uses
 * no drawing state and joins that path at DeliverJob.
 */
#include "platform/print/printer_dc.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/files/install_path.h"

extern char** environ;

namespace platform {

namespace {

constexpr int32_t kDefaultFontHeight = 40;
constexpr const char* kLpProgram = "/usr/bin/lp";

// A name unique within the run and across runs: time, process, sequence.
std::string JobFileName(std::string_view document, PrintFormat format) {
  // Atomic, so two threads printing in the same millisecond still get different names.
  static std::atomic<uint32_t> sequence{0};
  std::string stem;
  for (char c : document) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    stem += ok ? c : '_';
    if (stem.size() >= 32) break;
  }
  if (stem.empty()) stem = "job";
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // Large enough for the longest name: a stem of 32, 20 for the time, 11 for the process, 10 for
  // the sequence and 7 for separators and extension make 80 characters.
  char name[128];
  std::snprintf(name, sizeof name, "%s_%lld_%d_%05u.%s", stem.c_str(), static_cast<long long>(now),
                static_cast<int>(getpid()), sequence.fetch_add(1) + 1, format == PrintFormat::kPdf ? "pdf" : "txt");
  return name;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot create " + path.string();
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes what is still buffered, so a full disk may show only here; its result counts as
  // much as fwrite's.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write " + path.string();
    std::error_code ignored;
    // A partly written file is removed so that it cannot pass for a job; the error_code overload
    // keeps a failed removal from throwing.
    std::filesystem::remove(path, ignored);
    return false;
  }
  return true;
}

// Blocks until lp has exited, so the caller learns whether the job was accepted.
bool SendToQueue(const std::string& queue, const std::filesystem::path& file, std::string& error) {
  if (!IsSafeQueueName(queue)) {
    error = "refused queue name";
    return false;
  }
  const std::vector<std::string> args = QueueArguments(queue, file);
  std::vector<char*> argv;
  // The pointers refer into args, which must stay unchanged until the spawn; the list has to end
  // with a null.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, kLpProgram, nullptr, nullptr, argv.data(), environ) != 0) {
    error = std::string(kLpProgram) + " could not be started";
    return false;
  }
  int status = 0;
  // WEXITSTATUS means something only after a normal exit, so an lp ended by a signal counts as a
  // failure too.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "lp refused the job";
    return false;
  }
  return true;
}

// Writes a job's bytes as one file into the settings' folder and hands it
// to the queue when one is named.
PrintJobResult DeliverJob(std::string_view documentName, const std::string& bytes, const PrintSettings& settings) {
  PrintJobResult result;
  const ResolvedPath folder = ResolveInstallPath(settings.folder.string());
  if (!folder.ok()) {
    result.error = folder.error;
    return result;
  }
  std::error_code error;
  // The error is not looked at here: if the folder could not be made, creating the file fails next
  // and reports it.
  std::filesystem::create_directories(folder.path, error);
  result.file = folder.path / JobFileName(documentName, settings.format);
  if (!WriteWhole(result.file, bytes, result.error)) return result;
  // When the queue step fails the file stays on disk and result.file still names it, but ok
  // remains false.
  if (!settings.queue.empty() && !SendToQueue(settings.queue, result.file, result.error)) return result;
  result.ok = true;
  return result;
}

}  // namespace

PrinterDc::PrinterDc(std::string deviceName, PrinterDeviceMode mode, PrintSettings settings)
    : deviceName_(std::move(deviceName)), mode_(std::move(mode)), settings_(std::move(settings)) {}

PrinterFont PrinterDc::SelectFont(PrinterFont font) {
  const PrinterFont before = font_;
  font_ = font;
  return before;
}

PrinterTextMetrics PrinterDc::TextMetrics() const {
  const int32_t height = font_.height > 0 ? font_.height : kDefaultFontHeight;
  // The width is at least 1 even for a height of 1, where half rounds down to 0, because TextOut
  // divides by it.
  return PrinterTextMetrics{height, 0, height / 2 > 0 ? height / 2 : 1};
}

bool PrinterDc::StartDoc(std::string_view documentName) {
  if (inDoc_) return false;
  inDoc_ = true;
  documentName_ = std::string(documentName);
  pages_.clear();
  return true;
}

bool PrinterDc::StartPage() {
  if (!inDoc_ || inPage_) return false;
  inPage_ = true;
  pages_.emplace_back();
  return true;
}

// Needs an open page, as it writes to pages_.back(); TextOut checks that.
void PrinterDc::Put(int32_t row, int32_t column, std::string_view text) {
  if (row < 0 || column < 0) return;
  const PrinterTextMetrics m = TextMetrics();
  const int32_t lineHeight = m.height + m.externalLeading;
  // The whole row must fit: with height 40 on 2970 units row 73 ends at 2960 and is kept, row 74
  // would end at 3000 and is dropped.
  if (int64_t(row + 1) * lineHeight > VerticalResolution()) return;  // below the page
  std::vector<std::string>& rows = pages_.back().rows;
  if (rows.size() <= size_t(row)) rows.resize(size_t(row) + 1);
  std::string& line = rows[size_t(row)];
  // The gap up to the column is filled with blanks; text already in the row stays except in the
  // cells now overwritten.
  if (line.size() < size_t(column) + text.size()) line.resize(size_t(column) + text.size(), ' ');
  line.replace(size_t(column), text.size(), text);
}

bool PrinterDc::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!inPage_) return false;
  const PrinterTextMetrics m = TextMetrics();
  // Division rounds down to the cell: x 60 with width 20 is column 3, y 79 with height 40 is row
  // 1. The result is true even when Put drops the text.
  Put(y / (m.height + m.externalLeading), x / m.averageCharWidth, text);
  return true;
}

bool PrinterDc::DrawText(int32_t left, int32_t top, int32_t bottom, std::string_view text) {
  if (!inPage_) return false;
  const PrinterTextMetrics m = TextMetrics();
  const int32_t lineHeight = m.height + m.externalLeading;
  int32_t y = top;
  // Only lines that fit completely are drawn: from top 40 to bottom 120 with height 40 that is y
  // 40 and y 80.
  while (y + lineHeight <= bottom) {
    const size_t end = text.find('\n');
    TextOut(left, y, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    y += lineHeight;
  }
  return true;
}

bool PrinterDc::EndPage() {
  if (!inPage_) return false;
  inPage_ = false;
  return true;
}

void PrinterDc::AbortDoc() {
  inDoc_ = inPage_ = false;
  pages_.clear();
}

PrintJobResult PrinterDc::EndDoc() {
  PrintJobResult result;
  // A page still open fails the job, and everything drawn so far is dropped.
  if (!inDoc_ || inPage_) {
    result.error = "the job is not complete";
    AbortDoc();
    return result;
  }
  std::vector<std::vector<std::string>> pages;
  for (Page& p : pages_) pages.push_back(std::move(p.rows));
  // Resets the state before delivery, so a new job can start even if this one fails. It leaves
  // documentName_ alone, which is still needed below.
  AbortDoc();
  const std::string bytes = settings_.format == PrintFormat::kPdf ? PrintJobPdf(pages, mode_, TextMetrics())
                                                                  : PrintJobText(pages);
  return DeliverJob(documentName_, bytes, settings_);
}

PrintJobResult PrintRawJob(std::string_view documentName, std::string_view bytes, const PrintSettings& settings,
                           const PrinterDeviceMode& mode) {
  if (settings.format == PrintFormat::kText) return DeliverJob(documentName, std::string(bytes), settings);
  std::vector<std::vector<std::string>> pages(1);
  std::string row;
  for (char c : bytes) {
    if (c == '\f') {
      // The row before the form feed is closed first, even when empty. Each form feed opens a
      // page, so one of them gives two pages.
      pages.back().push_back(row);
      row.clear();
      pages.emplace_back();
    } else if (c == '\n') {
      pages.back().push_back(row);
      row.clear();
    } else if (c != '\r') {
      row += c;
    }
  }
  // Keeps a last line that has no line end.
  if (!row.empty()) pages.back().push_back(row);
  const PrinterTextMetrics metrics{kDefaultFontHeight, 0, kDefaultFontHeight / 2};
  return DeliverJob(documentName, PrintJobPdf(pages, mode, metrics), settings);
}

}  // namespace platform
