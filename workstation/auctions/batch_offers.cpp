/*
 * Checks batch offers and keeps them in one shared book of slots. An offers file line and a fast
 * entry line are cut into fields and go through the same quantity, rate and client checks, each
 * answering with a code: 0 passes, 1 to 101 refuse, 102 to 104 warn but let the offer in.
 * LoadOfferLines takes a file's lines through ParseOfferLine into free slots and gathers a
 * numbered text for each line that got a code. The book has to be allocated first, since nothing
 * can be loaded without slots.
 */
#include "workstation/auctions/batch_offers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/auctions/offer_checks.h"
#include "workstation/market/master_text.h"

namespace {

// Empty fields are dropped, so several blanks between fast entry fields count as one, and the bar
// ending an offers file line adds no field: "A|B|" gives two.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : text) {
    if (c == separator) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

int WarningCode(const BatchOfferServices& s, int32_t quantity, int32_t rate) {
  // The value is reckoned in whole rupees: 10 at 12345 paise is 10 x 123 = 1230. Without a limits
  // service there is no warning.
  const int w = s.warningLimits ? s.warningLimits(quantity, double(quantity) * double(rate / 100)) : 0;
  return w == 1 ? 102 : w == 2 ? 103 : w == 3 ? 104 : 0;
}

// Field 4 of both forms: the client, checked and completed.
int Client(std::string_view field, BatchOfferRecord& slot, const BatchOfferServices& s) {
  const std::string client(TrimBlanks(field));
  if (client.size() > 11) return 100;
  // Length was judged first, so a long client with a blank inside gives 100, not 15.
  if (client.empty() || client.find(' ') != std::string::npos || HasLineBreakingChars(client)) return kOfferNoClient;
  // Starting from the typed id keeps it when there is no service, or when the service accepts
  // without changing it.
  std::string resolved = client;
  if (s.shortClient && !s.shortClient(client, resolved)) return 101;
  slot.clientId = std::string(TrimBlanks(resolved)).substr(0, 11);
  return 0;
}

// Field 2 of both forms: digits and blanks, within the scrip's limits.
int QuantityField(const AuctionTablesState& a, const std::string& field, int32_t index, BatchOfferRecord& slot) {
  if (!ConsistsOnlyOf(field, "0123456789 ")) return 16;
  slot.quantity = std::atoi(field.c_str());
  return CheckOfferQuantity(a, std::atoll(field.c_str()), index);
}

// Four fields make an offer; three lack the client.
int FieldCountCode(size_t fields) {
  if (fields == 3) return kOfferNoClient;
  if (fields < 3) return kOfferTooFewFields;
  if (fields > 4) return kOfferTooManyFields;
  return 0;
}

}  // namespace

BatchOfferBook& BatchOffers() {
  static BatchOfferBook book;
  return book;
}

bool AllocBatchOfferBook(BatchOfferBook& book) {
  // Overwrites whatever the book held, so calling this on a book in use loses its offers.
  book.slots.assign(kBatchOfferSlots + 1, BatchOfferRecord{});
  return true;
}

void FreeBatchOfferBook(BatchOfferBook& book) { book.slots.clear(); }

int FindFreeBatchSlot(const BatchOfferBook& book, int start) {
  // The bound of 500 keeps the spare last slot from being handed out. A freed book has no slots
  // and gives -1.
  for (int i = std::max(0, start); i < kBatchOfferSlots && static_cast<size_t>(i) < book.slots.size(); ++i)
    if (book.slots[static_cast<size_t>(i)].state == 0) return i;
  return -1;
}

void ResetLoadedOffers(BatchOfferBook& book) {
  for (BatchOfferRecord& r : book.slots)
    if (r.state == 2) r = BatchOfferRecord{};
}

void RemoveBatchOffer(BatchOfferBook& book, int row) {
  if (row < 0 || static_cast<size_t>(row) >= book.slots.size()) return;
  // The spare slot moves into slot 499, so the last usable row becomes free. An index past `row`
  // held from before now names the offer that followed.
  for (size_t i = static_cast<size_t>(row); i + 1 < book.slots.size(); ++i) book.slots[i] = book.slots[i + 1];
  book.slots.back() = BatchOfferRecord{};
}

std::string BatchOfferCodeText(int code) {
  switch (code) {
    case 1: return "Invalid Scrip";
    case 2: return "Invalid Scrip - Defaulter can't be a offerer";
    case 3: return "Invalid Quantity - too small";
    case 4: return "Invalid Quantity - too large";
    case 5: return "Invalid Quantity - exceeds total auction qty";
    case 6: return "Invalid Quantity - qty not multiple of market lot";
    case 7: return "Invalid Offer Rate - too small";
    case 8: return "Invalid Offer Rate - too large";
    case 9: return "Invalid Offer Rate - exceeds cutoff rate";
    case 10: return "Invalid Offer Rate - rate not multiple of tick";
    case 11: return "Too few parameters in record";
    case 12: return "Too many parameters in record";
    case 13: return "ScripId too long";
    case 14: return "Invalid Delivery Type";
    case 15: return "Valid Client required for Demat/Physical entry";
    case 16: return "Non-Numeric Quantity";
    case 17: return "Illegal Characters In Rate Field";
    case 100: return "ClientId should not be more than 11 characters";
    case 101: return "ClientID is not present in Short Client List, Please add through Client Profiling.";
    case 102: return "Order Qty exceeds Single Order Quantity Limit";
    case 103: return "Order Value exceeds Single Order Value Limit.";
    case 104: return "Both Single Order Qty and Single Order Value exceeded ";
    default: return {};
  }
}

// On 13 `index` is left as it was and on 1 it is negative, so it may be used only after a 0.
int ValidateAuctionScripId(const AuctionTablesState& a, std::string_view id, int32_t& index) {
  if (id.size() > 11) return 13;
  index = FindAuctionScripById(a, id);
  return index < 0 ? 1 : 0;
}

int ValidateAuctionScripCode(const AuctionTablesState& a, int32_t code, int32_t& index) {
  index = FindAuctionScrip(a, code);
  return index < 0 ? 1 : 0;
}

// `index` must come from a successful scrip check, as it is used without a range test. With 120 on
// auction and a trading unit of 50, 100 passes, 110 gives 6 and 150 gives 5.
int CheckOfferQuantity(const AuctionTablesState& a, int64_t quantity, int32_t index) {
  const AuctionScripRecord& s = a.scrips[static_cast<size_t>(index)];
  if (quantity < 1) return 3;
  if (quantity >= 1'000'000'000) return 4;
  if (quantity > s.auctionQuantity) return 5;
  // A trading unit of 0 means no lot test, which also avoids a division by zero.
  if (s.tradingUnit > 0 && quantity % s.tradingUnit != 0) return 6;
  return 0;
}

int CheckOfferRate(const AuctionTablesState& a, int64_t ratePaise, int32_t index) {
  const AuctionScripRecord& s = a.scrips[static_cast<size_t>(index)];
  if (ratePaise <= 0) return 7;
  // 21,400,000 rupees are 2,140,000,000 paise, just under the 32-bit limit of 2,147,483,647, so a
  // rate that passes fits the slot's field.
  if (ratePaise / 100 > 21'400'000) return 8;
  if (ratePaise > s.ceilingRate) return 9;
  if (s.tickSize > 0 && ratePaise % s.tickSize != 0) return 10;
  return 0;
}

int ParseOfferLine(const AuctionTablesState& a, std::string_view line, BatchOfferRecord& slot,
                   const BatchOfferServices& s) {
  // Cleared first, so a line without a client cannot keep one left in the slot.
  slot.clientId.clear();
  slot.message = " ";
  std::string upper(line);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> f = Split(upper, '|');
  int32_t index = -1;
  if (!f.empty()) {
    // This must succeed before the later fields are read, because their limits come from the scrip
    // at `index`.
    if (int code = ValidateAuctionScripCode(a, std::atoi(f[0].c_str()), index)) return code;
    slot.scripId = a.scrips[static_cast<size_t>(index)].scripId;
  }
  if (f.size() > 1)
    if (int code = QuantityField(a, f[1], index, slot)) return code;
  if (f.size() > 2) {
    if (!ConsistsOnlyOf(f[2], "0123456789.")) return 17;
    // The file gives the rate in paise, unlike the fast entry: 12345 is 123.45 rupees.
    slot.rate = std::atoi(f[2].c_str());
    if (int code = CheckOfferRate(a, std::atoll(f[2].c_str()), index)) return code;
  }
  if (f.size() > 3)
    if (int code = Client(f[3], slot, s)) return code;
  // The count is judged last, so a bad field's own code wins over a wrong number of fields. An
  // empty line has no fields and ends here with 11.
  if (int code = FieldCountCode(f.size())) return code;
  return WarningCode(s, slot.quantity, slot.rate);
}

int AddOfferFromText(const AuctionTablesState& a, std::string_view text, BatchOfferRecord& slot,
                     const BatchOfferServices& s) {
  slot.clientId.clear();
  const std::vector<std::string> f = Split(text, ' ');
  int32_t index = -1;
  if (!f.empty()) {
    if (int code = ValidateAuctionScripId(a, f[0], index)) return code;
    slot.scripId = f[0];
  }
  if (f.size() > 1)
    if (int code = QuantityField(a, f[1], index, slot)) return code;
  if (f.size() > 2) {
    if (!ConsistsOnlyOf(f[2], "0123456789.")) return 17;
    // The added half paisa makes up for binary fractions that fall just short: 123.45 becomes
    // about 12345.5 and is cut to 12345.
    const auto paise = static_cast<int64_t>((std::atof(f[2].c_str()) + 0.005) * 100);
    slot.rate = static_cast<int32_t>(paise);
    if (int code = CheckOfferRate(a, paise, index)) return code;
  }
  if (f.size() > 3)
    if (int code = Client(f[3], slot, s)) return code;
  if (int code = FieldCountCode(f.size())) return code;
  // The slot counts as taken only after the last refusal; a warning code returned below does not
  // undo this.
  slot.state = 1;
  slot.message = " ";
  return WarningCode(s, slot.quantity, slot.rate);
}

std::string OfferFileLine(int32_t code, const BatchOfferRecord& offer) {
  char line[96];
  // The rate goes out in paise, the unit ParseOfferLine reads. No line end is added.
  std::snprintf(line, sizeof line, "%ld|%ld|%ld|%s|", long(code), long(offer.quantity), long(offer.rate),
                offer.clientId.c_str());
  return line;
}

OfferLoadSummary LoadOfferLines(const AuctionTablesState& a, BatchOfferBook& book, const std::vector<std::string>& lines,
                                const BatchOfferServices& s) {
  OfferLoadSummary sum;
  int slot = FindFreeBatchSlot(book, 0);
  if (slot < 0) return sum;
  int number = 0;
  for (const std::string& line : lines) {
    // Refused and blank lines count too, so the number in a text is the line's place in the file.
    ++number;
    ++sum.total;
    BatchOfferRecord& r = book.slots[static_cast<size_t>(slot)];
    const int code = ParseOfferLine(a, line, r, s);
    if (code == 0 || code >= 102) {
      // ParseOfferLine leaves the state alone. Setting it here makes the next search pass this
      // slot and lets ResetLoadedOffers tell loaded offers from listed ones.
      r.state = 2;
      if (code != 0) {
        ++sum.warnings;
        sum.lines.push_back(std::to_string(number) + " : " + BatchOfferCodeText(code));
      }
      slot = FindFreeBatchSlot(book, slot);
      if (slot < 0) {
        // A load is all or nothing on room: once no slot is free, the state 2 offers are dropped,
        // while listed ones stay.
        ResetLoadedOffers(book);
        return OfferLoadSummary{};
      }
    } else {
      ++sum.errors;
      sum.lines.push_back(std::to_string(number) + " : " + BatchOfferCodeText(code));
      // A refused line may have filled some fields; blanking them leaves the same slot ready for
      // the next line.
      r = BatchOfferRecord{};
    }
  }
  sum.loaded = true;
  return sum;
}

std::vector<std::string> ReadOfferFileLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const bool ended = end != std::string::npos;
    std::string line = text.substr(at, ended ? end + 1 - at : std::string::npos);
    // Moved past the whole line before the cut below, so the rest of an overlong line is skipped,
    // not read as another line.
    at = ended ? end + 1 : text.size();
    if (line.size() > 199) line.resize(199);
    if (!line.empty()) line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are kept, which holds the numbering in LoadOfferLines in step with the file.
    lines.push_back(line);
  }
  return lines;
}
