/*
 * Provides the steps a print run is built from: checking typed values, reading the input's header
 * and records, and writing formatted rows. ReadInputFile supplies the size that CountRecords turns
 * into a record count, and RecordReader delivers the records from behind the header. ReportWriter
 * gathers rows and hands them to its sink in blocks, remembering a failure for the caller to ask
 * about.
 */
#include "dorvik/framework/report_steps.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace dorvik {

bool ReadLinesPerPage(std::string_view text, int max, int* lines) {
  uint64_t value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Stopping past 1000000 keeps a long run of digits from overflowing the value. Text behind the
    // digits is ignored, so "60x" gives 60, while "-5" gives 0 and is refused.
    if (value > 1000000) break;
  }
  if (value < 1 || value > static_cast<uint64_t>(max)) return false;
  *lines = static_cast<int>(value);
  return true;
}

OutputNameCheck CheckOutputName(std::string& name) {
  if (name.empty()) return OutputNameCheck::kEmpty;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  constexpr std::string_view kAllowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.";
  if (name.find_first_not_of(kAllowed) != std::string::npos) return OutputNameCheck::kInvalid;
  return OutputNameCheck::kOk;
}

bool NamesInput(const std::filesystem::path& input, const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  // Both folders are resolved first, so that links or ".." in one spelling do not hide that they
  // are the same.
  const std::filesystem::path a = std::filesystem::weakly_canonical(input.parent_path(), ec);
  const std::filesystem::path b = std::filesystem::weakly_canonical(folder, ec);
  if (a != b) return false;
  const std::string file = input.filename().string();
  if (file.size() != name.size()) return false;
  // Letter case is ignored because CheckOutputName has upper-cased the output name, while the
  // input keeps its own spelling.
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(file[i])) != std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

bool ReadInputFile(const std::filesystem::path& path, InputFile* input) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) return false;
  input->size = static_cast<uint64_t>(end);
  input->header = {};
  in.seekg(0, std::ios::beg);
  // A file shorter than the header still counts as read, with a zero header; CountRecords is what
  // tells that case apart.
  if (input->size >= sizeof input->header) {
    if (!in.read(reinterpret_cast<char*>(&input->header), sizeof input->header)) return false;
  }
  return true;
}

RecordReader::RecordReader(const std::filesystem::path& path, int recordSize)
    : file_(std::fopen(path.c_str(), "rb")), recordSize_(recordSize) {
  if (file_ && std::fseek(file_, static_cast<long>(sizeof(protocol::ExportFileHeader)), SEEK_SET) != 0) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

RecordReader::~RecordReader() {
  if (file_) std::fclose(file_);
}

bool RecordReader::Next(std::vector<uint8_t>& record) {
  // The buffer is zeroed at each call, so a short read leaves zeros behind the bytes that did
  // arrive.
  record.assign(static_cast<size_t>(recordSize_), 0);
  if (!file_) return false;
  return std::fread(record.data(), 1, record.size(), file_) == record.size();
}

CountResult CountRecords(uint64_t size, int recordSize, uint64_t* count) {
  *count = 0;
  if (recordSize <= 0) return CountResult::kSizeError;
  if (size == 0) return CountResult::kEmpty;
  // This test must precede the subtraction, which is unsigned and would wrap. With 250 bytes
  // behind the header and records of 100, the count is 2.
  if (size < sizeof(protocol::ExportFileHeader)) return CountResult::kShorterThanHeader;
  *count = (size - sizeof(protocol::ExportFileHeader)) / static_cast<uint64_t>(recordSize);
  return *count == 0 ? CountResult::kNoRecords : CountResult::kOk;
}

std::string HeaderDateText(const protocol::ExportFileHeader& h) {
  return FormatRow("%02d/%02d/%02d%02d", {int64_t{h.day}, int64_t{h.month}, int64_t{h.century}, int64_t{h.year}});
}

std::string_view OrganisationName(bool lendingFile) {
  return lendingFile ? "ZAG SHARE HOLDING LTD." : "KUDRIN STOCK EXCHANGE LTD.";
}

void ReportWriter::Row(std::string_view format, std::initializer_list<RowValue> values) {
  Row(format, std::span<const RowValue>(values.begin(), values.size()));
}

void ReportWriter::Row(std::string_view format, std::span<const RowValue> values) {
  AppendRow(buffer_, format, values);
  MaybeFlush();
}

void ReportWriter::Raw(std::string_view bytes) {
  buffer_.append(bytes);
  MaybeFlush();
}

void ReportWriter::MaybeFlush() {
  if (buffer_.size() >= (1u << 16)) Flush();
}

bool ReportWriter::Flush() {
  if (!buffer_.empty()) {
    // After a failed write the buffer is still emptied but nothing more is sent, so the rest of a
    // long report does not pile up in memory.
    if (ok_ && !sink_.Write(buffer_)) ok_ = false;
    buffer_.clear();
  }
  return ok_;
}

// A negative n counts as 0; cast to size_t it would ask for a huge string.
std::string Rule(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), '_'); }
std::string RuleBar(int n) { return Rule(n) + "|"; }

// Widths 3 and 2 give "|___|__|" and the line end.
std::string RuleLine(std::initializer_list<int> widths, bool newline) {
  std::string line = "|";
  for (int w : widths) line += RuleBar(w);
  if (newline) line += '\n';
  return line;
}

}  // namespace dorvik
