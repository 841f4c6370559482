// The order entry window's field sets: one pair of scrip id / scrip code
// combos per kind of instrument, the "Retain" boxes of its segment and the
// captions of its quantity fields; the switch to the field set of a scrip
// (also how other windows prefill the window), the quantity fields' reset,
// the underlying's "Asset Value" and the submit buttons.
#pragma once

#include <cstdint>

#include "ipc/scrip_master_record.h"
#include "platform/kernel/message.h"

// Equity codes 800002..820000 and 900001..999999 are debt.
bool IsDebtScripCode(int32_t scripCode);
// The segment row (kSegmentEquity .. kSegmentCurrency) a scrip belongs to; -1
// for a segment character order entry does not know.
int OrderEntrySegmentOf(const ScripMasterRecord& scrip);
// The derivative instrument row 0..5 ("Fut Index" .. "Put Stock") of a
// segment character 'F', 'C', 'P' and a kind 'I' / 'S'; 0 for anything else.
int DerivativeInstrumentRow(char segment, char kind);
// The segment character and kind of an instrument row.
char InstrumentRowSegment(int row);
char InstrumentRowKind(int row);

// Fills the eleven scrip combo pairs from the scrip master (item data = the
// scrip master index): equity scrips into the equity or debt pair, options
// into the index or stock call / put pair by their kind, the future-series
// rows into the index or stock future pair, the currency contract rows into
// the currency future, call or put pair.
void FillOrderEntryScripCombos(platform::Hwnd window);

// Switches the window to the scrip's field set and selects the scrip.
// Source 'O' also brings a visible window to the top and focuses the scrip id
// combo ('T' market watch, 'Z' option chain).
void SetOrderEntryScrip(platform::Hwnd window, int32_t index, char source);
void HideOrderEntryFieldSets(platform::Hwnd window);
// kind 'S' equity, 'I' debt.
void ShowEquityFieldSet(platform::Hwnd window, char kind);
// kind 'I' index / 'S' stock; segment 'X' for currency, anything else for
// equity derivatives.
void ShowFutureFieldSet(platform::Hwnd window, char kind, char segment);
void ShowCallFieldSet(platform::Hwnd window, char kind, char segment);
void ShowPutFieldSet(platform::Hwnd window, char kind, char segment);
void ShowCurrencyFieldSet(platform::Hwnd window);
void ShowDerivativeFieldLabels(platform::Hwnd window);
void ShowCurrencyFieldLabels(platform::Hwnd window);
// Empties total quantity, revealed quantity and rate.
void ClearOrderQuantityFields(platform::Hwnd window);
// "Asset Value" (8020): price 0 asks GetReferencePrice.
void ShowOrderEntryReferencePrice(platform::Hwnd window, int32_t scripCode, int32_t price);
// The submit buttons; Odd Lot and Block Deal only in the equity and currency sets.
void EnableOrderEntryButtons(platform::Hwnd window, int enable);

// Selects the item whose data is `index` in both combos of the current pair;
// false (and no selection) when the pair does not hold it.
bool SelectInCurrentPair(platform::Hwnd window, int32_t index);
