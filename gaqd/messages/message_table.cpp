/*
 * Checks a workstation message's code and length against the loaded table, finds the host message
 * id for a code and letter, and compares the loaded table with the compiled-in one. The two
 * lookups scan the loaded entries from the front, within a count held to the array's size. The
 * comparison instead covers all positions, whatever the count says. Nothing here keeps state
 * between calls.
 */
#include "gaqd/messages/message_table.h"

// Repeated pairs are meant: 1025 fills positions 93 to 95, one for each action letter in the
// catalog's rows. Too many pairs fail to compile, but too few don't: std::array fills the
// remaining positions with zeros. The catalog's rows must follow the same order.
const std::array<BuiltInMessageEntry, kMessageTableSize> BuiltInMessageTable = {{
    // 1-10
    {0, 16}, {7, 16}, {13, 4}, {800, 4}, {801, 4}, {802, 4}, {803, 4}, {804, 4}, {805, 4}, {100, 4},
    // 11-20
    {200, 4}, {1131, 20}, {1132, 20}, {20001, 64}, {20002, 64}, {20003, 64}, {20004, 64}, {1071, 64}, {1072, 64},
    {1073, 64},
    // 21-30
    {1074, 64}, {20005, 20}, {20006, 20}, {1075, 20}, {1076, 20}, {1133, 30}, {1134, 30}, {20015, 56}, {20016, 56},
    {21504, 162},
    // 31-40
    {21505, 162}, {10001, 49}, {10002, 49}, {10003, 27}, {10011, 8}, {10013, 8}, {1178, 56}, {1180, 32}, {1179, 24},
    {1176, 8},
    // 41-50
    {22002, 8}, {22005, 12}, {22012, 12}, {2202, 12}, {2204, 12}, {1124, 8}, {1092, 12}, {1095, 12}, {1097, 12},
    {1170, 12},
    // 51-60
    {1173, 12}, {1174, 12}, {1094, 12}, {1172, 12}, {10004, 8}, {21501, 8}, {20010, 16}, {10005, 21}, {10006, 21},
    {10007, 21},
    // 61-70
    {10008, 21}, {10009, 21}, {10010, 21}, {1121, 16}, {1122, 14}, {1123, 15}, {2111, 16}, {1111, 14}, {1110, 12},
    {1101, 54},
    // 71-80
    {1185, 8}, {1285, 8}, {1226, 12}, {50004, 11}, {1311, 16}, {1312, 25}, {1313, 25}, {1314, 25}, {22018, 18},
    {1135, 23},
    // 81-90
    {22001, 60}, {22006, 25}, {22013, 32}, {22014, 16}, {22007, 8}, {22003, 8}, {50001, 16}, {1161, 418}, {1162, 418},
    {1163, 12},
    // 91-100
    {51501, 10}, {5002, 32}, {1025, 128}, {1025, 128}, {1025, 128}, {2025, 88}, {2025, 108}, {2025, 128}, {1847, 68},
    {10020, 8},
    // 101-110
    {2201, 58}, {2222, 16}, {99999, 8}, {1149, 12}, {1227, 20}, {-901, 4}, {-902, 4}, {1922, 16}, {300, 4}, {400, 4},
    // 111-120
    {500, 4}, {1195, 8}, {1198, 8}, {1184, 8}, {1112, 16}, {1113, 8}, {22008, 20}, {5001, 32}, {22009, 24}, {1192, 8},
    // 121-130
    {21601, 8}, {21605, 162}, {1100, 8}, {1397, 8}, {1099, 80}, {-1111, 2000}, {1000, 4}, {50, 4}, {51, 4}, {600, 4},
    // 131-140
    {700, 4}, {701, 4}, {30020, 56}, {30000, 272}, {30018, 56}, {30100, 144}, {30113, 152}, {30101, 120}, {30102, 88},
    {30010, 2000},
    // 141-150
    {30103, 176}, {30106, 160}, {30109, 56}, {30114, 160}, {30123, 56}, {30110, 120}, {30111, 104}, {30107, 136},
    {30108, 112}, {30500, 264},
    // 151-160
    {30025, 24}, {30029, 24}, {30002, 16}, {30104, 180}, {30033, 80}, {30048, 72}, {30049, 48}, {30117, 480},
    {30116, 216}, {30012, 2000},
    // 161-170
    {30008, 48}, {30999, 40}, {30998, 56}, {30044, 96}, {30045, 32}, {30046, 40}, {30047, 332}, {30122, 102},
    {1096, 12}, {30028, 32},
    // 171-180
    {30308, 80}, {29100, 144}, {29101, 144}, {29106, 160}, {29107, 160}, {29109, 56}, {29102, 88}, {29103, 176},
    {29010, 2000}, {29108, 112},
    // 181-190
    {29110, 120}, {29111, 104}, {30035, 48}, {21085, 28}, {1085, 28}, {1087, 16}, {30026, 64}, {30112, 120},
    {10018, 8}, {30011, 16},
    // 191-192: the older host's downloads of an earlier date's files
    {1181, 8}, {1182, 16},
    // 193-194: the older host's WH and FI marks of the day's trades
    {26001, 8}, {26004, 36},
    // 195: the older host's limit set of a trading member
    {25001, 20},
    // 196-198: the older host's demat break-up queries and change
    {1301, 8}, {1302, 8}, {1307, 496},
    // 199-201: the older host's client break-up (download, change, default)
    {1201, 8}, {1202, 136}, {1203, 24},
    // 202: the older host's exposures of the member's clients
    {25005, 10},
    // 203-206: the older host's 64-byte order adds of the Common Order Entry and
    // lending and borrowing windows (buy and sell, limit and market)
    {1011, 64}, {1031, 64}, {1024, 64}, {1044, 64},
}};

namespace {

// Their lengths vary with their contents, so no one length can be checked.
bool HasVaryingLength(int32_t code) {
  // A code named here needs no table entry at all: 1137 has none in the built-in list and still
  // passes.
  switch (code) {
    case 1101:
    case 1137:
    case 1180:
    case 2201:
    case 20015:
    case 20016:
      return true;
    default:
      return false;
  }
}

}  // namespace

int ValidateMessageType(const MessageTable& table, int32_t code, int32_t length) {
  // Comes before the scan, so for these codes neither the table nor the length is looked at.
  if (HasVaryingLength(code)) return kMessageValid;
  bool known = false;
  // count is a signed 16-bit member that may hold a number outside the array. Holding it to 0 to
  // 206 keeps the index in range; a negative count acts as an empty table.
  const int count = table.count < 0 ? 0 : (table.count > kMessageTableSize ? kMessageTableSize : table.count);
  for (int i = 0; i < count; ++i) {
    const MessageTableEntry& e = table.entries[size_t(i)];
    if (e.code != code) continue;
    // The scan goes on after a wrong length because a later entry may have the right one. With the
    // built-in pairs, 2025 with 108 fails at 88 and passes at the next entry; 2025 with 100 fails
    // all three and gives 2.
    known = true;
    if (e.length == static_cast<int16_t>(length)) return kMessageValid;
  }
  return known ? kMessageWrongLength : kMessageUnknownCode;
}

// With the catalog's rows, 1025 gives 10100 for 'A', 10106 for 'U' and 10109 for 'D', but -1 for
// 'Z', since both code and letter must match. An entry that is found but has no mapping gives 0.
int32_t LookupHostMessageId(const MessageTable& table, int32_t code, char subType) {
  const int count = table.count < 0 ? 0 : (table.count > kMessageTableSize ? kMessageTableSize : table.count);
  for (int i = 0; i < count; ++i) {
    const MessageTableEntry& e = table.entries[size_t(i)];
    if (e.code == code && e.subType == subType) return e.hostMessageId;
  }
  return -1;
}

// Runs over all 206 positions, so a short list differs at its first missing position: an empty
// table gives 0, because the first pair's length is 16. The result counts from 0, while the group
// comments in the table count from 1.
int FirstDifferenceFromBuiltIn(const MessageTable& table) {
  for (int i = 0; i < kMessageTableSize; ++i) {
    const MessageTableEntry& e = table.entries[size_t(i)];
    const BuiltInMessageEntry& b = BuiltInMessageTable[size_t(i)];
    // Letters and host ids are left out of the comparison, so an installation may change them
    // without being reported here.
    if (e.code != b.code || e.length != b.length) return i;
  }
  return -1;
}
