// `KDPLAUNCHER`, the launcher's one dialog, its commands and the run
// (`RunLauncherSequence`); and `WinMain`, the program's start.
#pragma once

#include <string>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace launcher {

extern const platform::DialogTemplate KDPLAUNCHER;

// The program: mutex checks, the minimized "NARV - KDP" window, the dialog.
int WinMain();

intptr_t LauncherDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The status field of a kind: 0 start, 1 progress, 2 done, 3 error.
void ShowDownloadStatus(int state, int kind);
// Row status of a master kind (kinds 0, 1, 8, 2, 7).
void RefreshRowStatus(int kind);
void EnableLauncherInputs(bool enable);
bool CheckLoginFields(platform::Hwnd dialog);
void RunLauncherSequence(platform::Hwnd dialog, int command);
void DrawLoginButton(const void* drawItem);

}  // namespace launcher
