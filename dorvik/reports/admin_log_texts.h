// The admin log dialog's captions, boxes and Reply texts.
#pragma once

namespace dorvik {

// RunAdminLogReport puts this caption on its boxes about records per page, the output's name and
// write failures; kAdminLogBoxCaption goes on those about the file's contents.
inline constexpr const char* kAdminLogCaption = "Admin Log Printing";
inline constexpr const char* kAdminLogLoadedCaption = "Printing Admin Log - ";
inline constexpr const char* kAdminLogPrintingCaption = "ADMIN LOG PRINTING";
inline constexpr const char* kAdminLogBoxCaption = "Admin Log";
inline constexpr const char* kAdminLogInvalidFormat = "Invalid File Format.Please load the correct file";
inline constexpr const char* kAdminLogInvalidFileCaption = "Invalid File";
// Used both when the file is loaded and when it is printed, as it may have gone in between.
inline constexpr const char* kAdminLogCannotOpen = "File Cannot be opened";
inline constexpr const char* kAdminLogInProgress = "Admin Log Printing in progress. Please Wait ...";
inline constexpr const char* kAdminLogCountsDoNotFit = "Invalid Admin Log File: its record counts do not fit the file";
// Indexed by the AdminLogSection value, so the order must stay that of the sections in the file.
inline constexpr const char* kAdminLogSectionMemory[4] = {
    "Trader Limits : Memory Allocation Failure", "Scripwise Limits : Memory Allocation Failure",
    "Groupwise Limits : Memory Allocation Failure", "General Activities : Memory Allocation Failure"};
inline constexpr const char* kAdminLogZeroRecords = "Zero Records present in the File !!";
// The 50 is also written out in RunAdminLogReport, as limit and as replacement; change them
// together.
inline constexpr const char* kAdminLogLinesPerPage =
    "Line Per Page cannot be less than 1 or greater than 50. Default value of 50 will be taken";
inline constexpr const char* kAdminLogGiveOutFileName = "Please give Out File Name.";
inline constexpr const char* kAdminLogInvalidOutFileName = "Invalid characters in OutFile Name";
inline constexpr const char* kAdminLogNoOption = "Please specify required printing option";
inline constexpr const char* kAdminLogNoOptionCaption = "No Option Selected";
inline constexpr const char* kAdminLogConfirmCaption = "DO YOU WISH TO CONTINUE";
// Takes eleven values. Century and year are separate fields printed without a gap: 20, 24, 3 and 7
// give "2024/03/07".
inline constexpr const char* kAdminLogConfirm =
    "File Name : %11s\n\nFile Type : %s\n\nMemberId : %ld\n\nDate : %02d%02d/%02d/%02d\n\nTime : %02d : %02d : "
    "%02d\n\nNo Of Records : %ld\n ";
inline constexpr const char* kAdminLogFileType = "Admin Log File";
inline constexpr const char* kAdminLogPrintingComplete = "Printing Complete";
inline constexpr const char* kAdminLogSuccessCaption = "Success";

// Same section order as kAdminLogSectionMemory.
inline constexpr const char* kAdminLogTitles[4] = {"Trader Limits Log", "Net Scripwise Limits Log",
                                                   "Gross Groupwise Limits Log", "Genaral Activities Log"};

}  // namespace dorvik
