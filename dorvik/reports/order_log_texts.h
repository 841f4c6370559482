// The order log dialog's captions, boxes and Reply texts.
#pragma once

namespace dorvik {

// The captions here differ only in wording, spacing and case: "Order Log Printing", "OrderLog
// Printing" and "Printing OrderLog" are separate texts, so replacing one with another changes what
// the user sees.
inline constexpr const char* kOrderLogCaption = "Order Log Printing";
inline constexpr const char* kOrderLogBoxCaption = "Order Log/Client Rectification";
inline constexpr const char* kOrderLogPrintingCaption = "ORDERLOG PRINTING";
inline constexpr const char* kOrderLogOutputCaption = "OrderLog Printing";
inline constexpr const char* kOrderLogLinesCaption = "Printing OrderLog";
// The line break, and the blank before it, belong to the text and split the message over two
// lines.
inline constexpr const char* kOrderInvalidFile = "Invalid File! \nPlease Load Proper File";
inline constexpr const char* kOrderInvalidFileFormat = "Invalid File Format";
inline constexpr const char* kOrderFileCannotOpen = "File cannot be opened!";
inline constexpr const char* kOrderInProgress = "OrderLog Printing in progress. Please Wait ...";
// The text ends with a blank after the full stop, as the client text below does, so an exact
// comparison has to include it.
inline constexpr const char* kInstRectificationMissing =
    "Inst Rectification Log is New Feature (Missing in Older files),\n Please load New Order Log file. ";
inline constexpr const char* kClientRectificationMissing =
    "Client Rectification Log is New Feature (Missing in Older files),\n Please load New Order Log file. ";
inline constexpr const char* kOrderLogMemory = "OrderLog Data : Memory Allocation Failure";
inline constexpr const char* kOrderZeroRecords = "Zero Records present in the File !!";
inline constexpr const char* kOrderErrorReading = "Error In Reading Order Log File";
// The limit 50 is written into the words, so changing the accepted range in code leaves this
// message as it is.
inline constexpr const char* kOrderLinesPerPage = "Lines per page cannot be '>50' or '<1'\nWill be taken as 50";
inline constexpr const char* kOrderGiveOutFileName = "Please give OutFile Name.";
inline constexpr const char* kOrderInvalidOutFileName = "Invalid Characters in OutFile Name";
inline constexpr const char* kOrderPrintingComplete = "Printing Complete";
inline constexpr const char* kOrderCompleteCaption = "Message!";

inline constexpr const char* kOrderLogFileType = "Order Log File";
inline constexpr const char* kClientRectificationFileType = "Client Rectification Log File";
inline constexpr const char* kInstRectificationFileType = "Inst Rectification Log File";
inline constexpr const char* kConsolidatedFileType = "Consolidated Order Log File";

// This title stops at its colon, 26 characters, while the three below end in a blank after theirs
// (the client title has 44). A date appended directly would touch the colon here but not there,
// and a fixed column width has to allow for the difference.
inline constexpr const char* kListOfOrders = "LIST OF ORDERS ENTERED ON:";
inline constexpr const char* kListOfClientRectification = "LIST OF CLIENT RECTIFICATION RECORDS AS ON: ";
inline constexpr const char* kListOfInstRectification = "LIST OF INSTITUTION RECTIFICATION RECORDS AS ON: ";
inline constexpr const char* kListOfConsolidatedOrders = "LIST OF CONSOLIDATED ORDER RECORDS AS ON: ";

}  // namespace dorvik
