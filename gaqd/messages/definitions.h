// The field lists of the definition files "gaq.dat" and "ums.dat", as the
// converters read them, and the set of everything loaded at start-up.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "gaqd/messages/message_table.h"

inline constexpr int kMaxDefinitions = 500;  // records of gaq.dat, and of ums.dat
inline constexpr int kMaxFields = 200;       // field lines of one list
inline constexpr int kMaxFieldNameLength = 39;
inline constexpr int kTraderSlotCount = 255;

// One field line. An unused descriptor has marker 'N', width 0, kind 'B',
// offset 0, extra 0, source type 'N' and no name.
struct FieldDescriptor {
  char marker = 'N';      // the target type
  int16_t width = 0;      // bytes the field occupies in the output
  char kind = 'B';
  int16_t offset = 0;     // where the value is taken from
  int16_t extra = 0;      // source length or a selector, by kind
  char sourceType = 'N';
  char name[kMaxFieldNameLength + 1] = {};
};
static_assert(sizeof(FieldDescriptor) == 52);

// One record of "ums.dat": an unsolicited message or broadcast format.
struct UmsFormat {
  int32_t id = 0;
  int32_t limit = 0;  // second header number: below 10, a message allowed once per session
  int32_t kind = 0;   // third header number: 10 counts as an order, 20 as a query
  std::vector<FieldDescriptor> listOne;  // its size is the field count

  int16_t FieldCount() const { return static_cast<int16_t>(listOne.size()); }
};

// One record of "gaq.dat". Its id is the host message id plus 20000, or the
// workstation code for the older host's messages.
struct MessageDefinition : UmsFormat {
  int16_t state = 0;                     // run-time state word of the older host link
  std::vector<FieldDescriptor> listTwo;  // workstation layout to host layout
  // Per trader slot: a message allowed once per session was already sent.
  std::bitset<kTraderSlotCount> usedBySlot;
};

// Everything LoadMessageDefinitions fills, once, before the listener opens.
struct DefinitionSet {
  MessageTable table;
  std::vector<MessageDefinition> definitions;  // at most kMaxDefinitions, file order
  std::vector<UmsFormat> formats;              // at most kMaxDefinitions, file order
  int catalogLines = 0;                        // "#P" lines met in both files

  // Index of the first record with this id, -1 when none.
  int FindDefinition(int32_t id) const;
  int FindUmsFormat(int32_t id) const;
};
