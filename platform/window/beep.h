// Beeps and sounds: MessageBeep and Beep are recorded (transcript line "beep",
// observers' Beeped) so tests can count them; a renderer makes them heard or seen.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// `type`: 0xFFFFFFFF the simple beep, else an MB_ICON value (MB_OK for the default sound).
bool MessageBeep(uint32_t type);
bool Beep(uint32_t frequency, uint32_t durationMs);
// A sound file played (the sound layer calls this so the transcript and the
// observers hear it too): transcript line "sound pid=... file=...".
void RecordSound(std::string_view file);

// Beeps of this process since the start (or ResetBeepCount).
int BeepCount();
void ResetBeepCount();

}  // namespace platform
