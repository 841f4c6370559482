// The broker query dialog's own texts.
#pragma once

namespace dorvik {

// Caption of nearly all refusals. The two similar captions below are not interchangeable: one
// serves the lines-per-page and completion boxes, the other the box shown when the user answers
// No.
inline constexpr const char* kBrokerQueryPrinting = "BROKER QUERY PRINTING";
inline constexpr const char* kPrintingBrkQry = "PRINTING BRKQRY";
inline constexpr const char* kBrkQryPrinting = "BRK QRY PRINTING";
inline constexpr const char* kBrokerQueryQuestionTitle = "Broker Query Printing";
// Shown as a warning only, since the run continues with 50 lines.
inline constexpr const char* kBrokerLinesPerPage = "Lines per page cannot be '>50 or '<1'";
inline constexpr const char* kErrorOpeningBrokerFile = "Error In Opening Broker Report File";
inline constexpr const char* kNotABrokerQueryFile = "The Input file is not a valid Broker Query File";
inline constexpr const char* kQuittingBrokerQuery = "QUITTING BROKER QUERY PRINTING";
inline constexpr const char* kBrokerQueryMemory = "Broker Report Data : Memory Allocation Failure";
// Raised while records load and does not by itself end the run, unlike the memory text above.
inline constexpr const char* kBrokerErrorReading = "Error In Reading File";
inline constexpr const char* kBrokerInProgress = "Printing of trades in Progress...Please wait.";
inline constexpr const char* kBrokerPrinted = "Broker Report printed. ";
inline constexpr const char* kBrokerNetInProgress = "Printing of NetPosition in Progress... Please Wait.";
inline constexpr const char* kBrokerAndNetPrinted = "Broker Report and NetPosition printed. ";
inline constexpr const char* kBrkRepCreationFailed = "Dialog Creation for BrkRep Failed";

}  // namespace dorvik
