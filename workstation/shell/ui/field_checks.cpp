/*
 * Helpers that keep no state of their own: text checks, message sound names and byte swaps. A
 * client id goes from the edit control through trimming to CheckClientId, and then either reaches
 * the caller's string or is answered with a beep and a status text.
 */
#include "workstation/shell/ui/field_checks.h"

#include <cctype>

#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"

using namespace platform;

size_t FindIllegalChar(std::string_view text, std::string_view allowed) {
  for (size_t i = 0; i < text.size(); ++i)
    if (allowed.find(text[i]) == std::string_view::npos) return i;
  return std::string_view::npos;
}

std::string_view CheckClientId(std::string_view id) {
  // ReadClientId trims first, so a blank found on its behalf lies inside the id.
  if (id.empty() || id.find(' ') != std::string_view::npos) return "No ClientId entered Or Invalid Client ID";
  if (id.size() > kClientIdMax) return "ClientId should not be more than 11 characters";
  return {};
}

int ReadClientId(Hwnd dialog, int editId, int statusId, std::string& clientId) {
  // The whole text is read: an id too long for the field is refused, never cut to fit.
  std::string text = GetDlgItemText(dialog, editId);
  // Two indexes close in on the id: "  AB1 " ends with first 2 and last 5. A text of blanks only
  // leaves them equal, which gives an empty id and a refusal. The casts keep isspace defined for
  // bytes above 127.
  size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  size_t last = text.size();
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  std::string_view id(text.data() + first, last - first);
  std::string_view refusal = CheckClientId(id);
  // A refusal leaves clientId as the caller had it.
  if (!refusal.empty()) {
    MessageBeep(0);
    SetDlgItemText(dialog, statusId, refusal);
    return 0;
  }
  clientId.assign(id);
  return 1;
}

std::filesystem::path MessageSoundFile(int16_t kind, const std::filesystem::path& workingFolder) {
  std::string_view word;
  switch (kind) {
    case 1: word = "NOR"; break;
    case 2: word = "WRN"; break;
    case 3: word = "ALRT"; break;
    case 4: word = "ERR"; break;
    case 5: word = "RRM"; break;
    case 6: word = "CAPT"; break;
    case 7: word = "OTH"; break;
    // A kind outside 1 to 7 is no error: it gives DEFMSG.WAV.
    default: word = "DEF"; break;
  }
  return workingFolder / "Sub Systems" / (std::string(word) + "MSG.WAV");
}

void PlayMessageSound(int16_t kind) {
  std::filesystem::path file = MessageSoundFile(kind, InstallationFolder());
  // The sound is heard where a renderer or the transcript listens; this
  // installation has no player of its own, so it is also noted.
  RecordSound(file.string());
  Diagnostic("message sound %s: no sound player", file.string().c_str());
}

// Bits above the low 16 are dropped: 0x1234 gives 0x3412.
uint32_t SwapBytes16(uint32_t value) { return ((value & 0xFF) << 8) | ((value >> 8) & 0xFF); }

// 0x12345678 gives 0x78563412; a second swap restores the value.
uint32_t SwapBytes32(uint32_t value) {
  return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | ((value >> 24) & 0xFF);
}

int OrderReplySlotHook(int, int) { return 1; }
