// One print of the auction report dialog: the options, the file's word,
// size, header and count, the money file's offer status file, the records,
// then the output and the report.
#include <fstream>
#include <new>

#include "dorvik/reports/auction_report.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kAuctionRunCaption = "AUCTION REPORT PRINTING";

// The records after the header, `count` at most; false when one could not be read.
template <class Record, class Decode>
bool ReadRecords(std::ifstream& in, size_t size, uint64_t count, Decode decode, std::vector<Record>& out) {
  // One buffer serves every pass, so decode must copy out what it needs before the next read
  // overwrites the bytes.
  std::vector<uint8_t> bytes(size);
  for (uint64_t i = 0; i < count; ++i) {
    // A short read ends the loop at once, but the records already decoded stay in out. A caller
    // that ignores the result therefore goes on with that shorter list.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return false;
    out.push_back(decode(bytes));
  }
  return true;
}

}  // namespace

// Fills offers from the offer status file that belongs to the money file. True means that file was
// found and its header could be read; it does not promise that there are any records. The header
// is read only to move past it and is not decoded.
bool OpenMatchingOfferStatusFile(const std::filesystem::path& moneyFile, std::vector<AuctionOffer>* offers) {
  const std::filesystem::path offerFile = MatchingOfferStatusFile(moneyFile);
  if (offerFile.empty()) return false;
  std::ifstream in(offerFile, std::ios::binary);
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(offerFile, ec);
  std::vector<uint8_t> header(kAuctionHeaderSize);
  // The size test also guards the subtraction below: both values are unsigned, so a file shorter
  // than the header would wrap to a huge record count.
  if (!in || ec || size < kAuctionHeaderSize ||
      !in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size())))
    return false;
  // Integer division leaves out a trailing fragment shorter than one record. The result is not
  // checked, so offers holds whatever could be read.
  ReadRecords(in, kAuctionOfferSize, (size - kAuctionHeaderSize) / kAuctionOfferSize, DecodeAuctionOffer, *offers);
  return true;
}

// Takes the records by value, so that the lists a printer sorts or consumes can be moved on
// without a copy. Only the list matching kind is used, except for the money statement, which also
// needs the offers.
void PrintAuctionReportBody(ReportWriter& out, const AuctionPrint& p, AuctionKind kind, AuctionRecords r) {
  switch (kind) {
    case AuctionKind::kMoney: PrintMoneyStatement(out, p, std::move(r.money), r.offers); break;
    case AuctionKind::kOfferStatus: {
      // The offer status printer advances the page number through a pointer, so a standalone
      // report needs its own counter starting at 1.
      int page = 1;
      PrintOfferStatusReport(out, p, std::move(r.offers), false, &page);
      break;
    }
    case AuctionKind::kDelivery: PrintDeliveryStatement(out, p, std::move(r.deliveries)); break;
    case AuctionKind::kCloseOut: PrintCloseOutStatement(out, p, r.closeOuts); break;
    case AuctionKind::kEntitlements: PrintRejectedEntitlements(out, p, r.entitlements); break;
  }
}

// Runs the checks in a fixed order: options, path, file, header, records, output name, sink. The
// output is opened only after the input has been loaded, so a bad input file never leads to a sink
// being opened.
RunResult PrintAuctionReport(const AuctionOptions& o, const SinkOpener& open, ReportUi& ui) {
  ui.Reply("");
  ui.Busy(true);
  // Each early return hands back this kReset value; only the last step changes it to kComplete.
  RunResult result{RunEnd::kReset, 40};
  auto box = [&](std::string_view text, std::string_view caption, uint32_t icon, bool owned = true) {
    ui.Box(text, caption, icon, owned);
    ui.Reply(" ");
    ui.Reply(text);
  };
  // Common way out after a failure: shows the message, ends the busy state and returns the result
  // as it stands. The busy state must be ended on each return path, since it was set at the top.
  auto fail = [&](std::string_view text, std::string_view caption, uint32_t icon) {
    if (!text.empty()) box(text, caption, icon);
    ui.Busy(false);
    return result;
  };
  // A bad line count does not stop the run. The user is warned and printing continues with 40.
  if (!ReadLinesPerPage(o.linesPerPage, 40, &result.linesPerPage)) {
    box("Lines per page cannot be '>40' or '<1'", kAuctionRunCaption, MB_ICONEXCLAMATION, false);
    result.linesPerPage = 40;
  }
  if (o.path.empty()) return fail(kInputRequired, kAuctionRunCaption, MB_ICONSTOP);
  if (!AuctionPathHoldsWord(o.path, o.kind)) return fail("Invalid FileName", kAuctionRunCaption, MB_ICONSTOP);
  std::ifstream in(o.path, std::ios::binary);
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(o.path, ec);
  if (!in || ec) return fail("Error In Opening Auction Report File", kAuctionRunCaption, MB_ICONEXCLAMATION);
  if (size == 0) return fail("No Records Present! Cannot Print File", kAuctionRunCaption, MB_ICONEXCLAMATION);
  std::vector<uint8_t> headerBytes(kAuctionHeaderSize);
  // A full header read also shows that size is at least kAuctionHeaderSize, so the subtraction for
  // count cannot wrap.
  if (!in.read(reinterpret_cast<char*>(headerBytes.data()), static_cast<std::streamsize>(headerBytes.size())))
    return fail("Could not Read Header from File", "", 0);
  // Whole records only. A file with just a header, or a header and less than one record, gives 0
  // and is refused below.
  const uint64_t count = (size - kAuctionHeaderSize) / AuctionRecordSize(o.kind);
  if (count == 0) return fail("No Records Found ", kAuctionRunCaption, MB_ICONEXCLAMATION);

  AuctionPrint p;
  p.header = DecodeAuctionHeader(headerBytes);
  p.lendingFile = o.lendingFile;
  p.lendingAuctionFile = o.lendingAuctionFile;
  p.linesPerPage = result.linesPerPage;
  p.runDate = o.runDate;
  p.sort = o.sort;
  AuctionRecords r;
  // These are references into r, so filling them in the switch fills the struct that is later
  // moved into the printer.
  std::vector<AuctionMoney>& money = r.money;
  std::vector<AuctionOffer>& offers = r.offers;
  std::vector<AuctionDelivery>& deliveries = r.deliveries;
  std::vector<AuctionCloseOut>& closeOuts = r.closeOuts;
  std::vector<AuctionRejectedEntitlement>& entitlements = r.entitlements;
  try {
    switch (o.kind) {
      case AuctionKind::kMoney: {
        if (!ReadRecords(in, kAuctionMoneySize, count, DecodeAuctionMoney, money))
          return fail("Error Reading File ", kAuctionRunCaption, MB_ICONEXCLAMATION);
        // A money statement cannot be printed without its offers. The box and the reply line carry
        // different texts here, which is why fail() is not used.
        if (!OpenMatchingOfferStatusFile(o.path, &offers)) {
          ui.Box("No Offer status file available\nCan't proceed with Money statement printing\nDownload reports again",
                 "", 0, true);
          ui.Reply("No Offer status file available");
          ui.Busy(false);
          return result;
        }
        break;
      }
      case AuctionKind::kOfferStatus:
        ReadRecords(in, kAuctionOfferSize, count, DecodeAuctionOffer, offers);
        break;
      case AuctionKind::kDelivery:
        ReadRecords(in, kAuctionDeliverySize, count, DecodeAuctionDelivery, deliveries);
        break;
      case AuctionKind::kCloseOut:
        if (!ReadRecords(in, kAuctionCloseOutSize, count, DecodeAuctionCloseOut, closeOuts))
          return fail("ERROR reading Close Out statement file", "", 0);
        break;
      case AuctionKind::kEntitlements:
        if (!ReadRecords(in, kAuctionEntitlementSize, count, DecodeAuctionEntitlement, entitlements))
          return fail("ERROR reading Close Out statement file", "", 0);
        break;
    }
  } catch (const std::bad_alloc&) {
    // Covers the vectors growing while records are loaded; the printing further down is outside
    // this try block.
    ui.Box("Auction Report Data: Memory Allocation Failure", "Error", MB_ICONSTOP, false);
    ui.Busy(false);
    return result;
  }

  // The name is cut to 14 characters before it is checked, so the check and the opener see the
  // same text.
  std::string name = o.toFile ? o.outName.substr(0, 14) : std::string("prn");
  switch (CheckOutputName(name)) {
    case OutputNameCheck::kEmpty: return fail("Error In Opening OutFile", kAuctionRunCaption, MB_ICONEXCLAMATION);
    case OutputNameCheck::kInvalid: return fail("Invalid Characters in OutFile Name", kAuctionRunCaption, MB_ICONEXCLAMATION);
    case OutputNameCheck::kOk: break;
  }
  // Compared before open() is called, so a name that leads back to the input file is refused while
  // no sink exists yet.
  if (!IsPrinterName(name) && NamesInput(o.path, o.outputFolder, name))
    return fail(kSameInputAndOutput, kAuctionRunCaption, MB_ICONSTOP);
  std::unique_ptr<ReportSink> sink = open(name);
  if (!sink) return fail("Error In Opening OutFile", kAuctionRunCaption, MB_ICONEXCLAMATION);
  bool ok = false;
  {
    // The inner block destroys the writer before the sink is closed, as the writer refers to the
    // sink. Flush comes first so that its result can be kept.
    ReportWriter out(*sink);
    PrintAuctionReportBody(out, p, o.kind, std::move(r));
    ok = out.Flush();
  }
  // Close stands on the left so that it runs even when the flush failed; with the operands
  // swapped, a false ok would skip it.
  ok = sink->Close() && ok;
  if (!ok) return fail(kErrorWritingOutput, kAuctionRunCaption, MB_ICONSTOP);
  ui.Busy(false);
  box("PRINTING COMPLETE", kAuctionRunCaption, MB_ICONEXCLAMATION);
  result.end = RunEnd::kComplete;
  return result;
}

}  // namespace dorvik
