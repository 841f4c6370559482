// What the registration window's two lists and the deletion box's list share:
// the first checks of the commands on a selection, "Selec&t All", and the
// right button's host text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/types.h"

using StatusText = std::function<void(std::string_view)>;

// A list's selected items in list order: read, the list unreadable, or no
// room for them (the caller shows its own box).
enum class SelectionRead { kRead, kUnreadable, kNoRoom };
SelectionRead ReadSelection(platform::Hwnd list, std::vector<int>& items);
// The box of a selection without room (caption "Error!").
void ShowSelectionRoomError(platform::Hwnd owner, std::string_view text);

// The count and the selection as Remove, Submit and "De&lete" check them
// first: the selected items, or nullopt after the beep and `status` (or the
// box of `noRoom` over `owner`) said why.
std::optional<std::vector<int>> CheckedListSelection(platform::Hwnd list, platform::Hwnd owner, std::string_view noRoom,
                                                     const StatusText& status);

// "Selec&t All": every item deselected when `allSelected`, else every item
// selected; the state turned and shown with `buttonText`. An empty list
// beeps with "No Records exist" and changes nothing.
void ToggleListSelection(platform::Hwnd list, bool& allSelected, const StatusText& status,
                         const std::function<void(bool allSelected)>& buttonText);

// The right button on a list with exactly one selected item shows `text` of
// that item in `popup`; with more, the box "Message for only one \nitem can
// be shown" over `owner`; releasing it hides and empties the popup.
void ShowHostTextPopup(platform::Hwnd list, uint32_t message, platform::Hwnd popup, platform::Hwnd owner,
                       const std::function<std::string(int item)>& text);
