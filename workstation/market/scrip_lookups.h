// Searches that turn what a window holds (a scrip code, a scrip id, a typed
// name, an underlying code) into a row of the scrip master's tables. They read
// the tables and change nothing. The forms without a state search the
// workstation's scrip master.
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

// The scrip master index of the scrip with that code, or -1.
int32_t FindScripByCode(const ScripMasterState& state, int32_t scripCode);

// The load asks the code map for codes a few hundred thousand times while
// nothing changes it. Inside a scope, HashScripCodes puts the map's answers in
// an open table that FindScripByCode reads instead (the same answers: a code
// the map holds more than once is still searched in the map); the outermost
// scope drops the table as it closes, so no later change to the map can meet
// a stale one.
class ScripCodeHashScope {
 public:
  explicit ScripCodeHashScope(ScripMasterState& state);
  ~ScripCodeHashScope();
  ScripCodeHashScope(const ScripCodeHashScope&) = delete;
  ScripCodeHashScope& operator=(const ScripCodeHashScope&) = delete;

 private:
  ScripMasterState& state_;
};
// Makes the table from the code map as it stands, in whatever order (the
// answers are the same); nothing outside a scope.
void HashScripCodes(ScripMasterState& state);
int32_t FindScripByCode(int32_t scripCode);
// The scrip master index of the scrip with that id, compared whole (the id is
// blank padded to 39 in the master), or -1.
int32_t FindScripById(const ScripMasterState& state, std::string_view scripId);
int32_t FindScripById(std::string_view scripId);
// Compares only the first 8 characters, byte by byte.
int32_t FindScripByIdPrefix(const ScripMasterState& state, std::string_view scripId);
int32_t FindSeriesById(const ScripMasterState& state, std::string_view seriesId);
int32_t FindContractGroupByCode(const ScripMasterState& state, int32_t code);
int32_t FindContractGroupLabelsByCode(const ScripMasterState& state, int32_t code);
// The derivative scrip search row of that asset, or the row count when absent.
int32_t FindUnderlyingIndex(const ScripMasterState& state, int32_t underlyingCode);
// The first scrip whose display name (trailing blanks dropped) equals `name`
// (blanks at both ends dropped), or -1.
int32_t FindScripByDisplayName(const ScripMasterState& state, std::string_view name);
