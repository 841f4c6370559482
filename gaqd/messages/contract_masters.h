// The gateway's derivative and currency contract masters: the newest
// "EQD_CO*.csv", "EQD_SPD_CO*.csv", "VFX_CO*.csv" and "VFX_SPD_CO*.csv" of the
// "Master files" folder, read into a table sorted by scrip code and one sorted
// by instrument id per segment, with the segment's list of session ids.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ContractRecord {
  int16_t recordWord = 0;    // 1 for a contract, the spread word for a spread
  int32_t contractWord = 0;
  int64_t instrumentId = 0;
  int32_t scripCode = 0;
  char kind = 0;             // 'S' single contract, 'C' spread
  int32_t precisionCode = 0;
  int32_t sessionId = 0;
};
static_assert(sizeof(ContractRecord) == 32);

struct ContractIdEntry {
  int64_t instrumentId = 0;
  int32_t scripCode = 0;
  int32_t precisionCode = 0;
};
static_assert(sizeof(ContractIdEntry) == 16);

struct SegmentContracts {
  std::vector<ContractRecord> byCode;   // sorted by scrip code
  std::vector<ContractIdEntry> byId;    // sorted by instrument id
  // Session ids of 1 and above, in file order (contracts, then spreads),
  // duplicates kept. Kept at full width: a value the host's 16-bit field
  // cannot carry is the sender's to refuse, not the loader's to cut.
  std::vector<int32_t> sessionIds;
  std::string contractFile;  // names read, for the dashboard's first-connection events
  std::string spreadFile;
};

struct ContractMasters {
  SegmentContracts derivative;
  SegmentContracts currency;
};

// Times noted while loading, for the text log's "Reading ..." lines.
struct ClockStamp {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
struct ContractLoadTimes {
  ClockStamp derivativeStart, derivativeEnd, currencyStart;
};

struct ContractLoadFailure {
  std::string caption;
  std::string text;
};

// Loads both segments from `masterFolder`. False with the box to show when a
// file is missing or unreadable or the tables cannot be allocated: the
// gateway does not start without them.
bool LoadContractMasters(const std::filesystem::path& masterFolder, ContractMasters& out,
                         ContractLoadFailure& failure, ContractLoadTimes* times = nullptr);

// The newest name of a kind in a listing, as the loader picks it: exact
// length (16 for contracts, 20 for spreads), prefix and ".csv" compared
// without case, the latest DDMMYY date (two-digit year, then month, then day)
// winning, an equal date keeping the earlier name. Empty when none.
std::string NewestMasterName(const std::vector<std::string>& names, const std::string& prefix, size_t length);

int FindContractByCode(const SegmentContracts& contracts, int32_t scripCode);
// Whether the master lists the scrip code as a spread (kind 'C'); false
// without a master (the equity segment has none).
bool IsSpreadContract(const SegmentContracts* contracts, int32_t scripCode);
int FindContractById(const SegmentContracts& contracts, uint32_t idLow, int32_t idHigh);
// The scrip code of an instrument, or the id's low word when it is unknown.
int32_t ScripCodeOfInstrument(const SegmentContracts& contracts, uint32_t idLow, int32_t idHigh);
// A host price in the workstation's units: / 10000 for precision code 4,
// else / 1000000 (also for an unknown contract).
int64_t ScaleHostPrice(const SegmentContracts& contracts, uint32_t idLow, int32_t idHigh, int64_t price);

// Walks a session-id list: mode -1 clears the position and gives false;
// otherwise, while the position is inside the list, `current` takes the entry
// there, the position advances and the result is true.
bool NextSessionId(const std::vector<int32_t>& sessionIds, int mode, int& position, int32_t& current);

// Value mappings of the NARVPlus computed fields.
char SideLetter(int code);       // 1 'B', 2 'S', else 'E'
char OrderTypeLetter(int code);  // 1, 5 'G'; 2 'L'; 3, 4 'P'; 6 'K'; else 'E'
// From the host's order message: bit 0 when byte 209 is 1, bit 1 when byte
// 251 is 3 or 4, bit 3 when byte 184 is 2; bytes beyond the message count as 0.
int32_t OrderFlags(const uint8_t* message, size_t length);
