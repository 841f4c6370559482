/*
 * Prepares and runs the load and save dialogs. A request first loads the filter of its kind into
 * the buffer in the shared UI state, then FillOpenFileName points the dialog record at that buffer
 * and at the block's own strings, and the result is either the chosen path or an error box. The
 * order matters, because the record and the default extension are both taken from the filter
 * buffer. The memory block routines stand apart and share only the message box helper.
 */
#include "workstation/shell/ui/file_dialogs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

// The header only declares this type, so other code holds a bare handle and has to free it through
// FreeLockedBlock. The address handed out points into the vector, which must therefore not be
// resized while the block is in use.
struct LockedBlock {
  std::vector<uint8_t> bytes;
};

namespace {

// Longer than any path the system can open, so a name is never refused for a
// length the file system would take; a longer one is refused, not cut.
constexpr size_t kFileBufferSize = 32 * 1024;

struct FilterKind {
  int kind;
  uint32_t stringId;
  std::string_view text;
};

// Each text alternates names and patterns and must end with its separator, because
// MakeDialogFilter and FilterDefaultExtension read the last character as the separator. Kinds not
// listed, such as 18, have no filter.
constexpr FilterKind kFilters[] = {
    {1, 34, "Data Files(*.DOT)|*.DOT|"},
    {5, 38, "Data Files(*.SPR)|*.SPR|"},
    {6, 42, "Data Files(*.DAT)|*.DAT|"},
    {7, 41, "Data Files(*.DAT)|*.DAT|"},
    {8, 43, "Data Files(*.OFF)|*.OFF|"},
    {9, 57, "unconfirm(*.unc)|*.unc|Confirm(*.con)|*.con|All(*.all)|*.all|"},
    {10, 1889, "Data Files(*.CSV)|*.CSV|Data Files(*.PND)|*.PND|"},
    {11, 2311, "Data Files(*.SDT)|*.SDT|"},
    {12, 49, "Data Files(*.TRD)|*.TRD|"},
    {13, 50, "Data Files(*.TSL)|*.TSL|"},
    {14, 2608, "Basket Order(*.BKT)|*.BKT|"},
    {15, 2640, "Batch 6a7a files(*.B67)|*.B67|"},
    {16, 2645, "Data Files(*.UID)|*.UID|"},
    {17, 1925, "Client Files(*.CTP)|*.CTP|"},
    {19, 2938, "UCC Batch files(*.UCC)|*.UCC|"},
    {20, 8003, "Option Exercise files(*.CSV)|*.CSV|"},
    {21, 8027, "Data Files(*.CSV)|*.CSV|"},
    {22, 8043, "Data Files(*.CSV)|*.CSV|"},
    {23, 63, "Data Files(*.CSV)|*.CSV|Data Files(*.TRD)|*.TRD|"},
    {24, 9293, "Data File (*.CSV)|*.CSV|Data Files(*.DOT)|*.DOT|"},
};

struct ErrorText {
  uint32_t code;
  std::string_view text;
};

constexpr ErrorText kErrors[] = {
    {0xFFFF, "Creation of CD failed on call to DialogBox()"},
    {1, "Invalid structure size passed to CD"},
    {2, "Failure initializing CD.  Possibly\n\r do to insufficient memory."},
    {3, "Failure finding custom template for CD"},
    {4, "Instance handle not passed to CD"},
    {5, "Failure loading specified string"},
    {6, "Failure finding specified resource"},
    {7, "Failure loading specified resource"},
    {8, "Failure locking specified resource"},
    {9, "Failure allocating memory for internal CD structure"},
    {10, "Failure locking memory for internal CD structure"},
    {11, "No hook function passed to CD but ENABLEHOOK\n\r was passed as a flag"},
    {0x1001, "Failure setting up resources for CD"},
    {0x1002, "Failure parsing strings in [devices]\n\rsection of WIN.INI"},
    {0x1003, "PD_RETURNDEFAULT flag was set but either the \n\rhDevMode or hDevNames field was nonzero"},
    {0x1004, "Failure loading the printers device driver"},
    {0x1005, "The printer driver failed to initialize a DEVMODE data structure"},
    {0x1006, "Print CD failed during initialization"},
    {0x1007, "No printer device drivers were found"},
    {0x1008, "No default printer was found"},
    {0x1009, "Data in DEVMODE contradicts data in DEVNAMES"},
    {0x100A, "Failure creating an IC"},
    {0x100B, "Printer not found"},
    {0x2001, "No fonts exist"},
    {0x3001, "Failure subclassing during initialization of CD"},
    {0x3002, "Invalide filename passed to FileOpen or FileSave"},
    {0x3003, "Buffer passed to CD too small to accomodate string"},
};

std::string& FilterBuffer() { return WorkstationUi().fileFilter; }

void Box(std::string_view text) { MessageBox(HostLink().mainWindow, text, kFileDialogCaption, MB_OK); }

// The default extension of the filter buffer (its first name ends at the first NUL).
std::string DefaultExtension(const std::string& filter) {
  // With no NUL in the buffer find gives npos, and min then takes the whole text. The "|" is put
  // back below because FilterDefaultExtension expects a closing separator; an empty buffer becomes
  // "|" and yields no extension.
  const std::string_view first(filter.data(), std::min(filter.size(), filter.find('\0')));
  return FilterDefaultExtension(std::string(first) + "|");
}

std::optional<std::string> RunFileDialog(Hwnd owner, int filterKind, int command) {
  // Must come before FillOpenFileName, which reads the shared buffer this fills.
  if (!LoadFileFilter(filterKind)) return std::nullopt;
  FileDialogBlock block;
  FillOpenFileName(command, block);
  // Without an owner the main window set by FillOpenFileName stays.
  if (owner) block.ofn.hwndOwner = owner;
  bool ok = command == kLoadFileCommand ? GetOpenFileName(&block.ofn) : GetSaveFileName(&block.ofn);
  if (!ok) {
    // The code is fetched straight after the failed call, before another dialog can replace it. A
    // cancel gives 0, and as no batch window is passed here, nothing happens then.
    ShowFileDialogError(CommDlgExtendedError());
    return std::nullopt;
  }
  return ChosenFileName(block);
}

}  // namespace

void* AllocateLockedBlock(LockedBlockHandle* handle, uint16_t bytes) {
  // Cleared first, so a caller sees a null handle after either kind of failure.
  if (handle) *handle = nullptr;
  auto* block = new (std::nothrow) LockedBlock;
  if (!block) {
    ShowMemoryError(1);
    return nullptr;
  }
  try {
    // The bytes start as zeros. For a size of 0 the handle is still valid, but the returned
    // address may be null.
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    delete block;
    ShowMemoryError(1);
    return nullptr;
  }
  if (handle) *handle = block;
  return block->bytes.data();
}

void FreeLockedBlock(LockedBlockHandle handle) { delete handle; }

void ShowMemoryError(int kind) {
  switch (kind) {
    case 1: Box("Error Allocating Memory!"); break;
    case 2: Box("Error Locking Memory!"); break;
    case 3: Box("LoadString failed!"); break;
    default: break;
  }
}

std::string MakeDialogFilter(std::string_view filterText) {
  std::string filter(filterText);
  if (filter.empty()) return filter;
  // "A|B|" becomes A, NUL, B, NUL and one more NUL for the end of the list. Taking the separator
  // from the text itself lets a filter use another character than "|", as long as that character
  // appears nowhere else in it.
  const char separator = filter.back();
  for (char& c : filter)
    if (c == separator) c = '\0';
  // The list ends with an empty string.
  filter.push_back('\0');
  return filter;
}

std::string FilterDefaultExtension(std::string_view filterText) {
  if (filterText.empty()) return {};
  const char separator = filterText.back();
  const std::string_view name = filterText.substr(0, filterText.find(separator));
  // Four back from the end skips the closing parenthesis: "Data Files(*.CSV)" has 17 characters,
  // so three are taken from position 13. This suits only names that end in a three-letter
  // extension and one more character.
  if (name.size() < 4) return {};
  return std::string(name.substr(name.size() - 4, 3));
}

std::string_view FileFilterText(int kind) {
  for (const FilterKind& filter : kFilters)
    if (filter.kind == kind) return filter.text;
  return {};
}

int LoadFileFilter(int kind) {
  std::string& buffer = FilterBuffer();
  buffer.clear();
  std::string_view text = FileFilterText(kind);
  // The buffer has been cleared by now, so a kind without a filter still succeeds and the dialog
  // runs unfiltered instead of keeping the filter of an earlier kind.
  if (text.empty()) return 1;
  buffer = MakeDialogFilter(text);
  return 1;
}

const std::string& FileFilterBuffer() { return FilterBuffer(); }

void FillOpenFileName(int command, FileDialogBlock& block) {
  if (command != kLoadFileCommand && command != kSaveFileCommand && command != kSaveFileCommand2) return;
  OpenFileName& ofn = block.ofn;
  ofn = OpenFileName{};
  ofn.hwndOwner = HostLink().mainWindow;
  // Points into the shared buffer, so LoadFileFilter must not run again while the dialog uses this
  // record.
  ofn.lpstrFilter = FilterBuffer().empty() ? nullptr : FilterBuffer().data();
  ofn.nFilterIndex = 1;
  // Filled with NUL, the buffer also reads as an empty name, so the dialog opens with no file
  // proposed.
  block.file.assign(kFileBufferSize, '\0');
  // The title can be no longer than the path, so it is never cut either.
  block.title.assign(kFileBufferSize, '\0');
  // The record borrows the block's strings. The block must outlive the dialog and must not be
  // copied or have its strings resized meanwhile, or these pointers no longer refer to its
  // buffers.
  ofn.lpstrFile = block.file.data();
  ofn.nMaxFile = static_cast<uint32_t>(block.file.size());
  ofn.lpstrFileTitle = block.title.data();
  ofn.nMaxFileTitle = static_cast<uint32_t>(block.title.size());
  ofn.lpstrInitialDir = nullptr;
  if (command == kLoadFileCommand) {
    ofn.lpstrTitle = "LOAD FILE";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    block.defaultExtension.clear();
    // With no default extension a name typed for loading is not extended; for saving, the one from
    // the filter is added.
    ofn.lpstrDefExt = nullptr;
  } else {
    ofn.lpstrTitle = nullptr;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    block.defaultExtension = DefaultExtension(FilterBuffer());
    ofn.lpstrDefExt = block.defaultExtension.empty() ? nullptr : block.defaultExtension.c_str();
  }
}

std::string ChosenFileName(const FileDialogBlock& block) {
  // Going through c_str stops at the first NUL; copying the string itself would carry along all
  // 32768 characters.
  return std::string(block.file.c_str());
}

std::string_view FileDialogErrorText(uint32_t code) {
  for (const ErrorText& error : kErrors)
    if (error.code == code) return error.text;
  return {};
}

void ShowFileDialogError(uint32_t code, Hwnd batchWindow) {
  if (code == 0) {
    if (batchWindow) {
      if (Hwnd button = GetDlgItem(batchWindow, kLoadFileButton)) SetFocus(button);
    }
    return;
  }
  std::string_view text = FileDialogErrorText(code);
  // A code missing from the table is passed over without a box.
  if (!text.empty()) Box(text);
}

std::optional<std::string> ChooseSaveFileByFilter(Hwnd owner, int filterKind) {
  return RunFileDialog(owner, filterKind, kSaveFileCommand);
}

std::optional<std::string> ChooseLoadFile(Hwnd owner, int filterKind) {
  return RunFileDialog(owner, filterKind, kLoadFileCommand);
}
