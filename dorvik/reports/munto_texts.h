// The MUNTO printing dialog's own texts: its six file types, its replies and
// boxes, and the texts of the reports it runs.
#pragma once

namespace dorvik {

// Being inline, these pointers can be defined in a header that several sources include without a
// clash at link time. They point to string literals, which last for the whole run and must be
// neither changed nor freed.
inline constexpr const char* kMuntoTradesPrinting = "MUNTO TRADES PRINTING";
inline constexpr const char* kMuntoNoTitle = "NO TITLE";
inline constexpr const char* kMuntoPrintInProgress = "Printing In Progress ...Please Wait..";
inline constexpr const char* kMuntoConvertInProgress = "Conversion In Progress ...Please Wait..";
inline constexpr const char* kMuntoNotLoaded = "File Not Loaded ";
// The wording asks for two things, a name and a fresh load, so it fits only where the file really
// has to be loaded again.
inline constexpr const char* kMuntoOutputBlank = "Output File Can't Be Blank,Name It And Reload The File !!";
inline constexpr const char* kMuntoLoadingError = "Error In Loading File !!";
inline constexpr const char* kMuntoInvalidOutput = "Invalid Characters In Output Filename";
// Close in meaning to kMuntoOutputNameError but worded differently, so a change to one does not
// carry over to the other.
inline constexpr const char* kMuntoOpeningOutputError = "Error In Opening Output File";
inline constexpr const char* kMuntoOutputNameError = "Error Opening Output File !!";
inline constexpr const char* kMuntoPrintingCancelledReply = "Printing Cancelled !!";
// One outcome has three texts, for the reply, the box and the box's caption. The leading spaces
// are part of the text, two in the box and one in the caption.
inline constexpr const char* kMuntoPrintingCancelledBox = "  PRINTING CANCELLED";
inline constexpr const char* kMuntoPrintingCancelledCaption = " PRINTING CANCELLED";
inline constexpr const char* kMuntoConversionCompleted = "Conversion Completed !!";
inline constexpr const char* kMuntoConversionCompletedBox = " CONVERSION COMPLETED";
inline constexpr const char* kMuntoConversionCancelled = "Conversion Cancelled !!";
inline constexpr const char* kMuntoConversionCancelledBox = " CONVERSION CANCELLED";
inline constexpr const char* kMuntoConvertCaption = "MUNTO CONVERT";
inline constexpr const char* kMuntoLinesCaption = "RUDOVOZ";

// The header check of the trades and broker query files.
inline constexpr const char* kNotAMuntoFile = "Error : File Is Not A Valid MUNTO File !!";
// The two file type texts are the only ones here that end in a line break, so that whatever is
// joined on starts on a new line.
inline constexpr const char* kMuntoTradesFileType = "File Type: MUNTO TRADES FILE\n";
inline constexpr const char* kMuntoQueryFileType = "File Type: MUNTO BROKER QUERY FILE\n";
inline constexpr const char* kNotMuntoTrades = "File Is Not A Valid MUNTO TRADES File !!";
inline constexpr const char* kNotMuntoQuery = "File Is Not A Valid MUNTO BROKER QUERY File !!";
inline constexpr const char* kMuntoCountError = "Error In Calculating No Of Records";
// Four quitting texts cover two file types and two actions, so a caller has to match both the file
// and whether it was converting or printing.
inline constexpr const char* kQuitTradesConversion = "QUITTING MUNTO TRADES CONVERSION";
inline constexpr const char* kQuitQueryConversion = "QUITTING MUNTO BROKER QUERY CONVERSION";
inline constexpr const char* kQuitTradesPrinting = "QUITTING MUNTO TRADES PRINTING";
inline constexpr const char* kQuitQueryPrinting = "QUITTING MUNTO BROKER QUERY PRINTING";
// Each kind of data has its own memory text, so the message shows which load ran out.
inline constexpr const char* kMuntoTradesMemory = "MUNTO (R)Trades Data : Memory Allocation Failure";
inline constexpr const char* kMuntoQueryMemory = "MUNTO (R) Broker Report Data : Memory Allocation Failure";
inline constexpr const char* kMuntoTradesUnread = "Error in Reading File !! ";
inline constexpr const char* kMuntoQueryUnread = "Error In Reading BROKER QUERY File !!";

// Touchlines.
inline constexpr const char* kZeroScrips = "Zero Scrips !! Cannot Print!!";
inline constexpr const char* kTouchlinesMemory = "MUNTO Touchlines Data: Memory Allocation Failure!!";

// Trader limits.
inline constexpr const char* kLimitsHeaderError = "Error Reading File Header !!";
inline constexpr const char* kLimitsCountError = "Error In Calculating Records !!";
inline constexpr const char* kLimitsMemory = "Trader Limits Data: Memory Allocation Failure";
inline constexpr const char* kTraderWiseLimitsKind = "Binary Limits";
inline constexpr const char* kScripWiseLimitsKind = "Scripwise Limits";

// Break-up details.
inline constexpr const char* kZeroBreakupRecords = "Zero Records !! Cannot Print";
inline constexpr const char* kPrintingBreakupReport = "PRINTING BREAKUP REPORT";
inline constexpr const char* kBreakupMemory = "Munto (R) BreakUp Report: Memory Allocation Failure";

}  // namespace dorvik
