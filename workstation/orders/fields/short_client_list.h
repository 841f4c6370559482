// The short client list and its linked client list as order entry reads them:
// a trader's clients by short id, with their complete client ids, names and
// types. The client profiles fill them; until they are loaded both lists are
// empty and every look-up finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct ShortClientRecord {
  char ShortId[12];
  char ClientId[12];  // the complete client id
  char Name[21];
  char Type[21];
  uint16_t State;  // 3 and 6 usable, 7 stands for Link's row of the linked list, 2 loaded but not active
  int32_t Link;
};
#pragma pack(pop)

static_assert(sizeof(ShortClientRecord) == 72);
static_assert(offsetof(ShortClientRecord, Name) == 24);
static_assert(offsetof(ShortClientRecord, State) == 66);
static_assert(offsetof(ShortClientRecord, Link) == 68);

inline constexpr uint16_t kShortClientActive = 6;
inline constexpr uint16_t kShortClientUsable = 3;
inline constexpr uint16_t kShortClientLinked = 7;

struct ShortClientLists {
  std::vector<ShortClientRecord> shortClients;
  std::vector<ShortClientRecord> linkedClients;
  // Grows with every change of either list (rows, states, links), so a reader
  // may keep an index of the ids in force and know when to build it again.
  uint64_t version = 0;
};

// The workstation's lists.
ShortClientLists& ShortClients();
