// The clearing house's SD/EP trades as the entry window keeps them: the
// 10,000-slot batch table, the checks of the single entry, of Change, of a
// fast-entry line and of a batch file line, the file's line format and the
// 5001 request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/clearing_house.h"

inline constexpr int kChBatchSlots = 10000;
inline constexpr uint16_t kChSlotFree = 0, kChSlotListed = 1, kChSlotLoaded = 2;

struct ClearingHouseBatchRecord {
  uint16_t state = kChSlotFree;
  int16_t settlementNumber = 0;
  int32_t memberId = 0;
  int32_t scripCode = 0;
  int32_t receivedQuantity = 0;  // never 0, may be negative
  char clientId[12] = {};        // at most 11 characters, terminated
  char replyMessage[40] = {};    // the host's text of the last submission, terminated
};

// The trade's five values as the checks hand them on.
struct ChTrade {
  int32_t memberId = 0;
  int16_t settlementNumber = 0;
  int32_t scripCode = 0;
  int32_t receivedQuantity = 0;
  std::string clientId;
};

// A refusal: its text and the field it names (0 member, 1 settlement, 2
// scrip, 3 quantity, 4 client id); an empty text is an acceptance.
struct ChCheck {
  std::string_view text;
  int field = -1;
  bool ok() const { return text.empty(); }
};

// The first free slot at or after `start`; -1 when there is none.
int FindFreeChBatchSlot(const std::vector<ClearingHouseBatchRecord>& table, int start);
// Every loaded, not yet listed slot freed again.
void DropLoadedChBatchRecords(std::vector<ClearingHouseBatchRecord>& table);
// The slot freed: state 0, numbers 0, texts empty.
void FreeChBatchRecord(ClearingHouseBatchRecord& record);
void StoreChTrade(ClearingHouseBatchRecord& record, const ChTrade& trade);
ChTrade TradeOf(const ClearingHouseBatchRecord& record);
// Copies bounded and terminated.
void CopyChText(char* to, size_t size, std::string_view text);

// A number field: at most `maxLength` characters of digits and blanks (a
// minus as first character when `signedValue`); read as a decimal from the
// start. False when the form is wrong or the value is 0 (or below 1 when not
// signed).
bool ReadChNumber(std::string_view text, size_t maxLength, bool signedValue, int32_t& value);

// "Single Entry": member, settlement, scrip, quantity (each at most 9
// characters), then the client id (trimmed, as ReadClientId checks it). The
// settlement number must fit its 16 bits.
ChCheck CheckChSingleEntry(std::string_view member, std::string_view settlement, std::string_view scrip,
                           std::string_view quantity, std::string_view clientId, ChTrade& trade);
// Change's checks of the batch fields, all five before anything is stored.
ChCheck CheckChChange(std::string_view settlement, std::string_view scrip, std::string_view member,
                      std::string_view quantity, std::string_view clientId, ChTrade& trade);
// The fast-entry line: five fields separated by runs of blanks.
ChCheck ParseChFastEntryText(std::string_view text, ChTrade& trade);
// One line of a ".SDT" file (its CR LF or LF already taken off or not): the
// refusal text of ChBatchLoadErrorTexts, empty when it loads.
std::string_view ParseChBatchFileLine(std::string_view line, ChTrade& trade);

// The ".SDT" batch trade file: one trade a line (CR LF written, CR LF or
// LF read), five fields each ended by the separator.
struct ClearingHouseBatchFile {
  static constexpr char separator = '|';
  static constexpr size_t fields = 5;
};

// The texts a batch file load lists, in ParseChBatchFileLine's order.
extern const std::vector<std::string_view> ChBatchLoadErrorTexts;

// "%ld|%hd|%ld|%ld|%s|": member, settlement, scrip, quantity, client id (no line end).
std::string ChBatchSaveLine(const ClearingHouseBatchRecord& record);

protocol::ClearingHouseTradeEntryRequest MakeChTradeEntryRequest(const ChTrade& trade);
