// The net position dialog's own texts.
#pragma once

namespace dorvik {

// Three of these captions differ only in word order and spacing, and the names of the first and
// third differ just in the case of one letter, so check which one a caller takes before editing
// it.
inline constexpr const char* kNetPositionPrinting = "NET POSITION PRINTING";
inline constexpr const char* kPrintingNetPosition = "PRINTING NET POSITION";
inline constexpr const char* kNetpositionPrinting = "NETPOSITION PRINTING";
inline constexpr const char* kFreadFailed = "fread Failed";
inline constexpr const char* kNpErrorInInputFile = "Error in input file ";
inline constexpr const char* kNotAValidFile = "The Input file is not a valid file";
inline constexpr const char* kTradeFileBlank = "Trade file is Blank";
// The limits 1 and 50 and the default of 50 are spelled out inside this text, so a change to the
// accepted range has to be made here as well.
inline constexpr const char* kNpLinesPerPage = "Lines per page cannot be '>50' or '<1'. Default value of 50 will be taken.";
// The four memory texts are alike after their first word, which tells the user what data could not
// be allocated.
inline constexpr const char* kClientNetPosMemory = "ClientNetPos Data : Memory Allocation Failure";
inline constexpr const char* kScripNetPosMemory = "ScripNetPos Data : Memory Allocation Failure";
inline constexpr const char* kCsNetPosMemory = "CSNetPos Data : Memory Allocation Failure";
inline constexpr const char* kScNetPosMemory = "SCNetPos Data : Memory Allocation Failure";
inline constexpr const char* kExchangeName = "KUDRIN STOCK EXCHANGE LTD.";
inline constexpr const char* kPrintingPosition = "PRINTING POSITION";
inline constexpr const char* kSlbPositionPrinting = "SLB POSITION PRINTING";
inline constexpr const char* kSlbNoTypeB = "A lending scheme trade file of type 'B' cannot be printed as a position; load its STR file of type 'N' or 'V'";

}  // namespace dorvik
