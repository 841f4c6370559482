// Small checks and services every window calls: the client id field, allowed
// character sets, message sounds, byte-order swaps, and the order books' hook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"

// The position of the first character of `text` not in `allowed`; npos when
// all are (an empty text included).
size_t FindIllegalChar(std::string_view text, std::string_view allowed);

inline constexpr size_t kClientIdMax = 11;
// Reads the client id edit control (trimmed). Refused with a beep and a status
// text when empty, holding a blank, or longer than 11 characters: result 0.
int ReadClientId(platform::Hwnd dialog, int editId, int statusId, std::string& clientId);
// The check alone: empty text when accepted, else the status text to show.
std::string_view CheckClientId(std::string_view trimmedId);

// "%s\Sub Systems\<kind word>MSG.WAV" below `workingFolder`.
std::filesystem::path MessageSoundFile(int16_t kind, const std::filesystem::path& workingFolder);
// Plays the kind's sound: the installation has no sound player, so the sound
// goes to the transcript and the renderer (RecordSound) and is noted.
void PlayMessageSound(int16_t kind);

uint32_t SwapBytes16(uint32_t value);
uint32_t SwapBytes32(uint32_t value);

// Called by the pending order book after an order reply; does nothing.
int OrderReplySlotHook(int replySlot, int action);
