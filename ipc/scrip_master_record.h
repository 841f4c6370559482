// The scrip master's record and the code and instrument-id map entries.
//
// ScripMasterRecord is the workstation's one in-memory record of an
// instrument; its index in the sorted scrip master keys every per-scrip table.
// ScripCodeMapEntry and QelScripMapEntry are also the layouts of the shared
// mappings the broadcast receiver searches, so their bytes are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct ScripMasterRecord {
  int32_t ScripCode;
  int32_t UnderlyingScripCode;
  int32_t SpecialMarginBuy;
  int32_t SpecialMarginSell;
  int32_t MarketPictureCode;
  int64_t FaceValue;
  int16_t DividendPercent;
  int32_t MarketLot;
  int32_t LotMultiplier;
  int32_t ContractColumn58;
  int32_t BasePrice;
  int16_t PartitionId;
  int16_t InstrumentType;
  int16_t ProductId;
  int16_t MarketDataSeen;
  int16_t InMarketWatch;
  int32_t MasterIndex;
  int16_t CorpActionMarks;
  int16_t AvmBuyMargin;
  int16_t AvmSellMargin;
  char ScripId[40];
  char ScripName[37];
  char Group[3];
  char ExMarker;
  char NoDeliveryStart[11];
  char NoDeliveryEnd[11];
  char Status;
  char IndexMembership;
  char SettlementForm;
  char SpotStart[11];
  char SpotEnd[11];
  char ExRightsDate[11];
  char ExBonusDate[11];
  char ExDividendDate[11];
  char Isin[13];
  char FinancialYear[8];
  char BookClosureStart[11];
  char BookClosureEnd[11];
  char RecordDate[11];
  char Purpose[31];
  char SpecialMarginBuyUnit;
  char SpecialMarginSellUnit;
  char ContractClass;
  char AvmFlag;
  int32_t VarMarginPercent;
  int32_t ExtremeLossMarginPercent;
  int32_t TickSize;
  uint16_t IndexFutureTickerMark;
  int32_t SpreadFlag;
  char UnderlyingWatched;
  char Segment;
  char OptionKind;
  char ExpiryCycle;
  char ContractState;
  char HasDerivativeSeries;
  int32_t StrikePrice;
  int32_t UnderlyingCode;
  char UnderlyingName[40];
  uint16_t MiniIndexFutureTickerMark;
  int32_t SpreadLeg1Code;
  int32_t SpreadLeg2Code;
  int32_t DerivativeFamilyCode;
  int32_t RefreshPending;
  char DisplayName[40];
  char ContractColumn69;
  char SpreadColumn28;
  char RecordPurpose[31];
  char RecordDateText[11];
};

// {scrip code, scrip master index}: ScripCodeMap and the shared ScripDetMap.
struct ScripCodeMapEntry {
  int32_t ScripCode;
  int32_t MasterIndex;
};

// A row of QELScripDetMap / QELDervScripMap: the newer platform's instrument id
// of a spread contract and the contract's code.
struct QelScripMapEntry {
  int32_t ScripCode;
  int32_t MasterIndex;
  int64_t InstrumentId;
};

#pragma pack(pop)

static_assert(sizeof(ScripMasterRecord) == 490);
static_assert(offsetof(ScripMasterRecord, FaceValue) == 20);
static_assert(offsetof(ScripMasterRecord, MarketLot) == 30);
static_assert(offsetof(ScripMasterRecord, PartitionId) == 46);
static_assert(offsetof(ScripMasterRecord, MasterIndex) == 56);
static_assert(offsetof(ScripMasterRecord, ScripId) == 66);
static_assert(offsetof(ScripMasterRecord, ScripName) == 106);
static_assert(offsetof(ScripMasterRecord, Status) == 169);
static_assert(offsetof(ScripMasterRecord, Isin) == 227);
static_assert(offsetof(ScripMasterRecord, RecordDate) == 270);
static_assert(offsetof(ScripMasterRecord, VarMarginPercent) == 316);
static_assert(offsetof(ScripMasterRecord, TickSize) == 324);
static_assert(offsetof(ScripMasterRecord, SpreadFlag) == 330);
static_assert(offsetof(ScripMasterRecord, Segment) == 335);
static_assert(offsetof(ScripMasterRecord, StrikePrice) == 340);
static_assert(offsetof(ScripMasterRecord, UnderlyingName) == 348);
static_assert(offsetof(ScripMasterRecord, SpreadLeg1Code) == 390);
static_assert(offsetof(ScripMasterRecord, DisplayName) == 406);
static_assert(offsetof(ScripMasterRecord, RecordDateText) == 479);

static_assert(sizeof(ScripCodeMapEntry) == 8);
static_assert(offsetof(ScripCodeMapEntry, MasterIndex) == 4);
static_assert(sizeof(QelScripMapEntry) == 16);
static_assert(offsetof(QelScripMapEntry, MasterIndex) == 4);
static_assert(offsetof(QelScripMapEntry, InstrumentId) == 8);
