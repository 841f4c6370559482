/*
 * Saves the collected rows of one report kind as a binary report file and, for the kinds that have
 * one, a CSV text file. SaveAuctionReport drives the work: it looks the kind up, builds both file
 * names from the auction's context, then writes the header and the raw records. The CSV lines are
 * made from the same records, each copied back into its struct and formatted column by column. The
 * rows belong to the stores and must still be held while a save runs; nothing here frees them. The
 * outcome carries the texts for the window to show, so no box is opened from here.
 */
#include "workstation/dormant/auctionreports/auction_report_files.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/files/install_path.h"
#include "protocol/byte_reader.h"

using namespace protocol;

namespace {

// Closes the file on each return path of SaveAuctionReport. The result of fclose is dropped here,
// so a late write error has to be caught by a flush before the file goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Paise as rupees "%ld.%02ld"; a negative amount keeps one sign in front
// ("-1.50", not "-1.-50").
std::string Rupees(int64_t paise) {
  // 32 bytes are enough: the longest 64-bit amount takes 21 characters with its sign and point.
  // -150 has magnitude 150 and gives "-1.50"; 5 gives "0.05".
  char text[32];
  const int64_t magnitude = paise < 0 ? -paise : paise;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", paise < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                static_cast<long long>(magnitude % 100));
  return text;
}
// A rupee part and a two-digit paise part as they stand.
std::string RupeesAndPaise(int32_t rupees, uint16_t paise) {
  // The sign comes from the rupee part alone, and the paise are padded but not carried over: 12
  // and 5 give "12.05".
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%02ld", long(rupees), long(paise));
  return text;
}

// Taking the array by reference keeps the field's length, which a plain pointer would lose. A
// field may be full with no NUL, as the scrip name "Not Available" is.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(FixedText(field));
}
// A zero flag becomes a blank, so that no NUL byte gets into the text file.
char Letter(char c) { return c ? c : ' '; }

// Copies the record out instead of casting the pointer, so neither alignment nor aliasing matters.
// The row must hold at least sizeof(Record) bytes.
template <class Record>
Record RowAs(const uint8_t* row) {
  Record r;
  std::memcpy(&r, row, sizeof r);
  return r;
}

std::string Join(std::initializer_list<std::string> values) {
  std::string out;
  for (const std::string& v : values) {
    if (!out.empty()) out += ", ";
    out += v;
  }
  return out;
}
std::string N(int64_t v) { return std::to_string(v); }

}  // namespace

std::string FileSafeNotice(std::string_view notice) {
  std::string out;
  for (char c : notice) {
    // The cast is needed because isalnum is undefined for negative char values. "X12/2024" becomes
    // "X122024".
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
  }
  return out;
}

std::string AuctionReportFileName(const AuctionReportKindInfo& kind, const AuctionReportContext& context) {
  char name[32];
  // The number is cut to three characters before it is cleaned, so "X/1" gives "X1" and the name's
  // last part can be shorter than three.
  const std::string notice = FileSafeNotice(context.noticeNumber.substr(0, 3));
  std::snprintf(name, sizeof name, "%.4s%02d%02d.%s", kind.fileWord.data(), context.tradingDay % 100,
                context.tradingMonth % 100, notice.c_str());
  return name;
}

std::string AuctionReportCsvName(const AuctionReportKindInfo& kind, const AuctionReportContext& context) {
  // The cut must come before the cleaning, which would drop the '/' it looks for. Without a '/'
  // find returns npos and the whole number is kept.
  const std::string cut = FileSafeNotice(std::string_view(context.noticeNumber).substr(0, context.noticeNumber.find('/')));
  char name[96];
  if (kind.csvFormat.empty()) return {};
  // The format comes from the kind table and must take a long, a long, an int and a string in this
  // order. The remainders keep the digit groups at their width: member 10100 gives "0100".
  std::snprintf(name, sizeof name, std::string(kind.csvFormat).c_str(), long(context.memberId % 10000), long(context.traderId % 1000),
                int(context.auctionNumber), cut.c_str());
  return name;
}

std::filesystem::path AuctionReportFolder(std::string_view exportFolder) {
  return platform::ResolveInstallPath(std::string(exportFolder) + "\\Auction").path;
}

AuctionReportFile AuctionReportFileOf(const AuctionReportKindInfo& kind, const AuctionReportContext& context,
                                      const std::filesystem::path& auctionFolder) {
  AuctionReportFile file;
  file.report = auctionFolder / AuctionReportFileName(kind, context);
  // For a kind without a text file the path stays empty; joining an empty name would give the
  // folder itself.
  if (kind.textFile) file.csv = auctionFolder / AuctionReportCsvName(kind, context);
  return file;
}

// The column order must stay in step with AuctionReportCsvLine, which writes its values in the
// same order. Kinds 4 and 5 have no heading.
std::string AuctionReportCsvHeading(int kind) {
  switch (kind) {
    case 1:
      return "Type, Scrip Name, BDC No., Scrip Code, Quantity, Auction Rate (Rs.), Auction Commission (Rs.), "
             "Debit (Rs.), Standard Rate (Rs.), Close Out Rate (Rs.), Credit (Rs.), Bank Code, Bank Name\n";
    case 2:
      return "Scrip Code, Opposite Member Id, Opposite Member Name, Scrip Name, Sub-ID, Quantity, Delivery Order ID, "
             "BDC No, Standard Rate (Rs.), Client ID, Flag, Delivery Type, Bank Code, Bank Name\n";
    case 3:
      return "Scrip Code, Offer Rate (Rs.), Offer Quantity, Highest Off Rate (Rs.), Selected Quantity, "
             "Standard Rate (Rs.), Close Out Rate (Rs.), Client Id, Scrip Name, Delivery Type\n";
    default:
      return {};
  }
}

std::string AuctionReportCsvLine(int kind, const uint8_t* row) {
  switch (kind) {
    case 1: {
      const auto r = RowAs<MoneyStatementRecord>(row);
      return Join({Text(r.type), Text(r.scripName), N(r.bdcNumber), N(r.scripCode), N(r.quantity),
                   Rupees(r.auctionRate), Rupees(r.auctionCommission), RupeesAndPaise(r.debitRupees, r.debitPaise),
                   Rupees(r.standardRate), Rupees(r.closeOutRate), RupeesAndPaise(r.creditRupees, r.creditPaise),
                   N(r.bankCode), Text(r.bankName)}) +
             "\n";
    }
    case 2: {
      const auto r = RowAs<DeliveryStatementRecord>(row);
      return Join({N(r.scripCode), N(r.oppositeMemberId), Text(r.oppositeMemberName), Text(r.scripName), N(r.subId),
                   N(r.quantity), N(r.deliveryOrderId), N(r.bdcNumber), Rupees(r.standardRate), Text(r.clientId),
                   std::string(1, Letter(r.flag)), Text(r.deliveryType), N(r.bankCode), Text(r.bankName)}) +
             "\n";
    }
    case 3: {
      const auto r = RowAs<OfferStatusRecord>(row);
      // The blank stands before the separator that follows the client id.
      return Join({N(r.scripCode), Rupees(r.offerRate), N(r.offerQuantity), Rupees(r.highestOfferRate),
                   N(r.selectedQuantity), Rupees(r.standardRate), Rupees(r.closeOutRate), Text(r.clientId)}) +
             " ," + Text(r.scripName) + ", " + Text(r.deliveryType) + "\n";
    }
    default:
      return {};
  }
}

AuctionSaveOutcome SaveAuctionReport(const AuctionReportStores& stores, int kind, const AuctionReportContext& context,
                                     const std::filesystem::path& auctionFolder) {
  AuctionSaveOutcome out;
  const AuctionReportKindInfo* k = AuctionReportKind(kind);
  const AuctionReportStore* store = k ? &stores.stores[size_t(kind - 1)] : nullptr;
  if (!k) return out;
  std::error_code ignored;
  std::filesystem::create_directories(auctionFolder, ignored);
  const AuctionReportFile file = AuctionReportFileOf(*k, context, auctionFolder);
  out.file.report = file.report;
  // The count is capped by what the blocks hold: when a growth failed, rowCount 2000 with one
  // block still reads rows 0 to 1999. A store that is not held counts as empty.
  const int32_t rows = store->Held() ? std::min(stores.rowCount, store->Rows()) : 0;

  File report(std::fopen(out.file.report.c_str(), "wb"));
  if (!report) {
    out.box = std::string(k->openFailText);
    return out;
  }
  // No rows is a success, so the caller goes on to the next kind. Opening with "wb" has already
  // emptied the file, which stays at zero length without a header.
  if (rows <= 0) {
    out.statusBox = std::string(k->noRowsText);
    out.ok = true;
    return out;
  }
  File csv;
  if (k->textFile) {
    csv.reset(std::fopen(file.csv.c_str(), "w+"));
    if (csv) out.file.csv = file.csv;
    if (!csv) {
      out.box = std::string(k->csvFailText);
      if (kind != 1) return out;  // the money statement goes on without its text file
    } else {
      const std::string heading = AuctionReportCsvHeading(kind);
      std::fwrite(heading.data(), 1, heading.size(), csv.get());
    }
  }
  // Zero-filled first, and the notice number is copied to at most one byte less than its field, so
  // a NUL always follows it.
  AuctionReportHeader header{};
  header.settlementNumber = context.settlementNumber;
  std::memcpy(header.noticeNumber, context.noticeNumber.data(),
              std::min(context.noticeNumber.size(), sizeof header.noticeNumber - 1));
  header.auctionNumber = context.auctionNumber;
  header.memberId = context.memberId;
  if (std::fwrite(&header, sizeof header, 1, report.get()) != 1) {
    out.box = std::string(k->headerFailText);
    return out;
  }
  // The text is gathered here and written after the last record, so a failed record write leaves
  // the CSV file with its heading alone.
  std::string lines;
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* row = store->Row(i);
    if (csv) lines += AuctionReportCsvLine(kind, row);
    // Rows of one block lie back to back: one write per block.
    if (i % kAuctionReportBlockRows == 0) {
      // With 4500 rows the writes start at rows 0, 2000 and 4000 and take 2000, 2000 and 500
      // records. A longer run would read past the end of a block, since blocks are separate
      // allocations.
      const int32_t run = std::min(kAuctionReportBlockRows, rows - i);
      if (std::fwrite(row, k->recordSize, size_t(run), report.get()) != size_t(run)) {
        out.box = std::string(k->writeFailText);
        return out;
      }
    }
  }
  // A failure here sets the box but does not stop the save: the outcome can be ok and still carry
  // an error text.
  if (csv && std::fwrite(lines.data(), 1, lines.size(), csv.get()) != lines.size()) out.box = std::string(k->csvFailText);
  // Buffered records may reach the disk only now, so the flush has to succeed before the report is
  // called saved.
  if (std::fflush(report.get()) != 0) {
    out.box = std::string(k->writeFailText);
    return out;
  }
  std::string saved(k->savedFormat);
  // Each savedFormat in the kind table needs its "%s"; without it find returns npos and replace
  // throws.
  saved.replace(saved.find("%s"), 2, out.file.report.string());
  out.statusBox = saved;
  out.statusField = std::string(k->downloadedText);
  out.ok = true;
  return out;
}
