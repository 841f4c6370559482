/*
 * Turns load-error entries into comma-separated text and writes it to a file, reporting the
 * outcome in a message box. The dialog overload only gathers the list box's entries and hands them
 * to the path overload.
 */
#include "workstation/derivatives/loaderrors/load_errors_file.h"

#include <cstdio>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

std::string LoadErrorsFileText(const std::vector<std::string>& entries) {
  std::string text = "Error Number,Error description\n";
  for (const std::string& entry : entries) {
    const size_t colon = entry.find(':');
    // Without a colon this takes the whole entry and the error stays empty. Spaces around the
    // colon are kept, so "12 : Bad" gives "12 " and " Bad".
    const std::string number = entry.substr(0, colon);
    std::string error;
    if (colon != std::string::npos) {
      const size_t next = entry.find(':', colon + 1);
      error = entry.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    }
    char line[32];
    std::snprintf(line, sizeof line, "%-11s", number.c_str());
    // The 32-byte buffer may cut a long field, so it is used only for padding; fields of 11 or
    // more characters are copied whole.
    text += number.size() >= 11 ? number : std::string(line);
    std::snprintf(line, sizeof line, ",%-11s", error.c_str());
    text += error.size() >= 11 ? "," + error : std::string(line);
    text += '\n';
  }
  return text;
}

bool SaveLoadErrors(const std::vector<std::string>& entries, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w+");
  if (!file) {
    platform::MessageBox(0, "Save Option Exercise - File Open Failed", "Error!", platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  const std::string text = LoadErrorsFileText(entries);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes buffered data, so a full disk may show only here. It runs even after a short
  // write, so the file is not left open.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    platform::MessageBox(0, "Error(s) Description could not be written to file : " + path, "Error!",
                         platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  platform::MessageBox(0, "Error(s) Description saved in file : " + path, "MESSAGE", platform::MB_OK);
  return true;
}

bool SaveLoadErrors(platform::Hwnd dialog, int list, const std::string& path) {
  const platform::ListBox box(platform::GetDlgItem(dialog, list));
  std::vector<std::string> entries;
  for (int i = 0; i < box.Count(); ++i) entries.push_back(box.Text(i));
  return SaveLoadErrors(entries, path);
}
