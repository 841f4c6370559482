// The print steps every report dialog shares: lines per page, the output
// name, the input's header and record count, the records into one block of
// count + 1, and the page writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/row_format.h"
#include "dorvik/framework/report_sink.h"
#include "protocol/export_file_header.h"

namespace dorvik {

// The boxes and the Reply text of a run; the dialog raises them, tests
// script them.
class ReportUi {
 public:
  virtual ~ReportUi() = default;
  // A message box (MB_ flags); the answer (IDOK, IDYES, IDNO ...).
  virtual int Box(std::string_view text, std::string_view caption, uint32_t flags, bool ownedByDialog) = 0;
  virtual void Reply(std::string_view text) = 0;
  // Controls and the close command off while a print runs.
  virtual void Busy(bool busy) = 0;
};

// The `ownedByDialog` of a box the dialog raises over itself.
inline constexpr bool kOwnedByDialog = true;

// How a print run ended, for its dialog.
enum class RunEnd {
  kComplete,  // "PRINTING COMPLETE"
  kKept,      // refused before loading: the dialog keeps its file
  kReset,     // refused from loading on: the dialog resets
};

struct RunResult {
  RunEnd end = RunEnd::kKept;
  int linesPerPage = 50;   // what the lines edit shows afterwards
  bool unlock = false;     // a record-count failure: Load File and the locked options enabled again
};

// Lines per page read as an unsigned number ("" and letters 0); in [1, max]
// it is used, else false and the caller shows its message and takes `def`.
bool ReadLinesPerPage(std::string_view text, int max, int* lines);

enum class OutputNameCheck { kOk, kEmpty, kInvalid };
// Upper-cases `name` in place; only A-Z, 0-9 and '.' pass.
OutputNameCheck CheckOutputName(std::string& name);

// True when `name` in `folder` is the input file (letter case ignored).
bool NamesInput(const std::filesystem::path& input, const std::filesystem::path& folder, std::string_view name);

enum class CountResult { kOk, kSizeError, kEmpty, kShorterThanHeader, kNoRecords };
struct InputFile {
  protocol::ExportFileHeader header{};  // zero when the file is shorter
  uint64_t size = 0;
};
// Opens the input and reads its size and header; false when it cannot be
// opened or its size taken.
bool ReadInputFile(const std::filesystem::path& path, InputFile* input);

// Reads the records after the header one by one; `failed` is called for a
// record that cannot be read (it stays zero) and reading goes on.
class RecordReader {
 public:
  RecordReader(const std::filesystem::path& path, int recordSize);
  bool Next(std::vector<uint8_t>& record);  // false past the last whole record
 private:
  std::FILE* file_;
  int recordSize_;
 public:
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
};
// Reads `count` records into `out`, reserved first (false when the memory is
// not there); a record that cannot be read is told to `unread` and decoded as
// zeros, and reading goes on.
template <class Entry, class Decode, class Unread>
bool LoadRecordBlock(const std::filesystem::path& path, int recordSize, uint64_t count, Decode decode,
                     Unread unread, std::vector<Entry>& out) {
  try {
    out.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  RecordReader reader(path, recordSize);
  std::vector<uint8_t> record;
  for (uint64_t i = 0; i < count; ++i) {
    if (!reader.Next(record)) {
      unread();
      record.assign(static_cast<size_t>(recordSize), 0);
    }
    out.push_back(decode(record));
  }
  return true;
}

// (size - 24) / recordSize, a trailing part record ignored.
CountResult CountRecords(uint64_t size, int recordSize, uint64_t* count);

// The header's date as "%02d/%02d/%02d%02d" (day, month, century, year).
std::string HeaderDateText(const protocol::ExportFileHeader& header);

// The organisation's name of the page headers.
std::string_view OrganisationName(bool lendingFile);

// Writes a report's rows to its sink in large pieces; the first failed write
// stops it and is remembered.
class ReportWriter {
 public:
  explicit ReportWriter(ReportSink& sink) : sink_(sink) {}
  ~ReportWriter() { Flush(); }
  void Row(std::string_view format, std::initializer_list<RowValue> values);
  void Row(std::string_view format, std::span<const RowValue> values);
  void Raw(std::string_view bytes);
  bool Flush();
  bool Ok() const { return ok_; }

 private:
  void MaybeFlush();
  ReportSink& sink_;
  std::string buffer_;
  bool ok_ = true;
};

// n underscores, and n underscores followed by '|'.
std::string Rule(int n);
std::string RuleBar(int n);
// A rule line of columns: '|', then each width's underscores and '|', then
// a line end unless `newline` is false.
std::string RuleLine(std::initializer_list<int> widths, bool newline = true);

}  // namespace dorvik
