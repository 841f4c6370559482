// Rows of the small derivative and currency tables built from the scrip master
// at start-up: option chains, scrip search rows, future series, the currency
// contract and underlying tables, reference rates and the spread map.
// Packed in the field order the windows that read them expect.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/big_block.h"

#pragma pack(push, 1)

struct OptionChainEntry {
  int32_t UnderlyingScripCode;  // the first contract's; 0 for currency
  int32_t StrikePrice;
  char ExpiryText[12];
  int32_t CallCode;  // -1 none
  int32_t PutCode;   // -1 none
  int32_t AssetCode;
  char ExpiryCycle;
};

// One expiry of one underlying's options: the option expiry date table holds
// each underlying's distinct expiries as one run of rows.
struct OptionExpiryEntry {
  uint32_t UnderlyingCode;
  char ExpiryText[11];  // year first, as the option chain holds it
  char Kind;            // the expiry cycle byte of the first chain row with that expiry
};

struct ScripSearchRecord {
  int32_t AssetCode;
  int32_t ReferenceScripCode;
  char Name[40];
  int32_t MonthlyCallCode;
  int32_t MonthlyPutCode;
  int32_t FirstFutureCode;
  uint16_t Reserved;
  int16_t FirstOptionRow;  // -1 when the family has no option chain row
  int16_t LastOptionRow;   // -2 then
  char ContractClass;
  int32_t NearFuture;  // contract codes, then scrip master indexes after the load
  int32_t NextFuture;
  int32_t FarFuture;
  uint16_t FutureMarks[3];  // 0xFFFF once the family has a future-series row
  int32_t MarginPercent[2];  // hundredths; -1 until the margin broadcasts
};

struct FutureSeriesEntry {
  int32_t AssetCode;
  int32_t ContractCode;
  int32_t MasterIndex;
  char ExpiryText[11];
  char State;  // 'A' for a plain contract ('N'), else the contract state
  char ContractClass;
  char UnderlyingName[41];
};

struct CurrencyContractRecord {
  int32_t ContractCode;
  int32_t MasterIndex;
  int32_t StrikePrice;
  int32_t AssetCode;
  char UnderlyingName[40];
  char ExpiryText[12];
  char ScripId[40];
  char ContractClass;  // 'C', 'F', 'P'
  char ExpiryCycle;
};

struct CurrencyUnderlyingRecord {
  int32_t FirstCall;
  int32_t LastCall;
  int32_t FirstPut;
  int32_t LastPut;
  int32_t FirstFuture;
  int32_t LastFuture;
  int32_t AssetCode;
  char UnderlyingName[40];
};

struct ReferenceRateEntry {
  int32_t AssetCode;
  int32_t Rate;
};

struct SpreadMapEntry {
  int32_t SpreadCode;
  int32_t Leg1Code;
  int32_t Leg2Code;
  int32_t SpreadIndex;
  int32_t Leg1Index;
  int32_t Leg2Index;
};

// A row of the ISIN master, indexed like the scrip master.
struct IsinMasterRecord {
  int32_t ScripCode;
  char Isin[13];
};

// A row of the per-segment derivative lists of the market-watch profiling.
struct DerivativeListEntry {
  int32_t MasterIndex;
  int32_t StrikePrice;
  int32_t UnderlyingCode;
  char ContractAttribute;
  char ExpiryDate[11];  // "DD-MM-YYYY": the record's date parts reversed
  char UnderlyingName[40];
};

// A dynamic contract of a market watch profile: an option kept with its moneyness.
struct DynamicProfileRow {
  int32_t ScripCode;
  int32_t MasterIndex;
  int32_t StrikePrice;
  char AssetName[40];
  char ExpiryDate[11];
  char Kind;
  char Period;
  char Moneyness[5];
};

#pragma pack(pop)

// The dynamic contracts of one profile, with room for every scrip, and the
// table as it was at the last save.
// Six such tables have room for every scrip and hold a few rows: their
// empty rows are not written until used.
using DynamicProfileRows = std::vector<DynamicProfileRow, platform::ZeroFilledAllocator<DynamicProfileRow>>;
struct DynamicProfileTable {
  DynamicProfileRows rows;    // room for the scrip master's count
  int32_t count = 0;
  DynamicProfileRows backup;  // the table at the last save
  int32_t backupCount = 0;
  bool backupFlag = false;
};

static_assert(sizeof(OptionChainEntry) == 33);
static_assert(sizeof(ScripSearchRecord) == 93);
static_assert(sizeof(FutureSeriesEntry) == 66);
static_assert(sizeof(CurrencyContractRecord) == 110);
static_assert(sizeof(CurrencyUnderlyingRecord) == 68);
static_assert(sizeof(SpreadMapEntry) == 24);
