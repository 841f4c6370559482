// The dynamic rows of the three profiles: option contracts kept with their
// moneyness, one file a profile ("DynamicProf1.dyn" .. 3 in the PROFILE
// folder), checked against the day's scrip master at log-on and rewritten.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "workstation/marketinfo/profiling/profiling_cells.h"
#include "workstation/marketinfo/profiling/profiling_state.h"

inline constexpr size_t kDynamicLineMax = 99;
inline constexpr const char* kDynamicFileNames[3] = {"DynamicProf1.dyn", "DynamicProf2.dyn", "DynamicProf3.dyn"};
inline constexpr const char* kDynamicFileError[3] = {"Error in opening Dynamic file DynamicProf1.dyn",
                                                     "Error in opening Dynamic file DynamicProf2.dyn",
                                                     "Error in opening Dynamic file DynamicProf3.dyn"};

// The row of scrip master index `index` out of the selected profile's table,
// or the table emptied (-1); the table at the last save kept as its backup
// before the first change.
void RemoveProfiledScrip(ScripProfilingState& s, int32_t index);

// One file line: fields split at each ",", an empty field kept empty; the
// line cut at 99 characters. Nothing for a line without a scrip code.
std::optional<DynamicProfileRow> ParseDynamicLine(std::string_view line);
// "%ld,%c,%c,%s,%s,%ld,%ld,%s\n" of a row.
std::string FormatDynamicLine(const DynamicProfileRow& row);

enum class Reconciled { kKept, kMoved, kNotInProfile, kExpired };
// The contract of `scripCode` in today's master and in profile `profile`'s list.
Reconciled ReconcileDynamicContract(const ScripProfilingState& s, int32_t scripCode, int32_t storedIndex, int profile,
                                    int32_t& newIndex);
// The row's moneyness against the at-the-money strike of its own asset's
// contracts (same kind and expiry) in strike order; unchanged without a price.
void ComputeDynamicMoneyness(const ScripProfilingState& s, DynamicProfileRow& row, const ReferencePriceOf& price);

std::filesystem::path DynamicProfileFile(const std::filesystem::path& profileFolder, int profile);

// The log-on pass: the three files read, checked and their moneyness worked
// out again; then every file rewritten. Which profiles lost an expired contract.
struct DynamicPassOutcome {
  std::array<bool, 3> expired{};
  std::array<bool, 3> saveFailed{};
};
DynamicPassOutcome LoadDynamicProfiles(ScripProfilingState& s, const std::filesystem::path& profileFolder,
                                       const ReferencePriceOf& price);
// The files of the profiles whose selection flag is set; false for a profile
// whose file could not be written (its table stays in memory).
std::array<bool, 3> SaveDynamicProfiles(ScripProfilingState& s, const std::filesystem::path& profileFolder);

// "Mark Dynamic" for one contract of the selected profile: a new row, or its
// row taken off. The text of the status line when it has no reference price.
std::string ToggleDynamicContract(ScripProfilingState& s, int32_t index, const ReferencePriceOf& price);
// The dynamic button: "Unmark Dynamic" when the scrip has a row, and
// whether it is enabled (calls and puts only).
std::string DynamicButtonCaption(const ScripProfilingState& s, int32_t index, bool& enabled);
