// The fixed texts of Zelm: message boxes, their captions and the log
// descriptions. They are the program's own words and are used exactly as
// they stand, misspellings included, because the people who read the logs
// and the scripts that answer the boxes look for them.
#pragma once

#include <string_view>

namespace zelm {

// ---- Shell ---------------------------------------------------------------------
inline constexpr std::string_view kKdpNotActiveText = "KDP Main Application Not Active";
// Captions the stop box of FindKdpWindow, after which OnCreate posts WM_DESTROY to its own window.
inline constexpr std::string_view kKdpNotActiveCaption = "Error";
// OnClose passes this to the logs and to its box alike, so an edit changes both.
inline constexpr std::string_view kStillActiveText = "Application still active";
// Shared by the boxes of OnClose and OnQueryEndSession; a script that matches on the caption alone
// cannot tell the two apart.
inline constexpr std::string_view kStillActiveCaption = "NARV";
// Kept to a single line for the logs, while the box wording below breaks the same message with a
// blank line.
inline constexpr std::string_view kEndSessionLogText =
    "Application still active. Quit NARV before quitting from Windows";
// The two newlines end the first sentence and leave one empty line before the second. Searching
// for the log wording will not match this text, which also lacks the full stop.
inline constexpr std::string_view kEndSessionBoxText =
    "Application still active\n\nQuit NARV before quitting from Windows";
// Shown by OnVersionCheck when the mapping cannot be opened by name; it then returns without
// writing a version.
inline constexpr std::string_view kVersionOpenFailedText =
    "Unable To Open Shared Memory For Zelm32 Version Info";
// Same value as kOpenFileMappingCaption but a separate constant, so changing one leaves the other
// as it was.
inline constexpr std::string_view kVersionOpenFailedCaption = "OpenFileMapping";
// Covers two cases in OnVersionCheck: no view at all, and a mapping smaller than ZelmVerChkBlock.
// The box alone does not tell which one happened.
inline constexpr std::string_view kVersionMapFailedText =
    "Get Pointer to the Shared Memory For Zelm32 Version Info Failed";
// Equal in value to kMapViewOfFileCaption, yet independent of it.
inline constexpr std::string_view kVersionMapFailedCaption = "MapViewOfFile";
inline constexpr std::string_view kLogOffLabel = "LogOff";

// ---- Shared memory attach ---------------------------------------------------------
inline constexpr std::string_view kOpenFileMappingCaption = "OpenFileMapping";
inline constexpr std::string_view kMapViewOfFileCaption = "MapViewOfFile";
// Like the two captions above, the value is the name of a Win32 call.
inline constexpr std::string_view kOpenSemaphoreCaption = "OpenSemaphore";

// ---- Semaphore failures --------------------------------------------------------------
inline constexpr std::string_view kSemaphoreWaitErrorText = "Semaphore Wait Error!!";
// Names no object by itself. The three log texts below spell it out again after an object name and
// a hyphen, so a new wording has to be made in four places.
inline constexpr std::string_view kSemaphoreReleaseErrorText = "Semaphore Release Error!!";
inline constexpr std::string_view kRequestSharedMemCaption = "RequestSharedMem";
// Equals kRequestSharedMemCaption, a hyphen and kSemaphoreReleaseErrorText, written as one
// literal; nothing joins them, so the parts must be kept in step by hand.
inline constexpr std::string_view kRequestReleaseErrorLogText = "RequestSharedMem-Semaphore Release Error!!";
inline constexpr std::string_view kReplySharedMemCaption = "ReplySharedMem";
inline constexpr std::string_view kReplyReleaseErrorLogText = "ReplySharedMem-Semaphore Release Error!!";
// The one-d spelling returns in the log text below; the two must stay alike for a search on the
// caption to find the log line.
inline constexpr std::string_view kIpAddressCaption = "IpAdress";
inline constexpr std::string_view kIpAddressReleaseErrorLogText = "IpAdress-Semaphore Release Error!!";
inline constexpr std::string_view kZelmSrvCaption = "ZelmSrv";
inline constexpr std::string_view kUmsSemCaption = "g_hUmsSem";
inline constexpr std::string_view kUmsWaitErrorText = "UMS Semaphore Wait error";
inline constexpr std::string_view kUmsReleaseErrorText = "UMS Semaphore Release error";
// Differs from kUmsWaitErrorText by the capital E and the closing exclamation marks, so a
// case-sensitive search for either text misses the other.
inline constexpr std::string_view kUmsPollWaitErrorText = "UMS Semaphore Wait Error !!";
inline constexpr std::string_view kUmsPollWaitCaption = "TRADE";
// The word Header stands inside the phrase, so searching for kUmsWaitErrorText does not find this
// one.
inline constexpr std::string_view kUmsHeaderWaitErrorText = "UMS Header Semaphore Wait error";
inline constexpr std::string_view kUmsHeaderReleaseErrorText = "UMS Header Semaphore Release error";

// ---- Host link connection --------------------------------------------------------------
inline constexpr std::string_view kRastelProgram = "Rastel.exe";
inline constexpr std::string_view kRastelFailedText = "Can't Start Rastel application";
inline constexpr std::string_view kRastelCaption = "Rastel";
// The angle brackets cannot occur in a dotted address, so the placeholder is never mistaken for a
// real one.
inline constexpr std::string_view kNoAddress = "<none>";
// The IPv4 loopback address, which reaches only the machine the program runs on.
inline constexpr std::string_view kLoopbackAddress = "127.0.0.1";
// The arrow and the digit are fixed characters of the label, not a place where a value is filled
// in.
inline constexpr std::string_view kConnectReqLabel = "AM_CONNECT_REQ->1";
inline constexpr std::string_view kAltConnectLabel = "AM_ALT_CONNECT";
inline constexpr std::string_view kConnectionRefusedLabel = "CONNECTION_REFUSED";
// The space at the end belongs to the text and counts in its size; the alternate label below has
// none. An exact comparison must include it.
inline constexpr std::string_view kRegistrationFailPrimaryLabel = "terminal registration fail->AM_CONNECT_REQ ";
inline constexpr std::string_view kRegistrationFailAlternateLabel = "terminal registration fail->AM_ALT_CONNECT";
// Ends in a space as well, which trimming would change.
inline constexpr std::string_view kConnectFailedLabel = "Connect failed in OpenHostConnection ";
inline constexpr std::string_view kAsyncSelectFailedText = "WSAAsyncSelect Failed";
// Begins with the whole of kAsyncSelectFailedText, so a search for the short text finds this line
// too; the rest records that the socket was closed.
inline constexpr std::string_view kAsyncSelectFailedLogText =
    "WSAAsyncSelect Failed - SOCKET CONNECTION CLOSED IN CONNECTTOHOST";

// ---- Framing ------------------------------------------------------------------------------
inline constexpr std::string_view kReadErrorText = "Error Reading Data On Socket";
inline constexpr std::string_view kPeerClosedText = "Connection closed by remote Host";
inline constexpr std::string_view kSendErrorText = "Error sending Data To Host";
// Registration stands between sending and Data, so searching for kSendErrorText does not match
// this text.
inline constexpr std::string_view kRegistrationSendErrorText = "Error sending Registration Data To Host";
inline constexpr std::string_view kRegistrationSendBoxText = "Send Reg Msg Failed";
inline constexpr std::string_view kKeepAliveLabel = "Keep Alive Msg";
// Our own words for what the link must never carry: a header whose body
// cannot be a message, and a frame the socket would only take in part.
inline constexpr std::string_view kBadFrameLengthText = "Invalid Frame Length rcvd from Host";
inline constexpr std::string_view kPartialSendText = "Incomplete Frame sent To Host";

// ---- Delivery --------------------------------------------------------------------------------
inline constexpr std::string_view kProtocolMsgText = "Protocol Msg was rcvd..";
inline constexpr std::string_view kBadSlotText = "Errro in Slot number sent from Host";
inline constexpr std::string_view kReplyPostFailedText = "Error Posting Reply Msg. to KDP Appl.";
// Parts from the text above at Appl: that one ends in a full stop, this one goes on with an arrow.
// Search without the full stop to find both.
inline constexpr std::string_view kConnectReplyPostFailedText = "Error Posting Reply Msg. to KDP Appl->CONNECT_REPLY";
// Our own words: a reply the slot cannot hold whole, and a request slot the
// workstation filled with a length no request can have.
inline constexpr std::string_view kReplyTooLargeText = "Reply Too Large To Fit In SHM";
inline constexpr std::string_view kBadRequestText = "Invalid Request in SHM";

// ---- Control messages ------------------------------------------------------------------------
inline constexpr std::string_view kDuplicateTermIdText = "Duplicate Termid msg Rcvd from Host";
inline constexpr std::string_view kInvalidMsgText = "Invalid msg was sent to Host";
inline constexpr std::string_view kGaqErrorText = "Error rcvd from GAQ";
inline constexpr std::string_view kRefusedByHostText = "Connection Refused by remote Host";
inline constexpr std::string_view kPortInvalidText = "PortNo is invalid";
// Names both ports, whereas the single-port text above does not say which port was meant.
inline constexpr std::string_view kBothPortsInvalidText = "PortNo1 and PortNo2 are invalid";
inline constexpr std::string_view kAddressInvalidText = "IP Address is invalid";
inline constexpr std::string_view kBothAddressesInvalidText = "PR IP and DR IP are invalid";
inline constexpr std::string_view kPathwayErrorText = "Pathway error rcvd from Host";
inline constexpr std::string_view kNotImplementedText = "Msg type Not yet implemeted on FEND rcvd..";

// ---- Log files -----------------------------------------------------------------------------------
inline constexpr std::string_view kErrorLogCreationText = "Zelm Error Log Creation Error\nContinuing without logging";
// The newline splits the box in two: what failed, then that work goes on. Only the word Error
// before Log sets the error log's text apart from this one.
inline constexpr std::string_view kTrafficLogCreationText = "Zelm Log Creation Error\nContinuing without logging";
inline constexpr std::string_view kFileLoggingCaption = "Zelm File Logging Error";
// Differs from kFileLoggingCaption only by ErrorFile in place of File, which is what tells the two
// boxes apart by caption.
inline constexpr std::string_view kErrorFileLoggingCaption = "Zelm ErrorFile Logging Error";

}  // namespace zelm
