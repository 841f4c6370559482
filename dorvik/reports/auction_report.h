// The auction reports of `AUCRPT`: from the auction files ("MONY", "DELY",
// "OFFS", "CLBD", "ENTL" + eight characters) the money statement with its
// offer status part and NET POSITION page, the delivery statement, the
// offer status statement, the BDA details and the rejected entitlements.
// The header, the record count and (for the money statement) the matching
// "OFFS" file are checked before the output opens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/auction_records.h"

namespace dorvik {

inline constexpr int kAuctionCommand = 20008;
inline constexpr int kAuctionSelector = 2222;

enum class AuctionKind { kMoney = 1, kDelivery, kOfferStatus, kCloseOut, kEntitlements };
enum class AuctionSort { kScripName, kScripCode, kMemberId, kOppMemberId };

// The file word of a report kind and its record size.
const char* AuctionFileWord(AuctionKind kind);
size_t AuctionRecordSize(AuctionKind kind);
// The upper-cased copy of `path` holds the kind's word (anywhere, folders too).
bool AuctionPathHoldsWord(const std::filesystem::path& path, AuctionKind kind);

// What every auction report prints in its headings.
struct AuctionPrint {
  AuctionHeader header;
  bool lendingFile = false;
  bool lendingAuctionFile = false;
  int linesPerPage = 40;
  std::string runDate;  // "%d/%m/%Y"
  AuctionSort sort = AuctionSort::kScripName;
  bool WithBdc() const { return header.kindLetter() == 'X' || header.kindLetter() == 'Y'; }
};

// The section letter of a money record: 'Z' for the entitlement codes, 'A'
// for "CC", else the first character of its entry type.
char MoneySectionLetter(const std::string& entryType);
int CompareMoneyRecords(const AuctionMoney& a, char letterA, const AuctionMoney& b, char letterB, AuctionSort sort);
int CompareDeliveryRecords(const AuctionDelivery& a, const AuctionDelivery& b, AuctionSort sort);
int CompareOfferStatusRecords(const AuctionOffer& a, const AuctionOffer& b, AuctionSort sort);
// The same orders as sorts (equal keys free).
void SortMoneyRecords(std::vector<AuctionMoney>& records, std::vector<char>& letters, AuctionSort sort);
void SortDeliveryRecords(std::vector<AuctionDelivery>& records, AuctionSort sort);
void SortOfferStatusRecords(std::vector<AuctionOffer>& records, AuctionSort sort);

// The offer status file of a money file: in its folder, the name with
// "OFFS" in place of the four characters twelve before its end, found
// without regard to case; empty when there is none.
std::filesystem::path MatchingOfferStatusFile(const std::filesystem::path& moneyFile);
// That file's records after its 62-byte header; false when there is no
// such file or it holds no header.
bool OpenMatchingOfferStatusFile(const std::filesystem::path& moneyFile, std::vector<AuctionOffer>* offers);

// The loaded records of one print, of the kind's file.
struct AuctionRecords {
  std::vector<AuctionMoney> money;
  std::vector<AuctionOffer> offers;
  std::vector<AuctionDelivery> deliveries;
  std::vector<AuctionCloseOut> closeOuts;
  std::vector<AuctionRejectedEntitlement> entitlements;
};
// The report of `kind` over its records.
void PrintAuctionReportBody(ReportWriter& out, const AuctionPrint& p, AuctionKind kind, AuctionRecords records);

// The reports over loaded records.
void PrintMoneyStatement(ReportWriter& out, const AuctionPrint& p, std::vector<AuctionMoney> records,
                         const std::vector<AuctionOffer>& offers);
// The offer status statement from page `*page`; the last page used in
// `*page`. `inMoney`: the money statement's titles, the records unsorted.
void PrintOfferStatusReport(ReportWriter& out, const AuctionPrint& p, std::vector<AuctionOffer> offers,
                               bool inMoney, int* page);
void PrintDeliveryStatement(ReportWriter& out, const AuctionPrint& p, std::vector<AuctionDelivery> records);
void PrintCloseOutStatement(ReportWriter& out, const AuctionPrint& p, const std::vector<AuctionCloseOut>& records);
void PrintRejectedEntitlements(ReportWriter& out, const AuctionPrint& p,
                               const std::vector<AuctionRejectedEntitlement>& records);

struct AuctionOptions {
  std::filesystem::path path;  // empty: no file chosen
  bool lendingFile = false, lendingAuctionFile = false;
  AuctionKind kind = AuctionKind::kMoney;
  AuctionSort sort = AuctionSort::kScripName;
  std::string linesPerPage = "40";
  bool toFile = false;
  std::string outName;
  std::filesystem::path outputFolder;
  std::string runDate;
};
// One Print: kComplete after "PRINTING COMPLETE", else kReset. `PartitionSort`
// of the records is std::sort over the same comparators.
RunResult PrintAuctionReport(const AuctionOptions& options, const SinkOpener& open, ReportUi& ui);

}  // namespace dorvik
