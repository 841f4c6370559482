// Control ids of the "Order Entry" window (template OrderEntry), its timers
// and the texts of its fixed lists. The window, its field-set routines and
// the submission all address the controls by these names.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Segment and instrument choices.
inline constexpr int kOrderEntrySegmentCombo = 8010;          // "EQUITY", "DERIVATIVE", "DEBT", "CURRENCY"
inline constexpr int kOrderEntryInstrumentCombo = 9148;       // "Fut Index" .. "Put Stock"
inline constexpr int kOrderEntryCurrencyKindCombo = 9451;     // "Future", "Call", "Put"
inline constexpr int kOrderEntryCurrencyUnderlyingCombo = 9452;  // owner-drawn, item data = underlying row
inline constexpr int kOrderEntryCurrencyExpiryCombo = 9459;
inline constexpr int kOrderEntryCurrencyStrikeCombo = 9460;
inline constexpr int kOrderEntryUnderlyingCombo = 8017;       // owner-drawn, item data = scrip search row
inline constexpr int kOrderEntryExpiryCombo = 8018;
inline constexpr int kOrderEntryStrikeCombo = 8019;

// Scrip combo pairs (owner-drawn; item data = scrip master index; both
// combos of a pair hold the same items in the same order).
inline constexpr int kOrderEntryEquityNameCombo = 176;
inline constexpr int kOrderEntryEquityCodeCombo = 178;
inline constexpr int kOrderEntryDebtNameCombo = 9140;
inline constexpr int kOrderEntryDebtCodeCombo = 9141;
inline constexpr int kOrderEntryIndexFutureNameCombo = 8004;
inline constexpr int kOrderEntryIndexFutureCodeCombo = 8007;
inline constexpr int kOrderEntryIndexCallNameCombo = 8005;
inline constexpr int kOrderEntryIndexCallCodeCombo = 8008;
inline constexpr int kOrderEntryIndexPutNameCombo = 8006;
inline constexpr int kOrderEntryIndexPutCodeCombo = 8009;
inline constexpr int kOrderEntryStockFutureNameCombo = 9145;
inline constexpr int kOrderEntryStockFutureCodeCombo = 9142;
inline constexpr int kOrderEntryStockCallNameCombo = 9146;
inline constexpr int kOrderEntryStockCallCodeCombo = 9144;
inline constexpr int kOrderEntryStockPutNameCombo = 9147;
inline constexpr int kOrderEntryStockPutCodeCombo = 9143;
inline constexpr int kOrderEntryCurrencyFutureNameCombo = 9453;
inline constexpr int kOrderEntryCurrencyFutureCodeCombo = 9454;
inline constexpr int kOrderEntryCurrencyCallNameCombo = 9455;
inline constexpr int kOrderEntryCurrencyCallCodeCombo = 9456;
inline constexpr int kOrderEntryCurrencyPutNameCombo = 9457;
inline constexpr int kOrderEntryCurrencyPutCodeCombo = 9458;

// The eleven pairs, name combo first, in the order of the field sets.
struct OrderEntryComboPair {
  int nameCombo;
  int codeCombo;
};
inline constexpr std::array<OrderEntryComboPair, 11> kOrderEntryScripComboPairs = {{
    {kOrderEntryEquityNameCombo, kOrderEntryEquityCodeCombo},
    {kOrderEntryDebtNameCombo, kOrderEntryDebtCodeCombo},
    {kOrderEntryIndexFutureNameCombo, kOrderEntryIndexFutureCodeCombo},
    {kOrderEntryStockFutureNameCombo, kOrderEntryStockFutureCodeCombo},
    {kOrderEntryIndexCallNameCombo, kOrderEntryIndexCallCodeCombo},
    {kOrderEntryStockCallNameCombo, kOrderEntryStockCallCodeCombo},
    {kOrderEntryIndexPutNameCombo, kOrderEntryIndexPutCodeCombo},
    {kOrderEntryStockPutNameCombo, kOrderEntryStockPutCodeCombo},
    {kOrderEntryCurrencyFutureNameCombo, kOrderEntryCurrencyFutureCodeCombo},
    {kOrderEntryCurrencyCallNameCombo, kOrderEntryCurrencyCallCodeCombo},
    {kOrderEntryCurrencyPutNameCombo, kOrderEntryCurrencyPutCodeCombo},
}};

// Order fields.
inline constexpr int kOrderEntryBuyRadio = 181;
inline constexpr int kOrderEntrySellRadio = 182;
inline constexpr int kOrderEntryTotalQtyEdit = 179;            // "Total Qty" / "Total Lot"
inline constexpr int kOrderEntryRevealedQtyEdit = 1598;
inline constexpr int kOrderEntryEnableRevealedBox = 1999;      // "EnblRevQty" / "EnblRevLot"
inline constexpr int kOrderEntryRateEdit = 177;
inline constexpr int kOrderEntryMarketProtectionEdit = 204;    // "Mkt Prot", at most 5 characters
inline constexpr int kOrderEntryDefaultProtectionBox = 1829;   // ticked at start
inline constexpr int kOrderEntryMinFillQtyEdit = 1054;         // "MinFillQty", always "0"
inline constexpr int kOrderEntryClientIdCombo = 207;           // "Short Client", owner-drawn, 11 characters
inline constexpr int kOrderEntryClientIdLine = 193;            // "Client ID" found for it
inline constexpr int kOrderEntryClientTypeCombo = 213;         // "CLIENT", "INST", "OWN", "SPLCLI"
inline constexpr int kOrderEntryRetentionCombo = 194;          // "EOTODY", "EOSESS", "IOC"
inline constexpr int kOrderEntryExtraBox = 1886;               // ticked off in the derivative and currency sets
inline constexpr int kOrderEntryFiveLakhBox = 1747;            // "5L" of the scrip code search

// "Retain" boxes: keep the client id / the client type across segment changes.
inline constexpr int kOrderEntryKeepEquityClientBox = 2303;
inline constexpr int kOrderEntryKeepDerivativeClientBox = 8022;
inline constexpr int kOrderEntryKeepDebtClientBox = 2304;
inline constexpr int kOrderEntryKeepCurrencyClientBox = 2039;
inline constexpr int kOrderEntryKeepEquityClientTypeBox = 302;
inline constexpr int kOrderEntryKeepDerivativeClientTypeBox = 8021;
inline constexpr int kOrderEntryKeepDebtClientTypeBox = 303;
inline constexpr int kOrderEntryKeepCurrencyClientTypeBox = 363;

// Buttons.
inline constexpr int kOrderEntryLimitButton = 186;       // "&Limit "
inline constexpr int kOrderEntryMarketButton = 3001;     // "&Market"
inline constexpr int kOrderEntryOddLotButton = 1058;     // "O&dd Lot"
inline constexpr int kOrderEntryBlockDealButton = 2753;  // "&Block Deal"
inline constexpr int kOrderEntryDervChainButton = 183;   // "&Derv Chain"
inline constexpr int kOrderEntryRefreshButton = 205;     // "&Refresh"
inline constexpr int kOrderEntryCancelId = 2;            // Esc

// Information lines.
inline constexpr int kOrderEntryStatusLine = 77;
inline constexpr int kOrderEntryMarketLotLine = 196;      // market lot, lot size for currency
inline constexpr int kOrderEntryScripNameLine = 206;
inline constexpr int kOrderEntryFaceValueLine = 1883;     // face value; open interest outside equity
inline constexpr int kOrderEntryGroupLine = 1595;         // "ScrGrp"
inline constexpr int kOrderEntryAssetValueLine = 8020;    // "Asset Value"
inline constexpr int kOrderEntryVarImLine = 2748;         // "VAR / IM %"
inline constexpr int kOrderEntryVarEmLine = 2749;         // "VAR EM %"
inline constexpr int kOrderEntryAvgBuyRateLine = 197;
inline constexpr int kOrderEntryBoughtQtyLine = 198;
inline constexpr int kOrderEntryAvgSellRateLine = 199;
inline constexpr int kOrderEntrySoldQtyLine = 200;
inline constexpr int kOrderEntryNetQtyLine = 201;
inline constexpr int kOrderEntryNetRateLine = 202;
inline constexpr int kOrderEntryTouchlineLine = 203;      // "Touchline": best buy / best sell

// Captions whose text follows the field set.
inline constexpr int kOrderEntryFaceValueCaption = 1882;     // "FaceValue" / "OpenInt"
inline constexpr int kOrderEntryMarketLotCaption = 9463;     // "Mkt Lot" / "Per Lot Qty"
inline constexpr int kOrderEntryTotalQtyCaption = 9465;      // "Total Qty" / "Total Lot"
inline constexpr int kOrderEntryRevealedQtyCaption = 9466;   // "Revealed Qty" / "Revealed Lot"
inline constexpr int kOrderEntryEnableRevealedCaption = 9467;  // "EnblRevQty" / "EnblRevLot"

// System menu commands.
inline constexpr int kOrderEntryNormalModeCommand = 9109;  // "&Normal Order Entry"
inline constexpr int kOrderEntryFastModeCommand = 9110;    // "&Fast Order Entry"

// Timers of the window.
inline constexpr int kOrderEntryScripIdTypeAheadTimer = 806;     // on the scrip id combo
inline constexpr int kOrderEntryScripCodeTypeAheadTimer = 811;   // on the scrip code combo
inline constexpr int kOrderEntryUnderlyingTypeAheadTimer = 8075;  // on 8017 and 9452
inline constexpr int kOrderEntryParkedTradesTimer = 9531;        // every 3,000 ms
inline constexpr unsigned kOrderEntryTypeAheadMs = 2000;
// The most characters the underlying combos' type-ahead gathers.
inline constexpr size_t kUnderlyingTypeAheadMax = 39;

// Fixed lists, in row order.
inline constexpr std::array<std::string_view, 4> kOrderEntrySegmentNames = {"EQUITY", "DERIVATIVE", "DEBT",
                                                                            "CURRENCY"};
inline constexpr std::array<std::string_view, 6> kOrderEntryInstrumentNames = {
    "Fut Index", "Fut Stock", "Call Index", "Call Stock", "Put Index", "Put Stock"};
inline constexpr std::array<std::string_view, 3> kOrderEntryCurrencyKindNames = {"Future", "Call", "Put"};
inline constexpr std::array<std::string_view, 3> kOrderEntryRetentionNames = {"EOTODY", "EOSESS", "IOC"};

// Segment rows of combo 8010.
inline constexpr int kSegmentEquity = 0;
inline constexpr int kSegmentDerivative = 1;
inline constexpr int kSegmentDebt = 2;
inline constexpr int kSegmentCurrency = 3;

// Window messages of the workstation's own numbering.
inline constexpr unsigned kOrderEntryToggleMessage = 1165;
inline constexpr unsigned kOrderEntrySelectScripMessage = 1152;
inline constexpr unsigned kOrderEntryKillTimerMessage = 1153;
inline constexpr unsigned kOrderEntryAskScripMessage = 1164;
inline constexpr unsigned kOrderEntryRefillClientsMessage = 2083;

inline constexpr std::string_view kOrderEntryTemplateName = "OrderEntry";
inline constexpr std::string_view kOrderEntryCaption = "Order Entry";
inline constexpr std::string_view kOrderEntryPositionName = "OrderEntry";
