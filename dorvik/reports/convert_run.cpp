// The Convert dialog's steps: the default output name, the file check (the
// accepted-files table, the layout flags, the record count) and the
// conversion itself, from the chosen file to "CONVERSION COMPLETE".
#include <cctype>
#include <cstdio>
#include <memory>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/records/admin_trade_records.h"
#include "dorvik/records/order_log_records.h"
#include "dorvik/records/quote_log_records.h"
#include "dorvik/reports/convert_report.h"
#include "dorvik/reports/convert_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"
#include "protocol/trade_rect_log_record.h"

namespace dorvik {
namespace {

using platform::MB_DEFBUTTON2;
using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;
using platform::MB_OK;
using platform::MB_YESNO;

// One mebibyte, 1048576 bytes: the buffer size at which LineWriter passes its lines on to the
// sink.
constexpr size_t kWriteChunk = size_t{1} << 20;

// The accepted files, tested in this order; `types` nullptr takes any type.
struct AcceptedFile {
  // Each character is one accepted type letter, so "NV" means 'N' or 'V', not a two-letter type.
  const char* types;
  char kind;
  const char* typeText;
};
// A header matches on both letters. Kinds 'T' and 'B' appear twice, and the type tells the
// ordinary files from the MUNTO ones, so no pair of letters fits two rows.
constexpr AcceptedFile kAcceptedFiles[] = {
    {"NV", 'T', kNormalTradeFileType},       {"NV", 'B', kNormalBrokerQueryFileType},
    {"B", 'B', kMuntoBrokerQueryFileType},   {"B", 'T', kMuntoTradeFileType},
    {"NV", 'A', kAdminTradeFileType},        {"N", 'O', kConvertOrderLogFileType},
    {"N", 'Q', kQuoteLogFileType},           {"N", 'L', kConsolidatedOrderLogFileType},
    {nullptr, 'J', kAdminDeletionLogFileType}, {"S", 'S', kTradeRectificationFileType},
};

// Returns a pointer into the constant table, or nullptr when no row fits. A zero type letter
// matches no list of letters, so only the row without a list can take it.
const AcceptedFile* FindAcceptedFile(char type, char kind) {
  for (const AcceptedFile& row : kAcceptedFiles) {
    if (row.kind != kind) continue;
    if (!row.types || (type != 0 && std::string_view(row.types).find(type) != std::string_view::npos)) return &row;
  }
  return nullptr;
}

// The flags File check sets, and what they make of the layout.
struct FileFacts {
  char type = 0, kind = 0;
  bool shortLayout = false;        // 'N' trades, broker query and admin trades without the lending flag
  bool adminBefore2010 = false;    // admin trades dated before 24 July 2010
  bool orderOldLayout = false;     // order log before 22 November 2003
  bool instRectificationMissing = false;  // order log before 26 May 2007
};

// Must agree with FormatOf, which reads the same flags: the size cuts the file into records and
// the format decides which type each is copied into. An unknown kind gives 0.
int RecordSizeOf(const FileFacts& f) {
  switch (f.kind) {
    case 'T': return f.type == 'B' ? 142 : f.shortLayout ? 132 : 144;
    case 'B': return f.type == 'B' ? 142 : f.shortLayout ? 132 : 160;
    // The short layout is tested first, so the 2010 date matters only for files in the longer
    // layout, where it chooses 168 or 176 bytes.
    case 'A': return f.shortLayout ? kAdminTradeOldRecordSize : f.adminBefore2010 ? kAdminTrade168RecordSize
                                                                                 : kAdminTradeRecordSize;
    case 'O': return f.orderOldLayout ? kOldOrderLogRecordSize : kOrderLogRecordSize;
    case 'Q': return kQuoteLogRecordSize;
    case 'L': return kConsolidatedOrderRecordSize;
    case 'J': return kAdminDeletionLogEntrySize;
    case 'S': return static_cast<int>(sizeof(TradeRectLogRecord));
    default: return 0;
  }
}

// The converter the header's type letter chooses.
ConvertFormat FormatOf(const FileFacts& f) {
  // Type 'B' is settled first because its kinds 'T' and 'B' have their own line formats, apart
  // from those of the ordinary files with the same kinds.
  if (f.type == 'B') return f.kind == 'T' ? ConvertFormat::kMuntoTrade : ConvertFormat::kMuntoBrokerQuery;
  // The table row for kind 'J' accepts any type, so a header of 'X' and 'J' finds a row and still
  // ends here with kNone. RunConvert therefore tests the format as well as the row.
  if (f.type != 'N' && f.type != 'V' && f.type != 'J' && f.type != 'S') return ConvertFormat::kNone;
  switch (f.kind) {
    case 'T': return f.shortLayout ? ConvertFormat::kTrade132 : ConvertFormat::kTrade144;
    case 'B': return f.shortLayout ? ConvertFormat::kBrokerQuery132 : ConvertFormat::kBrokerQuery160;
    case 'A': return f.shortLayout ? ConvertFormat::kAdminTradeOld : ConvertFormat::kAdminTrade;
    case 'O': return ConvertFormat::kOrderLog;
    case 'Q': return ConvertFormat::kQuoteLog;
    case 'L': return ConvertFormat::kConsolidatedOrders;
    case 'J': return ConvertFormat::kAdminDeletionLog;
    case 'S': return ConvertFormat::kTradeRectification;
    default: return ConvertFormat::kNone;
  }
}

// Compares without regard to case, so "a.dat" and "A.DAT" count as one name. The length test comes
// first because the loop indexes both texts. The cast to unsigned char is needed since
// std::toupper is undefined for negative values other than EOF.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string FileInformation(const std::string& name, const char* typeText, const protocol::ExportFileHeader& h,
                            uint64_t records) {
  return FormatRow(kConvertFileInformation,
                   {name, std::string(typeText), int64_t{h.memberId}, int64_t{h.traderId}, int64_t{h.century},
                    int64_t{h.year}, int64_t{h.month}, int64_t{h.day}, int64_t{h.hour}, int64_t{h.minute},
                    int64_t{h.second}, static_cast<int64_t>(records)});
}

// Writes the lines in large pieces; false at the first failed write.
class LineWriter {
 public:
  // Keeps a reference, so the sink must outlive the writer. The extra 4096 bytes leave room for
  // the line that crosses the limit, so that it need not make the buffer grow.
  explicit LineWriter(ReportSink& sink) : sink_(sink) { buffer_.reserve(kWriteChunk + 4096); }
  std::string& Buffer() { return buffer_; }
  // Below the limit this returns true without writing. From the limit on, its result is that of
  // Flush, so false means a failed write.
  bool MaybeFlush() { return buffer_.size() < kWriteChunk || Flush(); }
  // An empty buffer makes no call to the sink. After a failed write the buffer keeps its text.
  bool Flush() {
    if (!buffer_.empty() && !sink_.Write(buffer_)) return false;
    buffer_.clear();
    return true;
  }

 private:
  ReportSink& sink_;
  std::string buffer_;
};

}  // namespace

ConvertFileLetters ReadConvertFileLetters(const std::filesystem::path& path) {
  ConvertFileLetters letters;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return letters;
  unsigned char two[2] = {0, 0};
  const size_t got = std::fread(two, 1, 2, f);
  std::fclose(f);
  letters.opened = true;
  // A file with fewer than two bytes still counts as opened, with both letters left at 0. The
  // first byte is the type and the second the kind.
  if (got == 2) letters.type = static_cast<char>(two[0]), letters.kind = static_cast<char>(two[1]);
  return letters;
}

std::string DefaultConvertOutputName(const std::string& name, const ConvertFileLetters& letters) {
  std::string n = name;
  // Changes the third character from the end to '0': "ABCD.TXT" becomes "ABCD.0XT". Names of one
  // or two characters stay as they are.
  auto thirdFromEndZero = [&] {
    if (n.size() > 2) n[n.size() - 3] = '0';
    return n;
  };
  if (!letters.opened) return thirdFromEndZero();
  // Sets the second character to 'G', removes the fourth from the end and adds ".DAT":
  // "ABCDEF.123" becomes "AGCDEF123.DAT". Type 'S' takes this rule whatever its kind, so it is
  // tested before the switch.
  if (letters.type == 'S' || letters.kind == 'O' || letters.kind == 'Q') {
    if (n.size() < 5) return n;
    n[1] = 'G';
    n.erase(n.size() - 4, 1);
    return n + ".DAT";
  }
  switch (letters.kind) {
    case 'T': return thirdFromEndZero();
    case 'B':
      // Replaces the last three characters, dot untouched: "ABCD.123" becomes "ABCD.DAT".
      if (n.size() >= 3) n.replace(n.size() - 3, 3, "DAT");
      return n;
    // Keeps the third to eighth characters: "ABCDEFGH.X" becomes "COLCDEFGH.DAT". A name under
    // eight characters could not supply all six.
    case 'L': return n.size() >= 8 ? "COL" + n.substr(2, 6) + ".DAT" : n;
    default: return thirdFromEndZero();
  }
}

ConvertEnd RunConvert(const ConvertInput* input, const ConvertOptions& options, const SinkOpener& open, ReportUi& ui) {
  ui.Reply("");
  // Every way out of RunConvert goes through here, success included: the message box, then the
  // reply line, then the end state for the dialog.
  auto refuse = [&](const char* text, const char* reply, const char* caption, uint32_t icon, ConvertEnd end) {
    ui.Box(text, caption, icon, kOwnedByDialog);
    ui.Reply(reply);
    return end;
  };
  // 2-3. The input.
  if (!input)
    return refuse(kInputRequired, kInputRequired, kConvertCaption, MB_ICONSTOP, ConvertEnd::kReset);
  InputFile file;
  if (!ReadInputFile(input->path, &file))
    return refuse(kErrorOpeningBinaryFile, kErrorOpeningBinaryFileReply, kConvertCaption, MB_ICONSTOP,
                  ConvertEnd::kReset);
  // 4-5. The output's name (the file itself is opened only after the check).
  if (SameName(options.outName, input->name))
    return refuse(kSameInputAndOutput, kSameInputAndOutput, kConvertCaption, MB_ICONEXCLAMATION, ConvertEnd::kReset);
  // This working copy is the name that is checked and later handed to `open`.
  std::string outName = options.outName;
  switch (CheckOutputName(outName)) {
    case OutputNameCheck::kEmpty:
      return refuse(kConvertGiveOutFileName, kConvertGiveOutFileNameReply, kConvertCaption, MB_ICONSTOP,
                    ConvertEnd::kResetHidingFormats);
    case OutputNameCheck::kInvalid:
      return refuse(kInvalidOutFileName, kInvalidOutFileName, kConvertCaption, MB_ICONSTOP,
                    ConvertEnd::kResetHidingFormats);
    case OutputNameCheck::kOk: break;
  }
  // 6. File check: the layout flags.
  const bool whole = file.size >= sizeof(protocol::ExportFileHeader);
  const protocol::ExportFileHeader h = whole ? file.header : protocol::ExportFileHeader{};
  const bool lending = input->lendingFile;
  FileFacts facts;
  facts.type = static_cast<char>(h.fileType);
  facts.kind = static_cast<char>(h.fileKind);
  ConvertLayout layout;
  layout.lendingFile = lending;
  layout.header = h;
  layout.adminFormat = options.adminFormat;
  layout.orderRecordKind = options.orderRecordKind;
  // The second button is the default, so pressing Enter at once answers No. Files for which the
  // question is not asked keep `scripGroup` true.
  auto askScripGroup = [&](const char* caption) {
    return ui.Box(kGroupQuestion, caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, kOwnedByDialog) == platform::IDYES;
  };
  const bool ownLayouts = facts.type == 'N' || facts.type == 'V';
  if (!lending && ownLayouts && (facts.kind == 'T' || facts.kind == 'B' || facts.kind == 'A')) {
    // Type 'N' has the short layout and 'V' the long one. Lending files skip this block, so they
    // keep the long layout and `oldFile` false.
    facts.shortLayout = facts.type != 'V';
    if (facts.type == 'V' && facts.kind == 'T') layout.scripGroup = askScripGroup(kTradesQuestionCaption);
    if (facts.type == 'V' && facts.kind == 'B') layout.scripGroup = askScripGroup(kBrokerQueryQuestionCaption);
    // The check must run before the next line, which reads its result from the shared report state
    // at the same selector.
    CheckFileCutoverDate(h, static_cast<int>(CutoverSelector::kConvert));
    layout.oldFile = Reports().oldLayout[static_cast<size_t>(CutoverSelector::kConvert)];
    if (facts.kind == 'A') facts.adminBefore2010 = HeaderDatedBefore(h, 2010, 7, 24);
  }
  if (!lending && facts.kind == 'O') {
    facts.orderOldLayout = HeaderDatedBefore(h, 2003, 11, 22);
    facts.instRectificationMissing = HeaderDatedBefore(h, 2007, 5, 26);
  }
  const AcceptedFile* row = whole ? FindAcceptedFile(facts.type, facts.kind) : nullptr;
  layout.format = row ? FormatOf(facts) : ConvertFormat::kNone;
  if (!row || layout.format == ConvertFormat::kNone)
    return refuse(kNoFileInfo, kNoFileInfo, kConvertCaption, MB_ICONSTOP, ConvertEnd::kReset);
  if (facts.kind == 'O') {
    // A log dated 2005 refuses just the institution choice. One dated 2002 refuses both, and for
    // 'I' this test answers first with its own message.
    if (options.orderRecordKind == 'I' && facts.instRectificationMissing)
      return refuse(kConvertInstRectificationMissing, "", "ERROR", MB_ICONEXCLAMATION, ConvertEnd::kResetHidingFormats);
    if (options.orderRecordKind != 'N' && facts.orderOldLayout)
      return refuse(kConvertClientRectificationMissing, "", "ERROR", MB_ICONEXCLAMATION,
                    ConvertEnd::kResetHidingFormats);
  }
  // The count, and for kdp's order log the records of the chosen kind.
  layout.recordSize = RecordSizeOf(facts);
  uint64_t records = 0;
  CountRecords(file.size, layout.recordSize, &records);
  uint64_t toConvert = records;
  // Only records of the current size carry a kind, so they are read through once to count those of
  // the chosen one. `records` keeps the full number, which the writing loop needs.
  if (layout.format == ConvertFormat::kOrderLog && layout.recordSize == kOrderLogRecordSize) {
    toConvert = 0;
    RecordReader reader(input->path, layout.recordSize);
    std::vector<uint8_t> record;
    for (uint64_t i = 0; i < records; ++i) {
      if (!reader.Next(record))
        return refuse(kConvertErrorReading, kConvertErrorReading, kConvertCaption, MB_ICONSTOP, ConvertEnd::kReset);
      if (DecodeOrderLogRecord(record, layout.recordSize).recordKind == options.orderRecordKind) ++toConvert;
    }
  }
  if (toConvert == 0)
    return refuse(kZeroRecordsCannotConvert, kZeroRecordsCannotConvert, kConvertCaption, MB_ICONINFORMATION,
                  ConvertEnd::kCancelled);
  // Shows the number of records that will give a line: for 100 records with 12 of the chosen kind
  // it says 12.
  ui.Box(FileInformation(input->name, row->typeText, h, toConvert), "FILE INFORMATION", MB_OK | MB_ICONINFORMATION,
         kOwnedByDialog);
  ui.Reply("");
  // 7. The output, then every record's line.
  std::unique_ptr<ReportSink> sink = open(outName);
  if (!sink)
    return refuse(kConvertErrorOpeningOutput, kConvertErrorOpeningOutput, kConvertCaption, MB_ICONSTOP,
                  ConvertEnd::kResetHidingFormats);
  LineWriter out(*sink);
  // A fresh reader starts again at the first record, as the counting pass has used up its own.
  RecordReader reader(input->path, layout.recordSize);
  std::vector<uint8_t> record;
  // Runs over all records, not `toConvert`, since those of another kind lie between the wanted
  // ones and add nothing to the buffer.
  for (uint64_t i = 0; i < records; ++i) {
    // The lines made so far are still written and the sink closed. Their results are ignored
    // because the read error is the one reported.
    if (!reader.Next(record)) {
      (void)out.Flush();
      (void)sink->Close();
      return refuse(kConvertErrorReading, kConvertErrorReading, kConvertCaption, MB_ICONSTOP, ConvertEnd::kReset);
    }
    AppendConvertLine(out.Buffer(), layout, record);
    if (!out.MaybeFlush()) {
      (void)sink->Close();
      return refuse(kConvertErrorWriting, kConvertErrorWriting, kConvertCaption, MB_ICONSTOP, ConvertEnd::kReset);
    }
  }
  // The last lines are still in the buffer and must go out before Close. The result is kept aside
  // so that the sink is closed even when this write fails.
  const bool written = out.Flush();
  if (!sink->Close() || !written)
    return refuse(kConvertErrorWriting, kConvertErrorWriting, kConvertCaption, MB_ICONSTOP, ConvertEnd::kReset);
  // Success is reported only after Close has succeeded too, through the same helper as the
  // refusals.
  return refuse(kConversionComplete, kConversionComplete, kConvertCaption, MB_ICONEXCLAMATION, ConvertEnd::kComplete);
}

}  // namespace dorvik
