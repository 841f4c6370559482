// The engine's steps that run with its lock held; only the engine's own
// files include this.
#pragma once

#include <cctype>
#include <string>

#include "workstation/limits/engine/limit_engine.h"

// A side or kind letter in capitals.
inline char UpperLetter(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

struct LimitEngineInternals {
  LimitEngine& e;

  TraderLimitState& state() { return e.state_; }
  const ScripMasterRecord* Scrip(int32_t index) const;
  int32_t FindCode(int32_t code) const;
  int32_t FindId(std::string_view id) const;
  SegmentLimitState& Segment(char kind);
  ScripWiseLimitRecord* SelfRow(int32_t index);
  int32_t GroupRow(std::string_view group) const;
  int32_t GroupRowOfScrip(int32_t index) const;

  static bool IsOption(const ScripMasterRecord& s);
  static int32_t LotSize(const ScripMasterRecord& s);
  static double Exposure(const ScripMasterRecord& s, int32_t qty, int32_t price);
  // Gross value in rupees of an order, stop-loss or trade.
  static double GrossValue(const ScripMasterRecord& s, char side, int32_t price, int32_t qty);
  int32_t StopLossPrice(const PendingLimitItem& item) const;
  void RecomputeAvailable(ScripWiseLimitRecord& row);
  // The row back to its segment's default quantities, marked 'Y'.
  void ApplyDefaults(ScripWiseLimitRecord& row);

  void UpdateScrip(int32_t code, int64_t change, char side);
  void UpdateGroup(int32_t code, double value, char side);
  int CheckScrip(int32_t index, int64_t qty, char side, int32_t& available) const;
  int CheckGroup(int32_t index, double value, char side, std::string& group) const;
  int CheckNet(double valuePaise, char side, char kind);
  int ApplySpread(int32_t index, int32_t qty, char side, char orderType, char action, PendingKindTotals* sums);

  // The pending net value totals of one instrument kind letter, by a scan.
  PendingKindTotals ScanTotals(char kind);
  // The trade book's traded net value of the kind's segment.
  double TradedNetValue(char kind) const;

  limits::LimitBookingRecord ReadEntry(int entry) const;
  void WriteEntry(int entry, const limits::LimitBookingRecord& record);
  void Apply(int32_t masterIndex, int32_t recordIndex, limits::LimitBookingRecord& record);
};

std::string FormatText(const char* format, ...);
