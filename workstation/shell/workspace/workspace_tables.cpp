/*
 * Converts the workspace tables to the text of the saved file and back, builds the file's name and
 * maps saved numbers to what a restore needs. The reset functions copy two fixed lists, window
 * names and option keys, into the tables, and formatting then writes whatever the tables hold, so
 * a reset has to come first. Windows are read back by position and options by key. Reading options
 * resets them itself, while reading windows overwrites just the entries the text reaches. Nothing
 * here opens a file or a window.
 */
#include "workstation/shell/workspace/workspace_tables.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// Indexed by WorkspaceEntry, so both must keep the same order. A name left out would still compile
// and leave an empty one at the end. Since windows are read back by position, moving an entry also
// changes what existing files mean.
constexpr std::array<std::string_view, kWorkspaceWindowCount> kWindowNames = {
    "TOUCHLINE",    "RETURNEDORDERS", "EXECUTEDORDERS", "STOPLOSS",      "RETSLORDERS",   "BATLOAD",
    "DLGODDGRAB",   "BASKETENTRY",    "BASKETPROFILE",  "CLIENTREG",     "ORDERENTRY",    "PendingOrders",
    "MPOSITION",    "CPOSITION",      "PROFILES",       "SCRIPPROFILE",  "COLUMNPROFILE", "COLOURPROFILE",
    "CLIENTPROFILE", "ALERTSPROFILE", "FOEPROFILE",     "TIMEnSALE",     "ADMINDELV",     "SDCHENTRY",
    "SDCHVIEW",     "OPTIONCHAIN",    "CHANGEPASSWORD", "OIDLG",         "NEWS",          "INDEXDETAILS",
    "BRKQRY",       "SCRIPHELP",      "TRADELIMIT",     "OFFERENTRY",    "BATOFFER",      "AUCREPBOX",
    "PENDINGOFFER", "DLG6A7AVIEW",    "SAUDAS",         "OPENPOSITION",  "COLLADDITION",  "AUCTRADE",
    "OPTIONCALCULATOR", "TMCM ",
};

// Same order as WorkspaceOptionIndex, which is also the order of the lines written. Reading goes
// by key, so a renamed key no longer finds its line in existing files.
constexpr std::array<std::string_view, kWorkspaceOptionCount> kOptionKeys = {
    "OE5L",       "OERevQty",     "OEClient",     "OEInstID",    "SLInstID",     "SLSession",
    "BatOEInstID", "BatOEMktOrd", "BatOEBaskOrd", "BatOERevOrd", "OLInstID",     "BaskProt",
    "BEClient",   "BEInstID",     "TLSel",        "SrpHlp5L",    "6A7ABlkD",     "OFF5L",
    "POL2M",      "TLGrid",       "TnSTimer",     "POTLSel",     "TnSTmFmt",     "FOOEClient",
    "FOOEInstID", "DEBTOEClient", "DEBTOEInstID", "OLClient",    "CURROEInstID", "CURROEClient",
};

// The size test comes first, as the subtraction would wrap around for a text shorter than the
// tail.
bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The kind follows from the spelling of the key: "FOOEInstID" is a number, "OLClient" a text,
// "TLSel" a flag. A new key that fits none of the tests becomes a flag, and its value is then
// neither written nor read.
WorkspaceOptionKind KindOf(std::string_view key) {
  if (key == "BatOEBaskOrd") return WorkspaceOptionKind::kTextReadAlways;
  if (EndsWith(key, "InstID") || key == "SLSession" || key == "TnSTimer" || key == "TnSTmFmt")
    return WorkspaceOptionKind::kNumber;
  if (EndsWith(key, "Client") || key == "BaskProt") return WorkspaceOptionKind::kText;
  return WorkspaceOptionKind::kFlag;
}

// The text's lines without their ends (LF or CR LF).
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into `text` and are valid only as long as it is. Empty lines are kept, because
  // the window part counts lines by position; a final line end adds no further line.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A leading integer, as the C library reads one, held to 32 bits: a value
// out of range reads 0 rather than wrapping.
int32_t NumberOf(std::string_view text) {
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. "
  // +12x" reads 12, and a text without digits reads 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

}  // namespace

void ResetWorkspaceWindowTable(WorkspaceTables& tables) {
  for (size_t i = 0; i < kWorkspaceWindowCount; ++i) tables.windows[i] = {std::string(kWindowNames[i]), '0'};
}

void ResetWorkspaceOptions(WorkspaceTables& tables) {
  for (size_t i = 0; i < kWorkspaceOptionCount; ++i) {
    WorkspaceOption& o = tables.options[i];
    // Clears the whole option before the key is set, so no tick, letter or value survives. The
    // kind comes last because it is worked out from the key.
    o = WorkspaceOption{};
    o.key = std::string(kOptionKeys[i]);
    o.kind = KindOf(o.key);
  }
}

std::filesystem::path WorkspaceFilePath(const std::filesystem::path& installFolder, uint32_t memberId,
                                        uint32_t traderId) {
  char name[40];
  // The remainders limit the member to five digits and the trader to four, so the longest name has
  // 20 characters and fits the buffer. Member 12 and trader 7 give "Wrkspc0012_007.ini".
  std::snprintf(name, sizeof name, "Wrkspc%04u_%03u.ini", memberId % 100000u, traderId % 10000u);
  return installFolder / "PROFILE" / name;
}

std::string FormatWorkspaceFile(const WorkspaceTables& tables, bool withOptions) {
  std::string text;
  for (size_t i = 0; i < kWorkspaceSavedWindowCount; ++i) {
    text += "[" + tables.windows[i].name + "]\r\n";
    // Any character other than '1' is written as 0, including the '\0' that an empty line leaves
    // when read.
    text += tables.windows[i].shown == '1' ? "1\r\n" : "0\r\n";
  }
  if (!withOptions) return text;
  for (const WorkspaceOption& o : tables.options) {
    const char letter = o.ticked == 1 ? 'Y' : o.ticked == 0 ? 'N' : 'U';
    text += o.key + "=" + letter;
    if (o.kind == WorkspaceOptionKind::kNumber) {
      // The number is written whatever the letter is, so an unticked option may read "OEInstID=N",
      // a tab and 2. The reader then leaves the number at 0.
      text += "\t" + std::to_string(o.number);
    } else if (o.kind != WorkspaceOptionKind::kFlag) {
      // "-1" stands for an empty text, and ReadWorkspaceOptions turns it back into one.
      text += "\t" + (o.text.empty() ? std::string("-1") : o.text.substr(0, kWorkspaceTextMax));
    }
    text += "\r\n";
  }
  return text;
}

void ReadWorkspaceWindows(std::string_view text, WorkspaceTables& tables) {
  const std::vector<std::string_view> lines = Lines(text);
  for (size_t i = 0; i < kWorkspaceWindowCount && 2 * i < lines.size(); ++i) {
    WorkspaceWindowEntry& entry = tables.windows[i];
    entry.name = std::string(lines[2 * i].substr(0, kWorkspaceNameMax));
    // A name line with no line after it replaces the name but leaves the shown character alone.
    if (2 * i + 1 >= lines.size()) break;
    const std::string_view shown = lines[2 * i + 1];
    entry.shown = shown.empty() ? '\0' : shown[0];
  }
}

// Searches all lines again for each option, and the first line with its key decides; later
// duplicates are ignored. The letter goes into `state`, while `ticked` stays 0 from the reset.
void ReadWorkspaceOptions(std::string_view text, WorkspaceTables& tables) {
  ResetWorkspaceOptions(tables);
  const std::vector<std::string_view> lines = Lines(text);
  for (WorkspaceOption& o : tables.options) {
    for (std::string_view line : lines) {
      // Passes over the window part, whose lines start with a bracket or a digit 0 or 1, and lines
      // starting with a semicolon. A key must therefore not begin with any of these characters.
      if (line.empty() || line[0] == '[' || line[0] == '1' || line[0] == '0' || line[0] == ';') continue;
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos || line.substr(0, equals) != o.key) continue;
      const std::string_view rest = line.substr(equals + 1);
      // A key with nothing after the equals sign leaves the option at its reset values, with the
      // letter '0'.
      if (rest.empty()) break;
      o.state = rest[0];
      // A number or text counts only when its box was ticked; otherwise the reset value stays. The
      // basket order text is the exception and is read whatever the letter.
      const bool wanted = (o.state == 'Y' && o.kind != WorkspaceOptionKind::kFlag) ||
                          o.kind == WorkspaceOptionKind::kTextReadAlways;
      if (!wanted) break;
      // Skips the letter and the one character after it, normally the tab: "Y", tab, "2" yields
      // "2". A lone letter yields an empty value, read as number 0 or an empty text.
      const std::string_view value = rest.size() > 2 ? rest.substr(2) : std::string_view{};
      if (o.kind == WorkspaceOptionKind::kNumber) {
        o.number = NumberOf(value);
      } else {
        o.text = value == "-1" ? std::string() : std::string(value.substr(0, kWorkspaceTextMax));
      }
      break;
    }
  }
}

int WorkspaceClientTypeIndex(int32_t number) { return number >= 0 && number <= 3 ? number : 0; }

size_t WorkspaceFirstEntry(int16_t userCategory) {
  switch (userCategory) {
    case 10: return kWsAdminDeliveries;
    case 15: return kWsClearingView;
    case 5: return kWsOptionChain;
    default: return 0;
  }
}

std::array<uint32_t, 2> TimeAndSaleRestoreCommands(int32_t frequency, int32_t timeFormat) {
  // The numbers are the positions MarkedItem saved, so 1 gives 8093 and 3 gives 8095. The 0 saved
  // when no item was marked gives 8094.
  const uint32_t frequencyCommand = frequency == 1 ? 8093 : frequency == 3 ? 8095 : 8094;
  // An unknown time format repeats the frequency command, so both places hold a usable command:
  // frequency 3 with format 0 gives 8095 twice.
  return {frequencyCommand, timeFormat == 1 ? 9029u : timeFormat == 2 ? 9030u : frequencyCommand};
}
