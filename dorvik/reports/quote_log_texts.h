// The quote log dialog's captions, boxes and Reply texts.
#pragma once

namespace dorvik {

// The captions differ in spacing, case and word order, and different boxes use different ones, so
// they are not interchangeable.
inline constexpr const char* kQuoteLogCaption = "Quote Log Printing";
inline constexpr const char* kQuoteLogBoxCaption = "Quote Log";
inline constexpr const char* kQuoteLogPrintingCaption = "QUOTELOG PRINTING";
inline constexpr const char* kQuoteLogOutputCaption = "QuoteLog Printing";
inline constexpr const char* kQuoteLogLinesCaption = "Printing QuoteLog";
inline constexpr const char* kQuoteFileCannotOpen = "File cannot be opened!";
inline constexpr const char* kQuoteInvalidFile = "Invalid File! \nPlease Load Proper File";
inline constexpr const char* kQuoteLogMemory = "QuoteLog Data : Memory Allocation Failure";
inline constexpr const char* kQuoteZeroRecords = "Zero Records present in the File !!";
inline constexpr const char* kQuoteErrorReading = "Error In Reading Quote Log File";
// The limit 25 is part of the text. It has to agree with the 25 that RunQuoteLogReport passes to
// ReadLinesPerPage and falls back to after this box.
inline constexpr const char* kQuoteLinesPerPage = "Lines per page cannot be '>25' or '<1'\nWill be taken as 25";
inline constexpr const char* kQuoteGiveOutFileName = "Please give OutFile Name.";
inline constexpr const char* kQuoteInvalidOutFileName = "Invalid Characters in OutFile Name";
inline constexpr const char* kQuoteInProgress = "QuoteLog Printing in progress. Please Wait ...";
inline constexpr const char* kQuoteFileInformation = "FILE INFORMATION";
inline constexpr const char* kQuoteFileType = "Quote Log File";
// Used twice at the end of a print, as the Reply text and as the text of the closing box.
inline constexpr const char* kQuotePrintingComplete = "Printing Complete";
inline constexpr const char* kQuoteCompleteCaption = "Message!";
// PageHeader sets this right-aligned in 82 columns with the date directly after it; its 26
// characters leave 56 blanks in front.
inline constexpr const char* kListOfQuotes = "LIST OF QUOTES ENTERED ON:";

}  // namespace dorvik
