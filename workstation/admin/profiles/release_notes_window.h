// RELEASE: the release notes of a newly installed version ("Sub
// Systems\RELNOTE"), shown once on the main window at start-up while
// "DNTSHWRELNOTE" of "Login Settings" in the user INI file is 0 or missing.
#pragma once

#include <filesystem>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kReleaseNotesText = 995, kReleaseNotesNoMore = 1254, kReleaseNotesContinue = 1252;
inline constexpr size_t kReleaseNotesMax = 5999;

extern const platform::DialogTemplate RELEASE;

// The notes as the panel shows them: the file's text, at most 5999
// characters; empty when the file is missing.
std::string ReadReleaseNotes(const std::filesystem::path& file);

// Creates the visible panel; 1 in every case (a failure has been said).
int CreateReleaseNoteWindow(platform::Hwnd mainWindow);
platform::Hwnd ReleaseNoteWindow();
