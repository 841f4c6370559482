// The trades dialog's own texts.
#pragma once

namespace dorvik {

// Caption of the boxes from the header size check onward, apart from those with a caption of their
// own. The checks before it use kPrintingTrades.
inline constexpr const char* kTradesPrinting = "TRADES PRINTING";
inline constexpr const char* kPrintingTrades = "PRINTING TRADES";
inline constexpr const char* kTradesPrintingQuestion = "Trades Printing";
// The run does what the second line says: it sets the count to 50 and carries on.
inline constexpr const char* kLinesPerPageText = "Lines per page cannot be '>50' or '<1'\nWill be taken as 50";
inline constexpr const char* kInputRequired = "The input file is required for processing.";
inline constexpr const char* kErrorLoadingTradeFile = "Error in Loading Trade File";
inline constexpr const char* kGiveOutFileName = "Please give OutFile Name.";
inline constexpr const char* kInvalidOutFileName = "Invalid Characters in OutFile Name";
inline constexpr const char* kSameInputAndOutput = "Input and Output Filenames cannot be the same";
inline constexpr const char* kCheckYourPrinter = "Check Your Printer";
inline constexpr const char* kErrorOpeningOutput = "Error In Opening Output File";
inline constexpr const char* kErrorWritingOutput = "Error In Writing Output File";
inline constexpr const char* kNotATradeFile = "The Input file is not a valid trade file";
inline constexpr const char* kGroupQuestion = "Do you want to print with Scrip Group & Settlement number?";
inline constexpr const char* kErrorCalculatingRecords = "Error In Calculating No Of Records";
// Serves two checks: a file too short for its header, and a record count that comes back as empty
// or shorter than the header.
inline constexpr const char* kErrorInInputFile = "Error in input file";
inline constexpr const char* kNoRecordsPresent = "No Records Present";
inline constexpr const char* kTradesMemory = "Trades Data : Memory Allocation Failure";
inline constexpr const char* kErrorReadingFile = "Error in Reading File";
// Shown when the market lot option meets a file whose first record is odd lot; kOddLotSelected
// covers the reverse.
inline constexpr const char* kMarketLotSelected = "You had selected Marketlot option,\n Please load Normal Trades file. ";
inline constexpr const char* kOddLotSelected = "You had selected Oddlot option,\n Please load OddLot Trades file. ";
// Last line of the confirmation box, so it must suit Yes and No buttons.
inline constexpr const char* kIsItCorrect = "Is it Correct?";
inline constexpr const char* kQuitting = "QUITTING TRADES PRINTING";
inline constexpr const char* kTradesInProgress = "Trades printing in progress... Please wait";
// The closing reply follows the file type and the net position option: "Normal" stands for 'N' and
// 'V' files, "Munto" for 'B'.
inline constexpr const char* kNormalTradesPrinted = "Normal Trades printed";
inline constexpr const char* kNormalTradesAndNetPrinted = "Normal Trades and NetPosition printed";
inline constexpr const char* kMuntoTradesPrinted = "Munto Trades printed";
inline constexpr const char* kMuntoTradesAndNetPrinted = "Munto Trades and NetPosition printed";
inline constexpr const char* kPrintingComplete = "PRINTING COMPLETE";

}  // namespace dorvik
