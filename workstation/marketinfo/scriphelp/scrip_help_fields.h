// What the scrip help window shows of one scrip: its settlement and status,
// special margins, group, face value or open interest, lots and tick sizes
// (its own and those of its derivative contract or underlying), and the
// 52-week range once the 52-week data is loaded. Everything comes from the
// scrip master, the derivative scrip search table and the touchline; nothing
// is asked of the host.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ipc/market_tables.h"
#include "workstation/market/scrip_master_state.h"

struct ScripHelpFields {
  std::string week52High, week52Low;
  std::string settlement;  // "Sett Option"
  std::string specialMarginBuy, specialMarginSell;
  std::string group;
  std::string status;
  bool equity = true;         // the label reads "Face Value", else "Open Interest"
  std::string faceValueOrOi;
  std::string lotEquity, tickEquity;        // "Mkt Lot Eqt.", "Tick Size Eqt."
  std::string lotDerivative, tickDerivative;  // "Mkt Lot Der.", "Tick Size Der."
};

// The fields of scrip master index `index` (a valid one); `touchline` may be
// empty (no 52-week range, no open interest then).
ScripHelpFields BuildScripHelpFields(const ScripMasterState& master, std::span<const TouchlineRecord> touchline,
                                     int32_t index, bool week52Loaded);

// "%5ld.%02ld" of a tick in hundredths (" " for 0); "%5ld.%04ld" for currency ('X').
std::string TickSizeText(int32_t tick, bool currency);
// "%ld.%02ld" then "%s%%" ('%'), "Rs %s" ('R', 'r') or alone; empty for 0.
std::string SpecialMarginText(int32_t margin, char unit);
// "%ld.%02ld    Dt: dd-mm-yyyy" of a 52-week price and its DDMMYYYY date; empty below 1.
std::string Week52Text(int32_t price, const char (&date)[10]);

// The first derivative contract of an equity: of the first search rows whose
// underlying scrip code is the equity's, their future and two further
// contract codes, the first one in the scrip master. -1 none.
int32_t FindDerivativeContractOfScrip(const ScripMasterState& master, int32_t scripCode);

// "No of Scrips", "Ver/Rel" and "Last Updation Date" of the master in use.
struct ScripHelpGeneralInfo {
  std::string scripCount, versionRelease, lastUpdation;
};
ScripHelpGeneralInfo BuildScripHelpGeneralInfo(const ScripMasterState& master);
