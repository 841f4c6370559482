// Text files as the programs read them: whole, with lines ended by LF or CRLF.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The whole file, or nullopt when it cannot be opened or read (then `error`,
// when given, says why).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

// The lines of a text without their ends: a line ends at LF, and a CR just
// before the LF (or at the very end of the text) goes with it. A final line
// without an end is a line; an end at the very end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace platform
