// Names and sizes of every named object the workstation shares with Zelm,
// Kolvin and the two outside programs, and the steps in which the workstation
// creates them at the start of its main window, with the fixed failure text
// and caption each step shows. The companions only open these objects by
// name; the platform layer places every name in the run's namespace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ipc {

// ---- Mappings ------------------------------------------------------------------
inline constexpr std::string_view kRequestMappingName = "kdpreq_msgmapfile";
inline constexpr std::string_view kReplyMappingName = "kdpreply_msgmapfile";
inline constexpr std::string_view kUmsMappingName = "kdpums_msgmapfile";
inline constexpr std::string_view kServerNameMappingName = "kdpname_msgmapfile";
inline constexpr std::string_view kSocketAddressMappingName = "kdpipadd_msgmapfile";
inline constexpr std::array<std::string_view, 3> kNetProcDataMappingNames = {
    "netprocdata1_msgmapfile", "netprocdata2_msgmapfile", "netprocdata3_msgmapfile"};
inline constexpr std::array<std::string_view, 3> kNetProcHeaderMappingNames = {
    "netprochdr1_msgmapfile", "netprochdr2_msgmapfile", "netprochdr3_msgmapfile"};
inline constexpr std::string_view kUmsHeaderMappingName = "umsheader_msgmapfile";
inline constexpr std::string_view kUmsCollectorMappingName = "umscollector_msgmapfile";
inline constexpr std::string_view kSlbLogInMappingName = "TSLogIn_mapfile";
inline constexpr std::string_view kCmwMappingName = "kdpCMW_msgmapfile";
// Made elsewhere in the workstation's start-up.
inline constexpr std::string_view kSlotReadMappingName = "KdpSlotRead";
inline constexpr std::string_view kZelmVersionMappingName = "zelmverchk_msgmapfile";
inline constexpr std::string_view kKolvinVersionMappingName = "kolvinverchk_msgmapfile";
// The market data tables Kolvin updates in place (laid out with the market
// data tables; per-scrip record sizes below).
inline constexpr std::string_view kTouchlineMappingName = "touchlinedata_msgmapfile";
inline constexpr std::string_view kScripDetailMappingName = "scripdetdata_msgmapfile";
inline constexpr std::string_view kScripDetMapMappingName = "scripdetmap_msgmapfile";
inline constexpr std::string_view kQelScripMappingName = "qelscripdata_msgmapfile";
inline constexpr std::string_view kQelDervScripMappingName = "qeldervscripdata_msgmapfile";

inline constexpr std::size_t kRequestMappingSize = 5'120;
inline constexpr std::size_t kReplyMappingSize = 5'120;
inline constexpr std::size_t kUmsMappingSize = 3'096'000;
inline constexpr std::size_t kServerNameMappingSize = 8;
inline constexpr std::size_t kSocketAddressMappingSize = 18;
inline constexpr std::size_t kNetProcDataMappingSize = 1'231'200;
inline constexpr std::size_t kNetProcHeaderMappingSize = 8;
inline constexpr std::size_t kUmsHeaderMappingSize = 8;
inline constexpr std::size_t kUmsCollectorMappingSize = 4;
inline constexpr std::size_t kSlbLogInMappingSize = 19;
inline constexpr std::size_t kCmwMappingSize = 2'048'000;
inline constexpr std::size_t kSlotReadMappingSize = 12;
inline constexpr std::size_t kZelmVersionMappingSize = 4;
inline constexpr std::size_t kKolvinVersionMappingSize = 16;
inline constexpr std::size_t kTouchlineRecordSize = 240;     // per scrip
inline constexpr std::size_t kScripDetailRecordSize = 250;   // per scrip
inline constexpr std::size_t kScripDetMapEntrySize = 8;      // {i32 scrip code, i32 scrip master index}
inline constexpr std::size_t kQelScripMapEntrySize = 16;     // {i32 code, i32 index, i64 instrument id}

// ---- Semaphores (all binary: initial count 1, maximum 1) ---------------------------
inline constexpr std::array<std::string_view, 3> kNetProcDataSemaphoreNames = {
    "netprocdata1_semaphore", "netprocdata2_semaphore", "netprocdata3_semaphore"};
inline constexpr std::array<std::string_view, 3> kNetProcHeaderSemaphoreNames = {
    "netprochdr1_semaphore", "netprochdr2_semaphore", "netprochdr3_semaphore"};
inline constexpr std::string_view kUmsHeaderSemaphoreName = "umsheader_semaphore";
inline constexpr std::string_view kSlbLogDetailSemaphoreName = "TSLogDetail_semaphore";
inline constexpr std::string_view kRequestSemaphoreName = "request_semaphore";
inline constexpr std::string_view kReplySemaphoreName = "reply_semaphore";
inline constexpr std::string_view kUmsSemaphoreName = "ums_semaphore";
inline constexpr std::string_view kServerNameSemaphoreName = "zelmsrv_semaphore";
inline constexpr std::string_view kSocketAddressSemaphoreName = "ipaddress_semaphore";
inline constexpr std::string_view kCmwSemaphoreName = "CMW_semaphore";
// Created by Kolvin itself for its datagram queues.
inline constexpr std::array<std::string_view, 3> kIntQueueSemaphoreNames = {
    "intqueuedata1_semaphore", "intqueuedata2_semaphore", "intqueuedata3_semaphore"};

// ---- In-process mutexes, and the handle names their messages use --------------------
struct NamedMutex {
  std::string_view name;
  std::string_view handleName;  // "<handleName> Wait error" / " Release error"
};
inline constexpr NamedMutex kNetPosMutex{"MutexToNetPosData", "g_hTradeNetPosMutex"};
inline constexpr NamedMutex kAvaScpLimMutex{"MutexToAvaScpLim", "g_hUpdAvaScpLimMutex"};
inline constexpr NamedMutex kUnProcessTrdMutex{"MutexToUnProcessTrd", "g_hUpdUnProcessTrd"};
inline constexpr NamedMutex kCnvtToPCMutex{"MutexToCnvtToPC", "g_hCnvtToPCMutex"};
inline constexpr NamedMutex kTradePrcsMutex{"MutexToTradePrcs", "g_TradePocessingMutex"};
inline constexpr NamedMutex kCalNVMutex{"MutexToCalNV", "g_CalNVMutex"};
inline constexpr NamedMutex kOrdExpandMutex{"MutexToOrdExpand", "g_hGetOrderIndex"};
inline constexpr NamedMutex kTrdExpandMutex{"MutexToTrdExpand", "g_hExpandTradeBook"};
inline constexpr NamedMutex kAdmMutex{"MutexToAdm", "g_hAdminMutex"};
// Created by the square-off batch window, not at start-up.
inline constexpr std::string_view kSqrOrdDataMutexName = "MutexToSqrOrdData";

// ---- The creation steps ----------------------------------------------------------

enum class SharedObjectKind : uint8_t {
  kMapping,            // a named mapping, created and then mapped over its whole size
  kNamedSemaphore,     // binary
  kUnnamedSemaphore,   // binary, in-process; `name` is the name its messages use
  kMutex,              // named in-process mutex, created not owned; no failure message
};

struct SharedObjectStep {
  SharedObjectKind kind;
  std::string_view name;
  std::size_t size;                    // mappings only
  std::string_view createFailedText;   // shown when the object cannot be created
  std::string_view createFailedCaption;
  std::string_view mapFailedText;      // mappings only: shown when the view cannot be mapped
  std::string_view mapFailedCaption;
};

namespace detail {
inline constexpr std::string_view kCreateMappingCaption = "CreateFileMapping";
inline constexpr std::string_view kMapViewCaption = "MapViewOfFile";
inline constexpr std::string_view kCreateSemaphoreCaption = "CreateSemaphore";

constexpr SharedObjectStep Mapping(std::string_view name, std::size_t size, std::string_view createText,
                                   std::string_view mapText) {
  return {SharedObjectKind::kMapping, name, size, createText, kCreateMappingCaption, mapText, kMapViewCaption};
}
constexpr SharedObjectStep Semaphore(std::string_view name, std::string_view text) {
  return {SharedObjectKind::kNamedSemaphore, name, 0, text, kCreateSemaphoreCaption, {}, {}};
}
constexpr SharedObjectStep Unnamed(std::string_view name, std::string_view text) {
  return {SharedObjectKind::kUnnamedSemaphore, name, 0, text, kCreateSemaphoreCaption, {}, {}};
}
constexpr SharedObjectStep Mutex(const NamedMutex& m) {
  return {SharedObjectKind::kMutex, m.name, 0, {}, {}, {}, {}};
}
}  // namespace detail

// Names of the in-process semaphores, as their messages call them.
inline constexpr std::string_view kTuqSemaphoreName = "Trade UMS Internal Queue Semaphore";
inline constexpr std::string_view kTuqHeaderSemaphoreName = "Trade UMS Internal Queue Header Semaphore";
inline constexpr std::string_view kOuqSemaphoreName = "Other UMS Internal Queue Semaphore";
inline constexpr std::string_view kPaintUmsSemaphoreName = "g_PaintUMSSem";
inline constexpr std::string_view kPaintUmsHeadSemaphoreName = "g_PaintUMSHeadSem";
inline constexpr std::string_view kProcessOtherUmsSemaphoreName = "g_hProcessOtherUMS";

// The steps of CreateSharedObjects in the order they run: the mappings in
// their order, each named semaphore right after the mappings it guards, the
// in-process semaphores after the collector block, then the mutexes, then
// the lending and request-path objects and last the message-screen block.
// The first step that fails shows its box (no owner, no icon) and ends the
// creation; what was created before it stays.
inline constexpr std::array<SharedObjectStep, 44> kCreateSharedObjectsSteps = {{
    detail::Mapping(kRequestMappingName, kRequestMappingSize,
                    "Unable To Allocate Shared Memory For Requests",
                    "Get Pointer to the Request Shared Memory Failed"),
    detail::Mapping(kReplyMappingName, kReplyMappingSize,
                    "Unable To Allocate Shared Memory For Replies",
                    "Get Pointer to the Reply Shared Memory Failed"),
    detail::Mapping(kUmsMappingName, kUmsMappingSize,
                    "Unable To Allocate Shared Memory For UMS",
                    "Get Pointer to the UMS Shared Memory Failed"),
    detail::Mapping(kServerNameMappingName, kServerNameMappingSize,
                    "Unable To Allocate Shared Memory For ZelmSrv Name",
                    "Get Pointer to the Shared ZelmSrvName Memory Failed"),
    detail::Mapping(kSocketAddressMappingName, kSocketAddressMappingSize,
                    "Unable To Allocate Shared Memory For Socket IpAddress",
                    "Get Pointer to the Shared Socket IpAddress Memory Failed"),
    detail::Mapping(kNetProcDataMappingNames[0], kNetProcDataMappingSize,
                    "Unable To Allocate Shared Memory For NetProc Data1 Info",
                    "Get Pointer to the Shared Memory For NetProc Data1 Info Failed"),
    detail::Mapping(kNetProcDataMappingNames[1], kNetProcDataMappingSize,
                    "Unable To Allocate Shared Memory For NetProc Data2 Info",
                    "Get Pointer to the Shared Memory For NetProc Data2 Info Failed"),
    detail::Mapping(kNetProcDataMappingNames[2], kNetProcDataMappingSize,
                    "Unable To Allocate Shared Memory For NetProc Data3 Info",
                    "Get Pointer to the Shared Memory For NetProc Data3 Info Failed"),
    detail::Semaphore(kNetProcDataSemaphoreNames[0], "Couldn't Create NetProc Semaphore1"),
    detail::Semaphore(kNetProcDataSemaphoreNames[1], "Couldn't Create NetProc Semaphore2"),
    detail::Semaphore(kNetProcDataSemaphoreNames[2], "Couldn't Create NetProc Semaphore3"),
    detail::Mapping(kNetProcHeaderMappingNames[0], kNetProcHeaderMappingSize,
                    "Unable To Allocate Shared Memory For NetProc Header1 Info",
                    "Get Pointer to the Shared Memory For NetProc Header1 Info Failed"),
    detail::Mapping(kNetProcHeaderMappingNames[1], kNetProcHeaderMappingSize,
                    "Unable To Allocate Shared Memory For NetProc Header2 Info",
                    "Get Pointer to the Shared Memory For NetProc Header2 Info Failed"),
    detail::Mapping(kNetProcHeaderMappingNames[2], kNetProcHeaderMappingSize,
                    "Unable To Allocate Shared Memory For NetProc Header3 Info",
                    "Get Pointer to the Shared Memory For NetProc Header3 Info Failed"),
    detail::Semaphore(kNetProcHeaderSemaphoreNames[0], "Couldn't Create NetProc Header1 Semaphore"),
    detail::Semaphore(kNetProcHeaderSemaphoreNames[1], "Couldn't Create NetProc Header2 Semaphore"),
    detail::Semaphore(kNetProcHeaderSemaphoreNames[2], "Couldn't Create NetProc Header3 Semaphore"),
    detail::Mapping(kUmsHeaderMappingName, kUmsHeaderMappingSize,
                    "Unable To Allocate Shared Memory For UMS Header Info",
                    "Get Pointer to the Shared Memory For UMS Header Info Failed"),
    detail::Semaphore(kUmsHeaderSemaphoreName, "Couldn't Create UMS Semaphore"),
    detail::Mapping(kUmsCollectorMappingName, kUmsCollectorMappingSize,
                    "Unable To Allocate Shared Memory for UMS Collector",
                    "Get Pointer to the Shared Memory For UMS Collector Memory Failed"),
    detail::Unnamed(kTuqSemaphoreName, "Couldn't Create Trade UMS Internal Queue Semaphore"),
    detail::Unnamed(kTuqHeaderSemaphoreName, "Couldn't Create Trade UMS Internal Queue Header Semaphore"),
    detail::Unnamed(kOuqSemaphoreName, "Couldn't Create Other UMS Internal Queue Semaphore"),
    detail::Unnamed(kPaintUmsSemaphoreName, "Couldn't Create g_PaintUMSSem Internal Queue Semaphore"),
    detail::Unnamed(kPaintUmsHeadSemaphoreName, "Couldn't Create g_PaintUMSHeadSem  Semaphore"),
    detail::Unnamed(kProcessOtherUmsSemaphoreName, "Couldn't Create g_hProcessOtherUMS  Semaphore"),
    detail::Mutex(kNetPosMutex),
    detail::Mutex(kAvaScpLimMutex),
    detail::Mutex(kUnProcessTrdMutex),
    detail::Mutex(kCnvtToPCMutex),
    detail::Mutex(kTradePrcsMutex),
    detail::Mutex(kCalNVMutex),
    detail::Mutex(kOrdExpandMutex),
    detail::Mutex(kTrdExpandMutex),
    detail::Mutex(kAdmMutex),
    detail::Mapping(kSlbLogInMappingName, kSlbLogInMappingSize,
                    "Unable To Allocate Shared Memory For KDP-SLB Log Detail",
                    "Get Pointer to the KDP-SLB Log Detail Shared Memory Failed"),
    detail::Semaphore(kSlbLogDetailSemaphoreName, "Couldn't Create KDP-SLB Log Detail Semaphore"),
    detail::Semaphore(kRequestSemaphoreName, "Couldn't Create Request Semaphore"),
    detail::Semaphore(kReplySemaphoreName, "Couldn't Create Reply Semaphore"),
    detail::Semaphore(kUmsSemaphoreName, "Couldn't Create UMS Semaphore"),
    detail::Semaphore(kServerNameSemaphoreName, "Couldn't Create ZelmSrv name Semaphore"),
    detail::Semaphore(kSocketAddressSemaphoreName, "Couldn't Create Socket IpAdress Semaphore"),
    SharedObjectStep{SharedObjectKind::kMapping, kCmwMappingName, kCmwMappingSize,
                     "Unable To Allocate Shared Memory For CMS Requests", "CreateFileMapping",
                     "Get Pointer to the CMS Request Shared Memory Failed", "CMS MapViewOfFile"},
    SharedObjectStep{SharedObjectKind::kNamedSemaphore, kCmwSemaphoreName, 0,
                     "Couldn't Create CMS Request Semaphore", "CMS CreateSemaphore", {}, {}},
}};

// The step that creates an object of this name, or nullptr.
constexpr const SharedObjectStep* FindSharedObjectStep(std::string_view name) {
  for (const SharedObjectStep& step : kCreateSharedObjectsSteps) {
    if (step.name == name) return &step;
  }
  return nullptr;
}

// Failure boxes of the other start-up objects and of the shared semaphores.
inline constexpr std::string_view kInitRequestSlotsFailedText = "Failed To Initialise Xmit Buffer";
inline constexpr std::string_view kInitCmwSlotsFailedText = "Failed To Initialise CMSDataPtr Buffer";
inline constexpr std::string_view kFreeRequestSlotFailedText = "Failed To Free Xmit Buffer";
inline constexpr std::string_view kRequestSlotCodeFailedText = "Failed To Lock Xmit Buffer";
inline constexpr std::string_view kXmitBufferCaption = "Error";
inline constexpr std::string_view kSharedSemaphoreWaitErrorFormat = "%d Semaphore Wait Error!!";
inline constexpr std::string_view kSharedSemaphoreReleaseErrorFormat = "%d Semaphore Release Error!!";
inline constexpr std::string_view kSharedSemaphoreCaption = "SharedMem Error";

}  // namespace ipc
