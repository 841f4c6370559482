// The MUNTO net position dialog's own texts.
#pragma once

namespace dorvik {

// Holds the captions, replies and box texts particular to this dialog, used by its load and its
// print.
inline constexpr const char* kMuntoNetPositionPrinting = "MUNTO NET POSITION PRINTING";
inline constexpr const char* kMuntoLoadedCaption = "MUNTO NET POSITION PRINTING -";  // then ten blanks and the name
inline constexpr const char* kMuntoNetpositionPrinted = "MUNTO NETPOSITION PRINTING ";
// Serves two refusals of a load: a file shorter than its header, and a record that cannot be read.
inline constexpr const char* kMuntoFileCannotBeRead = "File cannot be read";
inline constexpr const char* kMuntoFileNotLoaded = "File Not Loaded ";
inline constexpr const char* kMuntoInProgress = "Printing In Progress ...Please Wait..";
inline constexpr const char* kMuntoLinesPerPageCaption = "RUDOVOZ";
// Goes with kKept, so a new name and another Print are enough.
inline constexpr const char* kMuntoOutfileBlank = "Outfile can't be Blank ,Please name it and Click Print !!";
inline constexpr const char* kMuntoInvalidOutfile = "Invalid Characters in OutFile,Resubmit";
inline constexpr const char* kMuntoErrorLoadingFile = "Error In Loading File !!";
// Goes with kReset, hence the request to reload.
inline constexpr const char* kMuntoErrorOpeningOutput = "Error In Opening Output File & reload file";
inline constexpr const char* kMuntoPrintingCancelled = "Printing Cancelled !!";

}  // namespace dorvik
