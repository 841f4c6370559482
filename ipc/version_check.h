// The tiny blocks of the start-up version handshakes. The workstation creates
// each block, sends the companion its check message and reads the block when
// the send returns; any other version stops the workstation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ipc {

#pragma pack(push, 1)

// zelmverchk_msgmapfile: the workstation writes 0, Zelm writes its version.
struct ZelmVerChkBlock {
  int32_t version;
};
static_assert(sizeof(ZelmVerChkBlock) == 4);

// kolvinverchk_msgmapfile: the workstation writes the three counts before the
// handshake; Kolvin takes them for its tables and writes its version.
struct KolvinVerChkBlock {
  int32_t version;
  int32_t scripCount;            // entries of ScripDetMap
  int32_t qelScripMapCount;      // entries of QELScripDetMap
  int32_t qelDervScripMapCount;  // entries of QELDervScripMap
};
static_assert(sizeof(KolvinVerChkBlock) == 16);
static_assert(offsetof(KolvinVerChkBlock, scripCount) == 4);
static_assert(offsetof(KolvinVerChkBlock, qelScripMapCount) == 8);
static_assert(offsetof(KolvinVerChkBlock, qelDervScripMapCount) == 12);

#pragma pack(pop)

inline constexpr int32_t kZelmVersion = 16;
inline constexpr int32_t kKolvinVersion = 11;

// The workstation's texts for the handshakes.
inline constexpr std::string_view kZelmVersionMismatchText =
    "Zelm32 Version Mismatch.\nPlease DownLoad New Version.";
inline constexpr std::string_view kZelmVersionCreateFailedText =
    "Unable To Allocate Shared Memory For Zelm32 Version Info";
inline constexpr std::string_view kZelmVersionMapFailedText =
    "Get Pointer to the Shared Memory For Zelm32 Version Info Failed";
inline constexpr std::string_view kKolvinVersionMismatchText =
    "Kolvin Version Mismatch.\nPlease DownLoad New Version.";
inline constexpr std::string_view kKolvinVersionCreateFailedText =
    "Unable To Allocate Shared Memory For Kolvin Version Info";
inline constexpr std::string_view kKolvinVersionMapFailedText =
    "Get Pointer to the Shared Memory For Kolvin Version Info Failed";
inline constexpr std::string_view kVersionMismatchCaption = "Error";

// The companions' texts when the block cannot be opened or mapped.
inline constexpr std::string_view kZelmVersionOpenFailedText =
    "Unable To Open Shared Memory For Zelm32 Version Info";
inline constexpr std::string_view kKolvinVersionOpenFailedText =
    "Unable To Open Shared Memory For Kolvin Version Info";

}  // namespace ipc
