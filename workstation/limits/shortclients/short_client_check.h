// CheckShortClientList: the order paths that take a client code from the
// trader or from a file turn it into the complete client id to send, and warn
// or refuse by the order entry setting "Check for Short Client" when the code
// is not in the short client list.
//
// The list is read through a view the client profiles fill; until they exist
// the view is empty and every code counts as not found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/market/market_boxes.h"

struct ShortClientLists;
struct ShortClientRecord;

// Modes the callers choose: the silent batch path, the file-driven paths
// that show no "Not Allowed" box; every other value behaves alike.
inline constexpr int16_t kShortClientBatchMode = 11;
inline constexpr int16_t kShortClientFileMode = 12;

// CheckShortClientList's answers.
inline constexpr int kShortClientGoOn = 0;
inline constexpr int kShortClientStop = 1;
inline constexpr int kShortClientNotListed = 2;  // batch mode under "Warning"

struct ShortClientCheckState {
  // The lists (short client list and its update table); null reads as empty.
  NamedHook<const ShortClientLists*()> lists{"ShortClientCheckHooks::lists"};
  // "Check for Short Client": "Warning" and "Not Allowed" (which governs when both are set).
  NamedHook<bool()> warningChosen{"ShortClientCheckHooks::warningChosen"};
  NamedHook<bool()> notAllowedChosen{"ShortClientCheckHooks::notAllowedChosen"};
  MessageBoxFunction showBox = ShowPlatformMessageBox;

  // The ids in force, each to the row the scan in list order would find
  // first, built again when the lists change (their version, rows or places).
  struct Index {
    const ShortClientLists* lists = nullptr;
    uint64_t version = 0;
    const void* rows = nullptr;
    const void* linked = nullptr;
    size_t rowCount = 0, linkedCount = 0;
    struct Hash {
      using is_transparent = void;
      size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    std::unordered_map<std::string, const ShortClientRecord*, Hash, std::equal_to<>> byId;
  } index;

  // Outputs for the caller.
  std::string ResolvedClientId;
  int32_t ShortClientFound = 0;
};

ShortClientCheckState& ShortClientCheck();
void ResetShortClientCheck();

// 0 go on (ResolvedClientId holds the id to send), 1 stop (the trader was told,
// or the batch and file modes were refused silently), 2 batch mode under
// "Warning" with a code not in the list (ResolvedClientId holds it as typed).
int CheckShortClientList(platform::Hwnd dialog, std::string_view clientCode, int16_t mode,
                         std::string_view clientType, int statusControl);
