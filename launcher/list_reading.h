// Reading the text files the download server sends (the download
// information, the member lists, download lists, menus): line by line, ';'
// lines are comments, an empty line or the end closes the file, fields are
// separated by '|'. A line longer than the reader's limit, or a field longer
// than its capacity, is refused whole; lines past a table's capacity are
// ignored; each is logged, the capacity once per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct ListReadLimits {
  size_t maxLineLength = 4999;
  size_t maxLines = 1000;
  size_t maxFieldLength = 1023;
  bool skipHeader = true;  // the first data line is a header
};

// The field lists of the lines kept; nullopt when the file cannot be opened.
// `what` names the file in the log lines.
std::optional<std::vector<std::vector<std::string>>> ReadListFile(const std::filesystem::path& path,
                                                                  const ListReadLimits& limits,
                                                                  std::string_view what);

// The same over text already read (tests, the fuzz target).
std::vector<std::vector<std::string>> ParseListText(std::string_view text, const ListReadLimits& limits,
                                                    std::string_view what);

std::vector<std::string> SplitFields(std::string_view line);
// A decimal integer field ("-1", " 12"); 0 when it is empty or not a number,
// clamped to 32 bits.
int32_t FieldInt(const std::vector<std::string>& fields, size_t index);
std::string FieldText(const std::vector<std::string>& fields, size_t index);
// Digits only, at least one.
bool IsDigits(std::string_view text);
// "RELNOTE", as a local name may carry it ("\RELNOTE" too): fetching it
// makes the workstation show the new release notes.
bool IsReleaseNotes(std::string_view localName);

}  // namespace launcher
