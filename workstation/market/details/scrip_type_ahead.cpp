/*
 * Finds a scrip from characters typed in quick succession into the name or code box. Each accepted
 * character extends that box's buffer, and the whole buffer is searched as a prefix through the
 * scrip master, where the first record in master order wins. The returned step tells the caller
 * about the match and the timer; when the timer fires, the buffers are emptied and typing starts
 * afresh.
 */
#include "workstation/market/details/scrip_type_ahead.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

int32_t FirstIdMatch(std::string_view prefix, std::span<const ScripMasterRecord> master) {
  for (size_t i = 0; i < master.size(); ++i) {
    const char* id = master[i].ScripId;
    // Bounded because an id may fill its whole array with no terminator.
    const size_t length = strnlen(id, sizeof master[i].ScripId);
    if (length >= prefix.size() && std::string_view(id, prefix.size()) == prefix) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t FirstCodeMatch(std::string_view prefix, std::span<const ScripMasterRecord> master) {
  for (size_t i = 0; i < master.size(); ++i) {
    const int32_t code = master[i].ScripCode;
    const std::string text = std::to_string(code);
    if (text.compare(0, prefix.size(), prefix) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

std::string TypeAheadCodeText(const std::string& buffer, bool fiveLakh) {
  if (!fiveLakh) return buffer;
  // With the option on, "325" searches as "500325", while "100000" is searched as typed.
  const long number = std::strtol(buffer.c_str(), nullptr, 10);
  return number < 100000 ? std::to_string(number + 500000) : buffer;
}

TypeAheadStep ScripTypeAheadChar(ScripTypeAheadBuffers& buffers, TypeAheadBox box, char typed, bool fiveLakh,
                                 std::span<const ScripMasterRecord> master) {
  TypeAheadStep step;
  if (box == TypeAheadBox::kName) {
    if (buffers.name.size() >= kNameTypeAheadLimit) return step;
    // Tested before the append, so only the first character asks for the timer and later ones do
    // not restart it.
    step.startTimer = buffers.name.empty();
    buffers.name += static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    step.match = FirstIdMatch(buffers.name, master);
    return step;
  }
  // A full code buffer is emptied and the typed character dropped, whereas a full name buffer
  // stays and ignores further input.
  if (buffers.code.size() >= kCodeTypeAheadLimit) {
    buffers.code.clear();
    step.stopTimer = true;
    return step;
  }
  step.startTimer = buffers.code.empty();
  buffers.code += typed;
  step.match = FirstCodeMatch(TypeAheadCodeText(buffers.code, fiveLakh), master);
  return step;
}

bool ScripTypeAheadTimer(ScripTypeAheadBuffers& buffers, uintptr_t timer) {
  if (timer == kNameTypeAheadTimer) {
    buffers.name.clear();
    buffers.code.clear();
    return true;
  }
  if (timer == kCodeTypeAheadTimer) {
    buffers.code.clear();
    return true;
  }
  return false;
}
