// The market movers: the scrips of one group ranked by percent change,
// turnover or volume, shown in the market watch list instead of a profile;
// the window's timer 8062 ranks them again and patches the list in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MarketMoverRow;

inline constexpr uintptr_t kMarketMoversTimer = 8062;
inline constexpr int kMarketMoversMaxRows = 1500;

// Items of the movers kind combo 8043.
enum MoversKindItem { kMoversNone = 0, kMoversGainers = 1, kMoversLosers = 2, kMoversTurnover = 3, kMoversVolume = 4 };

struct MarketMoversState {
  int kindItem = kMoversNone;  // the selected item of combo 8043
  std::string group = "A";     // the selected text of the group combo 8044
  bool freshFill = false;      // the next pass clears the list and fills it anew
  int lastQualifying = 0;      // rows the last pass qualified
};
MarketMoversState& MarketMovers();
void ResetMarketMovers();

// One pass over the scrip master: rank, then fill the list anew or patch it.
void BuildMarketMovers();
// Every market-mover row empty.
void ClearMarketMoverRows();

int CompareMoverPercent(const MarketMoverRow& a, const MarketMoverRow& b);  // by the gainers flag
int CompareMoverTurnover(const MarketMoverRow& a, const MarketMoverRow& b);
int CompareMoverVolume(const MarketMoverRow& a, const MarketMoverRow& b);

// The turnover in lakhs of a traded value (hundredths of `unit`).
float MoverTurnoverLakhs(int32_t tradedValue, char unit);

// "Advance Touchline - Top Gainers : A Group - Count 12" and the others.
std::string MarketMoversCaption();

// The window's choices: a kind (combo 8043 item; item 0 leaves the list as
// it is) or a group (combo 8044 text). Both refill the list and keep timer
// 8062 running while the movers view is on. A kind chosen in the combo starts
// the timer whatever the item; "SH&ORTMKT" chooses gainers without it.
void ChooseMoversKind(int item, bool startTimer = true);
void ChooseMoversGroup(std::string_view group);
// Timer 8062: another pass while the movers view is on, else the timer stops.
void OnMarketMoversTimer();
