// The auction files' words and sizes, the money records' section letters,
// the three comparators and their sorts, and the money file's offer status
// file.
#include <algorithm>
#include <cctype>
#include <numeric>

#include "dorvik/reports/auction_report.h"
#include "common/upper_text.h"

namespace dorvik {
namespace {

// Names and sizes the auction files by report kind, finds the offer status file that belongs to a
// money file, and puts loaded records in print order. The comparators return a negative, zero or
// positive number through Sign, which needs nothing but operator<, and the sorts read a negative
// result as "comes first". Money records are sorted together with their section letters, so the
// letters have to be worked out beforehand, one per record and in the same order.
template <class T>
int Sign(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

const char* AuctionFileWord(AuctionKind kind) {
  switch (kind) {
    case AuctionKind::kMoney: return "MONY";
    case AuctionKind::kDelivery: return "DELY";
    case AuctionKind::kOfferStatus: return "OFFS";
    case AuctionKind::kCloseOut: return "CLBD";
    case AuctionKind::kEntitlements: return "ENTL";
  }
  return "";
}

size_t AuctionRecordSize(AuctionKind kind) {
  switch (kind) {
    case AuctionKind::kMoney: return kAuctionMoneySize;
    case AuctionKind::kDelivery: return kAuctionDeliverySize;
    case AuctionKind::kOfferStatus: return kAuctionOfferSize;
    case AuctionKind::kCloseOut: return kAuctionCloseOutSize;
    case AuctionKind::kEntitlements: return kAuctionEntitlementSize;
  }
  return 0;
}

bool AuctionPathHoldsWord(const std::filesystem::path& path, AuctionKind kind) {
  return UpperText(path.string()).find(AuctionFileWord(kind)) != std::string::npos;
}

// Whole codes are matched before the first character counts, so "CB" gives 'Z' and "CC" gives 'A'
// instead of both giving 'C', and "DI" stays out of 'D'. An empty type gives '\0'.
char MoneySectionLetter(const std::string& entryType) {
  for (const char* code : {"DI", "CB", "CM", "SD", "OT", "RR"})
    if (entryType == code) return 'Z';
  if (entryType == "CC") return 'A';
  return entryType.empty() ? '\0' : entryType[0];
}

int CompareMoneyRecords(const AuctionMoney& a, char la, const AuctionMoney& b, char lb, AuctionSort sort) {
  // Under the two member sorts every pair is equal, so the records are not grouped by letter
  // either.
  if (sort != AuctionSort::kScripName && sort != AuctionSort::kScripCode) return 0;
  auto key = [&] {
    return sort == AuctionSort::kScripName ? Sign(a.scripName, b.scripName) : Sign(a.scripCode, b.scripCode);
  };
  // 'B' and 'C' form one group and mix by key: a 'C' record with scrip code 100 comes before a 'B'
  // record with 200. Between other differing letters the letter alone decides.
  const bool buyerGroup = (la == 'B' && lb == 'C') || (la == 'C' && lb == 'B');
  if (!buyerGroup && la != lb) return la < lb ? -1 : 1;
  return key();
}

int CompareDeliveryRecords(const AuctionDelivery& a, const AuctionDelivery& b, AuctionSort sort) {
  int c = 0;
  switch (sort) {
    case AuctionSort::kScripName: c = Sign(a.scripName, b.scripName); break;
    case AuctionSort::kScripCode: c = Sign(a.scripCode, b.scripCode); break;
    case AuctionSort::kMemberId: c = Sign(a.oppositeMemberId, b.oppositeMemberId); break;
    case AuctionSort::kOppMemberId: c = Sign(a.oppositeMemberName, b.oppositeMemberName); break;
  }
  // Records with equal keys go by rising delivery order id.
  return c != 0 ? c : Sign(a.deliveryOrderId, b.deliveryOrderId);
}

int CompareOfferStatusRecords(const AuctionOffer& a, const AuctionOffer& b, AuctionSort sort) {
  int c = 0;
  if (sort == AuctionSort::kScripName) c = Sign(a.scripName, b.scripName);
  else if (sort == AuctionSort::kScripCode) c = Sign(a.scripCode, b.scripCode);
  else return 0;
  // Equal scrips go by rising offer rate; the member sorts have returned 0 before this tie-break.
  return c != 0 ? c : Sign(a.offerRate, b.offerRate);
}

void SortMoneyRecords(std::vector<AuctionMoney>& records, std::vector<char>& letters, AuctionSort sort) {
  // Sorting indexes instead of records lets one permutation be applied to both vectors, which
  // keeps letters[i] the letter of records[i].
  std::vector<size_t> order(records.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t i, size_t j) {
    return CompareMoneyRecords(records[i], letters[i], records[j], letters[j], sort) < 0;
  });
  std::vector<AuctionMoney> sorted;
  std::vector<char> sortedLetters;
  sorted.reserve(records.size());
  sortedLetters.reserve(records.size());
  for (size_t i : order) {
    sorted.push_back(std::move(records[i]));
    sortedLetters.push_back(letters[i]);
  }
  records = std::move(sorted);
  letters = std::move(sortedLetters);
}

void SortDeliveryRecords(std::vector<AuctionDelivery>& records, AuctionSort sort) {
  std::sort(records.begin(), records.end(), [&](const AuctionDelivery& a, const AuctionDelivery& b) {
    return CompareDeliveryRecords(a, b, sort) < 0;
  });
}

void SortOfferStatusRecords(std::vector<AuctionOffer>& records, AuctionSort sort) {
  std::sort(records.begin(), records.end(), [&](const AuctionOffer& a, const AuctionOffer& b) {
    return CompareOfferStatusRecords(a, b, sort) < 0;
  });
}

std::filesystem::path MatchingOfferStatusFile(const std::filesystem::path& moneyFile) {
  const std::string name = moneyFile.filename().string();
  if (name.size() < 12) return {};
  // Only positions counted from the end matter, extension included: "MONY1234.DAT" becomes
  // "OFFS1234.DAT", and anything before the last twelve characters is kept.
  const std::string wanted = UpperText(name.substr(0, name.size() - 12) + "OFFS" + name.substr(name.size() - 8));
  std::error_code ec;
  const std::filesystem::path folder = moneyFile.has_parent_path() ? moneyFile.parent_path() : ".";
  // A folder that cannot be read ends the loop through ec and gives an empty path, not an
  // exception.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (UpperText(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path();
  return {};
}

}  // namespace dorvik
