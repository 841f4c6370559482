// The type-ahead search of the advanced scrip details windows' two boxes:
// the scrip name box (its timer 9898) and the scrip code box (9899), whose
// buffers both windows share. A typed character is taken by the search and
// never reaches the box; each one searches again, in scrip master order
// (the boxes' item number is the scrip master index):
//   name box: up to 40 characters, upper-cased; the first scrip whose id
//     begins with them. A 41st character is ignored.
//   code box: up to 7 characters; with "5&L" ticked a number below 100000
//     is searched as that number plus 500000. The first scrip whose code in
//     decimal begins with the text. An 8th character empties the buffer,
//     stops the box's timer and is ignored.
// The first character of a buffer starts its box's 2000 ms timer; 9898
// empties both buffers, 9899 the code buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ipc/scrip_master_record.h"

inline constexpr uintptr_t kNameTypeAheadTimer = 9898;
inline constexpr uintptr_t kCodeTypeAheadTimer = 9899;
inline constexpr uint32_t kTypeAheadPeriodMs = 2000;
inline constexpr size_t kNameTypeAheadLimit = 40;
inline constexpr size_t kCodeTypeAheadLimit = 7;

enum class TypeAheadBox { kName, kCode };

struct ScripTypeAheadBuffers {
  std::string name;
  std::string code;
};

struct TypeAheadStep {
  int32_t match = -1;       // the scrip master index to select in both boxes and show; -1 none
  bool startTimer = false;  // this box's timer starts
  bool stopTimer = false;   // this box's timer stops
};

TypeAheadStep ScripTypeAheadChar(ScripTypeAheadBuffers& buffers, TypeAheadBox box, char typed, bool fiveLakh,
                                 std::span<const ScripMasterRecord> master);
// A box's timer: 9898 empties both buffers (the caller stops both timers),
// 9899 the code buffer (the caller stops it). True for either of the two.
bool ScripTypeAheadTimer(ScripTypeAheadBuffers& buffers, uintptr_t timer);
// The code text searched for `buffer` ("5&L" ticked: below 100000 plus 500000).
std::string TypeAheadCodeText(const std::string& buffer, bool fiveLakh);
