/*
 * Words the read error as the fixed text, a blank line and the file's path, and shows it in a box.
 */
#include "workstation/market/file_read_error.h"

#include "platform/window/message_box.h"

std::string FileReadErrorText(const std::filesystem::path& file) {
  return std::string(kFileReadErrorText) + "\n\n" + file.string();
}

void ShowFileReadError(ScripMasterState& state, const std::filesystem::path& file) {
  ShowBox(state, FileReadErrorText(file), "!! Error !!", platform::MB_OK | platform::MB_ICONSTOP);
}
