// Field checks as one table, the byte swaps, the message sounds, and the
// file dialog set-up with its filters and its refusal of names that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/tests/ui_fixture.h"

using namespace platform;

namespace {

using uitest::UiTest;
using UiFieldChecks = UiTest;
using UiFileDialogs = UiTest;

// These ids tie the template's controls to the ids handed to ReadClientId; the two uses must agree
// or the status text would be looked for in the wrong control.
constexpr int kClientEdit = 151;
constexpr int kStatus = 77;

TEST_F(UiFieldChecks, ClientIdFieldsAreCheckedAndTrimmed) {
  const DialogTemplate entry{"ENTRY", "Entry", WS_POPUP | WS_CAPTION,
                             {dlg::EditText(kClientEdit), dlg::LText("", kStatus)}};
  // The dialog procedure answers 0 to every message, so any change in the status control comes
  // from the test or from ReadClientId itself.
  Hwnd dialog = CreateDialog(entry, 0, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
  ASSERT_NE(dialog, 0u);
  // One row is one typed text. Accepted rows fill id and leave status empty, refused rows the
  // reverse. The length limit is tried on both sides: "C0000000011" has 11 characters and passes,
  // "C00000000012" has 12 and is refused. Blanks at the ends are dropped, while the one inside "AB
  // C" makes the text invalid.
  struct Case {
    std::string typed;
    int result;
    std::string id;      // when accepted
    std::string status;  // when refused
  } cases[] = {
      {"C0000000011", 1, "C0000000011", ""},
      {"  ABC123  ", 1, "ABC123", ""},
      {"C00000000012", 0, "", "ClientId should not be more than 11 characters"},
      {"AB C", 0, "", "No ClientId entered Or Invalid Client ID"},
      {"", 0, "", "No ClientId entered Or Invalid Client ID"},
      {"    ", 0, "", "No ClientId entered Or Invalid Client ID"},
      {std::string(40, 'Z'), 0, "", "ClientId should not be more than 11 characters"},
  };
  // All rows share one dialog, so the status text and the beep count are cleared before each call;
  // otherwise a refusal would still show in the row after it.
  for (const Case& c : cases) {
    SetDlgItemText(dialog, kClientEdit, c.typed);
    SetDlgItemText(dialog, kStatus, "");
    ResetBeepCount();
    // A marker value, so that a refused text can be seen to leave the caller's string untouched
    // rather than emptied.
    std::string id = "unchanged";
    EXPECT_EQ(ReadClientId(dialog, kClientEdit, kStatus, id), c.result) << "'" << c.typed << "'";
    EXPECT_EQ(id, c.result ? c.id : "unchanged") << "'" << c.typed << "'";
    EXPECT_EQ(GetDlgItemText(dialog, kStatus), c.status) << "'" << c.typed << "'";
    // A refusal beeps exactly once and an accepted id is silent.
    EXPECT_EQ(BeepCount(), c.result ? 0 : 1) << "'" << c.typed << "'";
  }
}

TEST(UiFieldChecksPure, IllegalCharactersSwapsAndSounds) {
  // npos means that no illegal character was found, which holds for an empty text too. Otherwise
  // the result is the zero-based place of the first one: 2 for the 'a' in "12a45".
  EXPECT_EQ(FindIllegalChar("", "0123456789"), std::string_view::npos);
  EXPECT_EQ(FindIllegalChar("12345", "0123456789"), std::string_view::npos);
  EXPECT_EQ(FindIllegalChar("12a45", "0123456789"), 2u);
  // Only the low 16 bits take part: 0xAABB1234 is cut to 0x1234 and swapped to 0x3412, with
  // nothing of 0xAABB left in the result.
  EXPECT_EQ(SwapBytes16(0xAABB1234u), 0x3412u);
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
  struct Case {
    int16_t kind;
    const char* file;
  } sounds[] = {{1, "NORMSG.WAV"}, {3, "ALRTMSG.WAV"}, {5, "RRMMSG.WAV"}, {7, "OTHMSG.WAV"}, {9, "DEFMSG.WAV"}, {0, "DEFMSG.WAV"}};
  // Kinds 9 and 0 have no sound of their own and fall back to DEFMSG.WAV, so a file name comes
  // back for them as well.
  for (const Case& c : sounds)
    EXPECT_EQ(MessageSoundFile(c.kind, "/inst"), std::filesystem::path("/inst/Sub Systems") / c.file);
  EXPECT_EQ(OrderReplySlotHook(2, 1), 1);
}

TEST_F(UiFileDialogs, FileFiltersAndTheDialogRecordForLoadAndSave) {
  MakeMainWindow();
  // A kind without a text leaves the filter empty.
  EXPECT_EQ(LoadFileFilter(2), 1);
  // The return value is 1 here as well, so a caller has to look at the buffer to learn that the
  // kind has no filter.
  EXPECT_TRUE(FileFilterBuffer().empty());
  EXPECT_EQ(LoadFileFilter(9), 1);
  // The length is given because the filter list holds null characters, and a plain C string would
  // end at the first. The 62 characters include the two nulls that close the list.
  EXPECT_EQ(FileFilterBuffer(), std::string("unconfirm(*.unc)\0*.unc\0Confirm(*.con)\0*.con\0All(*.all)\0*.all\0\0", 62));

  FileDialogBlock save;
  FillOpenFileName(kSaveFileCommand, save);
  EXPECT_EQ(save.defaultExtension, "unc");
  EXPECT_STREQ(save.ofn.lpstrDefExt, "unc");
  EXPECT_EQ(save.ofn.Flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  EXPECT_EQ(save.ofn.lpstrTitle, nullptr);
  EXPECT_EQ(save.ofn.hwndOwner, HostLink().mainWindow);

  // The filter is loaded before the record is filled, since lpstrFilter points straight into the
  // shared filter buffer and holds no copy of its own.
  LoadFileFilter(10);
  FileDialogBlock load;
  FillOpenFileName(kLoadFileCommand, load);
  EXPECT_STREQ(load.ofn.lpstrTitle, "LOAD FILE");
  EXPECT_EQ(load.ofn.Flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  EXPECT_EQ(load.ofn.lpstrDefExt, nullptr);
  EXPECT_EQ(load.ofn.nFilterIndex, 1u);
  EXPECT_EQ(load.ofn.lpstrFilter, FileFilterBuffer().data());

  FileDialogBlock untouched;
  // 7 differs from the index 1 that the load command sets, so finding it again shows that an
  // unknown command leaves the record alone.
  untouched.ofn.nFilterIndex = 7;
  FillOpenFileName(999, untouched);
  EXPECT_EQ(untouched.ofn.nFilterIndex, 7u);

  // The call gives back two things: the block is the address to write to, the handle is what
  // FreeLockedBlock takes. Filling all 1356 bytes shows that the whole size asked for can be
  // written.
  LockedBlockHandle handle = nullptr;
  void* block = AllocateLockedBlock(&handle, 1356);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(handle, nullptr);
  std::memset(block, 0xAB, 1356);
  FreeLockedBlock(handle);
}

TEST_F(UiFileDialogs, TheSaveDialogGivesTheWholeNameAndRefusesOneThatDoesNotFit) {
  MakeMainWindow();
  const std::string shortName = (folder_ / "trades").string();
  Script("save \"*\" -> \"" + shortName + "\" once\n");
  EXPECT_EQ(ChooseSaveFileByFilter(0, 23), shortName + ".CSV");  // the default extension of the first filter

  // A name longer than any buffer the dialog is given: refused with the
  // dialog's error text, never cut to a shorter (other) file name.
  const std::string longName = "/tmp/" + std::string(40000, 'n') + ".TRD";
  Script("save \"*\" -> \"" + longName + "\"\nbox \"Batch Uplaod\" -> OK\n");
  // A refused name and a cancelled dialog both come back as nullopt; only the error box in the
  // transcript tells them apart.
  EXPECT_EQ(ChooseSaveFileByFilter(0, 12), std::nullopt);
  EXPECT_NE(Transcript().find("text=\"Buffer passed to CD too small to accomodate string\""), std::string::npos)
      << Transcript().substr(0, 400);

  // Cancelled: nothing is shown.
  Script("save \"*\" -> CANCEL\n");
  // The transcript keeps growing and already holds the error box of the refused name, so only the
  // part added after this point is searched.
  size_t before = Transcript().size();
  EXPECT_EQ(ChooseSaveFileByFilter(0, 12), std::nullopt);
  EXPECT_EQ(Transcript().substr(before).find("box pid"), std::string::npos);
  EXPECT_EQ(FileDialogErrorText(0x3002), "Invalide filename passed to FileOpen or FileSave");
  EXPECT_TRUE(FileDialogErrorText(0x4242).empty());
}

}  // namespace
