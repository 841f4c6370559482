// Load File's checks and one print of the admin log dialog, from its ticks
// to "Printing Complete".
#include <cstdio>
#include <memory>
#include <new>

#include "dorvik/framework/report_output.h"
#include "dorvik/reports/admin_log_report.h"
#include "dorvik/reports/admin_log_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;
using platform::MB_OK;
using platform::MB_YESNO;

// The header's layout, or why there is none: a file shorter than its header
// reads as all zeros; counts that do not fit the file are refused.
enum class HeaderRead { kOk, kUnopened, kCountsDoNotFit };
// *layout is written only on the paths that return kOk, so a caller must look at the result before
// using it.
HeaderRead ReadHeader(const std::filesystem::path& path, protocol::AdminLogLayout* layout) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return HeaderRead::kUnopened;
  std::array<uint8_t, protocol::kAdminLogHeaderSize> header{};
  const size_t got = std::fread(header.data(), 1, header.size(), f);
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  std::fclose(f);
  // A short file is not an error here: its counts become zero, no section has records to read, and
  // RunAdminLogReport ends at its "Zero Records" box.
  if (got < header.size()) {
    *layout = {};
    return HeaderRead::kOk;
  }
  // On failure file_size returns the largest value of its type, which any counts would fit.
  // Passing 0 in its place makes the check run against an empty file.
  const std::optional<protocol::AdminLogLayout> read = protocol::ReadAdminLogLayout(header, ec ? 0 : size);
  if (!read) return HeaderRead::kCountsDoNotFit;
  *layout = *read;
  return HeaderRead::kOk;
}

// The records of one section, from its offset, bounded by its count.
bool ReadSection(const std::filesystem::path& path, const protocol::AdminLogLayout& layout, AdminLogSection section,
                 std::vector<AdminLogEntry>& out) {
  const auto s = static_cast<size_t>(section);
  const auto count = static_cast<size_t>(layout.counts[s]);
  try {
    // Reserving up front puts the large allocation inside the try, so the push_back calls below
    // never have to grow the vector. A count beyond what a vector can hold throws length_error,
    // one the heap cannot serve bad_alloc; both become false.
    out.reserve(count + 1);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const size_t size = protocol::kAdminLogEntrySize[s];
  std::vector<uint8_t> record(size);
  // A failed open or seek does not end the read: the section still gets count records, decoded
  // from zeros, so its length agrees with the header. False from this function therefore means
  // lack of memory only.
  const bool positioned = f && std::fseek(f, static_cast<long>(layout.sectionAt[s]), SEEK_SET) == 0;
  for (size_t i = 0; i < count; ++i) {
    // Cleared for every record, because a short fread would otherwise leave the previous record's
    // bytes in the tail.
    std::fill(record.begin(), record.end(), 0);
    if (positioned) (void)std::fread(record.data(), 1, size, f);  // what cannot be read stays zero
    out.push_back(DecodeAdminLogEntry(section, record));
  }
  if (f) std::fclose(f);
  return true;
}

// The values must stay in the order of kAdminLogConfirm's conversions. The records argument is the
// total of the ticked sections, not of the whole file.
std::string Confirmation(const AdminLogInput& input, const protocol::AdminLogLayout& l, int64_t records) {
  return FormatRow(kAdminLogConfirm, {input.name, std::string(kAdminLogFileType), int64_t{l.memberId},
                                      int64_t{l.century}, int64_t{l.year}, int64_t{l.month}, int64_t{l.day},
                                      int64_t{l.hour}, int64_t{l.minute}, int64_t{l.second}, records});
}

}  // namespace

// Looks at the path and tries the open, nothing more; the header is first read when printing
// starts, by ReadHeader.
bool CheckAdminLogFile(const std::filesystem::path& path, ReportUi& ui) {
  if (path.string().find(".adl") == std::string::npos) {
    ui.Box(kAdminLogInvalidFormat, kAdminLogInvalidFileCaption, MB_OK, kOwnedByDialog);
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ui.Box(kAdminLogCannotOpen, "ERROR!", MB_ICONSTOP, kOwnedByDialog);
    return false;
  }
  std::fclose(f);
  return true;
}

// Each refusal shows its box and returns at once. The checks run from the file to the options to
// the user's answer, and the output is opened last.
AdminLogResult RunAdminLogReport(const AdminLogInput* input, const AdminLogOptions& options, const SinkOpener& open,
                                 ReportUi& ui) {
  AdminLogResult result;
  if (!input) {
    ui.Box(kInputRequired, kAdminLogPrintingCaption, MB_ICONSTOP, kOwnedByDialog);
    return result;
  }
  ui.Reply(kAdminLogInProgress);
  // From here a plain return means kCancelled; the exits that must leave the file loaded or the
  // dialog unchanged set their own end first.
  result.end = AdminLogEnd::kCancelled;
  // 4-6. The header, its counts against the file, the ticked sections.
  AdminLogData data;
  switch (ReadHeader(input->path, &data.layout)) {
    case HeaderRead::kOk: break;
    case HeaderRead::kUnopened:
      ui.Box(kAdminLogCannotOpen, "ERROR!", MB_ICONSTOP, kOwnedByDialog);
      return result;
    case HeaderRead::kCountsDoNotFit:
      ui.Box(kAdminLogCountsDoNotFit, kAdminLogBoxCaption, MB_ICONSTOP, kOwnedByDialog);
      return result;
  }
  std::array<bool, 4> ticked = options.ticked;
  // Done on the copy, before the read and the totals, so a lending file's group-wise section is
  // neither read nor counted. If it was the only one ticked, nothing remains and the "No Option
  // Selected" box below answers.
  if (input->lendingFile) ticked[kGroupLimits] = false;
  for (int s = kTraderLimits; s <= kGeneralActivities; ++s) {
    if (!ticked[static_cast<size_t>(s)]) continue;
    if (!ReadSection(input->path, data.layout, static_cast<AdminLogSection>(s), data.sections[static_cast<size_t>(s)])) {
      ui.Box(kAdminLogSectionMemory[s], "Error", MB_ICONSTOP, false);
      return result;
    }
  }
  // 7. Nothing in any section.
  int64_t all = 0, printed = 0;
  for (size_t s = 0; s < 4; ++s) {
    // Counts of 3, 0, 5 and 2 with the first and last sections ticked give all = 10 and printed =
    // 5. Only all decides whether the file is empty; printed goes into the confirmation.
    all += data.layout.counts[s];
    if (ticked[s]) printed += data.layout.counts[s];
  }
  if (all == 0) {
    ui.Box(kAdminLogZeroRecords, kAdminLogBoxCaption, MB_ICONINFORMATION, kOwnedByDialog);
    return result;
  }
  // 8. The order: the file's, or by trader (stable: equal records keep it).
  if (options.sort == AdminLogSort::kTraderId)
    for (std::vector<AdminLogEntry>& section : data.sections)
      std::stable_sort(section.begin(), section.end(),
                       [](const AdminLogEntry& a, const AdminLogEntry& b) { return CompareAdminLogByTrader(a, b) < 0; });
  // 9. Records per page and the output's name.
  if (!ReadLinesPerPage(options.recordsPerPage, 50, &result.recordsPerPage)) {
    ui.Box(kAdminLogLinesPerPage, kAdminLogCaption, MB_ICONINFORMATION, kOwnedByDialog);
    // A bad entry does not stop the print: 50 is used and perPageReplaced tells the caller that
    // the edit's text no longer holds.
    result.recordsPerPage = 50;
    result.perPageReplaced = true;
  }
  // The name check below runs for the printer too, on this fixed name instead of the user's.
  std::string name = options.toFile ? options.outName : std::string("prn");
  // Shared ending for a refused name: it replaces the kCancelled set earlier and clears the
  // progress text.
  auto outputRefused = [&](const char* text, uint32_t icon) {
    ui.Box(text, kAdminLogCaption, icon, kOwnedByDialog);
    ui.Reply("");
    result.end = AdminLogEnd::kOutputRefused;
    return result;
  };
  switch (CheckOutputName(name)) {
    case OutputNameCheck::kEmpty: return outputRefused(kAdminLogGiveOutFileName, MB_ICONSTOP);
    case OutputNameCheck::kInvalid: return outputRefused(kAdminLogInvalidOutFileName, MB_ICONSTOP);
    case OutputNameCheck::kOk: break;
  }
  // 10-11. A section to print, and the user's word.
  if (ticked == std::array<bool, 4>{}) {
    ui.Box(kAdminLogNoOption, kAdminLogNoOptionCaption, MB_OK, kOwnedByDialog);
    result.end = AdminLogEnd::kKept;
    return result;
  }
  // Asked before the output is opened, so answering No leaves no output behind.
  if (ui.Box(Confirmation(*input, data.layout, printed), kAdminLogConfirmCaption, MB_YESNO, kOwnedByDialog) != platform::IDYES)
    return result;
  // 12. The output (only now), then the sections.
  std::unique_ptr<ReportSink> sink =
      OpenReportOutput(options.toFile, options.outName, input->path, options.outputFolder, open,
                       {kAdminLogCaption, kAdminLogCaption, kAdminLogGiveOutFileName, kAdminLogInvalidOutFileName}, ui);
  if (!sink) {
    ui.Reply("");
    result.end = AdminLogEnd::kOutputRefused;
    return result;
  }
  {
    ReportWriter out(*sink);
    PrintAdminLog(out, data, ticked, input->lendingFile, result.recordsPerPage);
    const bool written = out.Flush();
    // Close stands first in the condition so that it runs even when the flush failed; with the
    // operands swapped, a failed flush would skip it.
    if (!sink->Close() || !written) {
      ui.Box(kErrorWritingOutput, kAdminLogCaption, MB_ICONSTOP, kOwnedByDialog);
      ui.Reply("");
      return result;
    }
  }
  ui.Reply("");
  ui.Box(kAdminLogPrintingComplete, kAdminLogSuccessCaption, MB_OK, kOwnedByDialog);
  return result;
}

}  // namespace dorvik
