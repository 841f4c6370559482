// Reading the three definition files: "GAQMsg.txt" into the message table,
// "gaq.dat" into the message definitions and "ums.dat" into the unsolicited
// message formats, each after its integrity check, then the cross-check of the
// files against each other.
//
// Every failure names itself in the box the gateway shows before it ends: the
// system's boxes for a corrupted or mismatched file, and for a line that does
// not read as the format says, the file, the line number and what is wrong
// with it. Nothing is read past a line's end or a list's capacity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gaqd/messages/definitions.h"

inline constexpr int kGatewayVersionMajor = 68;
inline constexpr int kGatewayVersionMinor = 0;

inline constexpr size_t kMaxMessageListLine = 79;
inline constexpr size_t kMaxDefinitionLine = 255;

// The three files' expected sums, built into the gateway (see message_catalog.h).
struct IntegrityValues {
  int64_t gaqMsg = 0;
  int64_t gaqDat = 0;
  int64_t umsDat = 0;
};

// One error box: what the gateway shows when loading fails.
struct DefinitionFailure {
  std::string caption;
  std::string text;
};

// "GAQMsg.txt": integrity (trailer and built-in value), the entries up to the
// "#C" line, and the comparison with the built-in table.
bool ReadMessageList(std::string_view text, int64_t expectedSum, MessageTable& table, DefinitionFailure& failure);

// "gaq.dat" (selector 'I', into set.definitions) or "ums.dat" (selector 'U',
// into set.formats); "#P" lines add to set.catalogLines. Any other selector
// skips the integrity check.
bool ReadDefinitionFile(std::string_view text, char selector, int64_t expectedSum, DefinitionSet& set,
                        DefinitionFailure& failure);

// The "#P" lines of both files must number the loaded message table plus one.
bool CheckCatalogCount(const DefinitionSet& set, DefinitionFailure& failure);

// The box texts the loader shows.
std::string VersionMismatchText(std::string_view fileLine);
