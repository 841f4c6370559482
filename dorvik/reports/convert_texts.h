// The Convert dialog's captions, boxes and Reply texts, and the file type
// texts of its accepted files.
#pragma once

namespace dorvik {

// The constants are inline constexpr, so every source file that includes them shares one
// definition, and changing a text here changes it for all of its users.
inline constexpr const char* kConvertCaption = "CONVERT";
inline constexpr const char* kConvertTitle = "Convert";
// Ends in a space, so another text can be joined straight on behind the dash.
inline constexpr const char* kConvertCaptionPrefix = "CONVERT - ";
// This text and the Reply text below differ only in the trailing dots, so neither can stand in for
// the other where the exact wording counts.
inline constexpr const char* kErrorOpeningBinaryFile = "Error In Opening Binary File.....";
inline constexpr const char* kErrorOpeningBinaryFileReply = "Error In Opening Binary File";
inline constexpr const char* kConvertGiveOutFileName = "Please give OutFile Name.";
inline constexpr const char* kConvertGiveOutFileNameReply = "Please give OutFile Name";
inline constexpr const char* kConvertErrorOpeningOutput = "Error opening Output File";
inline constexpr const char* kNoFileInfo = "Error in File !! No File Info";
inline constexpr const char* kConvertInstRectificationMissing =
    "Inst Rectification Log is New Feature (Missing in Older files)   ,\n Please load New Order Log file. ";
inline constexpr const char* kConvertClientRectificationMissing =
    "Client Rectification Log is New Feature (Missing in Older files)   ,\n Please load New Order Log file. ";
// The three record count texts differ only in their digit, which is all that tells one from
// another on screen.
inline constexpr const char* kCalculatingRecords1 = "Error-1 In Calculating No Of Records";
inline constexpr const char* kCalculatingRecords2 = "Error-2 In Calculating No Of Records";
inline constexpr const char* kCalculatingRecords3 = "Error-3 In Calculating No Of Records";
inline constexpr const char* kZeroRecordsCannotConvert = "Zero Records !! Cannot Convert File";
inline constexpr const char* kConversionComplete = "CONVERSION COMPLETE";
inline constexpr const char* kConvertErrorReading = "Error In Reading Binary File";
inline constexpr const char* kConvertErrorWriting = "Error In Writing Output File";
inline constexpr const char* kTradesQuestionCaption = "Trades Printing";
inline constexpr const char* kBrokerQueryQuestionCaption = "Broker Query Printing";
// Takes twelve values in this order: two strings, two longs, four ints for the date, three ints
// for the time and one long. The first two date values print without a gap, so 20, 24, 3, 5 gives
// 2024/03/05. The width in %12s pads a short name but does not cut a long one.
inline constexpr const char* kConvertFileInformation =
    "File Name : %12s\n\nFile Type : %s\n\n MemberId : %ld\n\nTraderId : %ld\n\nDate : %02d%02d/%02d/%02d\n\n"
    "Time  %02d : %02d : %02d\n\nNo Of Records : %ld\n ";

inline constexpr const char* kNormalTradeFileType = "Normal Trade File";
inline constexpr const char* kNormalBrokerQueryFileType = "Normal Broker Query File";
inline constexpr const char* kMuntoBrokerQueryFileType = "Munto Broker Query File";
inline constexpr const char* kMuntoTradeFileType = "Munto Trade File";
inline constexpr const char* kAdminTradeFileType = "Admin Trade File";
inline constexpr const char* kConvertOrderLogFileType = "Order Log File";
inline constexpr const char* kQuoteLogFileType = "Quote Log File";
inline constexpr const char* kConsolidatedOrderLogFileType = "Consolidated Order Log File";
// The trailing space is part of the text, so a comparison with the unspaced wording fails.
inline constexpr const char* kAdminDeletionLogFileType = "Admin Deletion Log File ";
inline constexpr const char* kTradeRectificationFileType = "Trade Rectification File";

}  // namespace dorvik
