// The common file dialog set-up behind the load and save commands of the
// batch, upload, profile and export windows: file filters by kind, the dialog
// record with its buffers, its error texts, and the locked memory block.
//
// The file name buffer is as long as the dialog needs: a chosen name is never
// cut; one the dialog cannot return whole is refused (FNERR_BUFFERTOOSMALL).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/common_dialogs.h"

inline constexpr int kLoadFileCommand = 433;
inline constexpr int kSaveFileCommand = 436;
inline constexpr int kSaveFileCommand2 = 1890;
inline constexpr int kLoadFileButton = 432;
// The captions of the file dialog's boxes, as the batch upload window has them.
inline constexpr std::string_view kFileDialogCaption = "Batch Uplaod";
// The refusal of a window asked to close while a file dialog is up (caption
// "Error", stop icon).
inline constexpr std::string_view kCloseUnderFileDialogText = "Load File window open.Cannot close window.";

// A movable memory block: AllocateLockedBlock gives its locked address, the
// caller frees it through the handle.
struct LockedBlock;
using LockedBlockHandle = LockedBlock*;
void* AllocateLockedBlock(LockedBlockHandle* handle, uint16_t bytes);
void FreeLockedBlock(LockedBlockHandle handle);

// Kind 1 "Error Allocating Memory!", 2 "Error Locking Memory!", 3 "LoadString failed!".
void ShowMemoryError(int kind);

// A filter text ("Data Files(*.CSV)|*.CSV|") as the dialog takes it: its
// last character is the separator, every occurrence of it ends a string, and
// an empty string ends the list. Shared by both save routines.
std::string MakeDialogFilter(std::string_view filterText);
// The three characters before the last character of the first filter name
// ("Data Files(*.CSV)" gives "CSV"); empty when the name is shorter.
std::string FilterDefaultExtension(std::string_view filterText);

// The filter text of a kind ("Data Files(*.CSV)|*.CSV|"); empty for kinds without one.
std::string_view FileFilterText(int kind);
// Fills the shared filter buffer for a kind (separators made NUL); 1, or 0 when it cannot be loaded.
int LoadFileFilter(int kind);
// The shared filter buffer as the dialog takes it (pairs ended by NUL, list by an empty string).
const std::string& FileFilterBuffer();

// The dialog record and the buffers it points to.
struct FileDialogBlock {
  platform::OpenFileName ofn;
  std::string file;   // the chosen path; sized for the dialog before it runs
  std::string title;  // the chosen name without its folder
  std::string defaultExtension;
};
// The record for command 433 (load) or 436 / 1890 (save); other commands leave it as it is.
void FillOpenFileName(int command, FileDialogBlock& block);
// The chosen path after the dialog ran: the text up to the dialog's NUL.
std::string ChosenFileName(const FileDialogBlock& block);

// The text of a common dialog error code; empty for codes without one.
std::string_view FileDialogErrorText(uint32_t code);
// 0 (cancelled) focuses the batch window's "Load &File" button; a known code shows its text.
void ShowFileDialogError(uint32_t code, platform::Hwnd batchWindow = 0);

// The save dialog of the batch, upload and export windows, with the filter of
// `filterKind` above; the chosen path, or none when cancelled or refused (the
// error has then been shown). The save chooser by kind and mode of the other
// windows is ChooseSaveFile (save_file_chooser.h).
std::optional<std::string> ChooseSaveFileByFilter(platform::Hwnd owner, int filterKind);
// The same for a load command (433).
std::optional<std::string> ChooseLoadFile(platform::Hwnd owner, int filterKind);
