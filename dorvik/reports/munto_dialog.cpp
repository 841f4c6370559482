/*
 * Drives the Munto printing dialog: the type picked in the combo decides which controls are on,
 * which file is loaded and which report runs. Load File stores the path, name and report code in
 * one static job, and Print or Convert passes that job through option reading, file opening and
 * the report. A report code of -1 in the job means that nothing is loaded. Most endings reset the
 * job and apply the chosen type again, which puts the controls back to their starting state; a
 * failed conversion instead keeps its file.
 */
#include "dorvik/reports/munto_dialog.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/munto_report.h"
#include "dorvik/reports/munto_texts.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// The combo is a drop-down list, so the user can pick a type but not type one in. WS_GROUP on the
// first radio button of each set marks where that set begins.
const DialogTemplate PRNTCFRS{
    "PRNTCFRS",
    kMuntoTradesPrinting,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    DlgRect{40, 40, 320, 236},
    DialogFont{},
    {
        dlg::LText("Select Type of File  To Print :", kMuTypeLabel, {10, 10, 110, 10}),
        dlg::ComboBox(kMuType, {124, 8, 130, 90}, CBS_DROPDOWNLIST | WS_VSCROLL),
        dlg::DefPushButton("&Load File", kMuLoad, {262, 8, 50, 14}),
        dlg::GroupBox("Print To", -1, {10, 28, 140, 60}),
        dlg::RadioButton("Printer", kMuToPrinter, {18, 40, 60, 10}, WS_GROUP),
        dlg::RadioButton("File", kMuToFile, {84, 40, 60, 10}),
        dlg::LText("Enter Output File :", kMuOutNameLabel, {18, 56, 70, 10}),
        dlg::EditText(kMuOutName, {18, 68, 124, 12}),
        dlg::GroupBox("Sort By", -1, {160, 28, 152, 60}),
        dlg::RadioButton("Time", kMuSortTime, {168, 40, 66, 10}, WS_GROUP),
        dlg::RadioButton("Scrip Code", kMuSortScripCode, {168, 52, 66, 10}),
        dlg::RadioButton("Scrip ID", kMuSortScripId, {168, 64, 66, 10}),
        dlg::RadioButton("Client ID", kMuSortClientId, {240, 40, 66, 10}),
        dlg::RadioButton("Trader", kMuSortTrader, {240, 52, 66, 10}),
        dlg::RadioButton("No. Of Days", kMuSortDays, {240, 64, 66, 10}),
        dlg::CheckBox("Print Net Position", kMuNetPosition, {10, 96, 100, 10}),
        dlg::LText("Lines Per Page :", kMuLinesLabel, {120, 96, 60, 10}),
        dlg::EditText(kMuLinesPerPage, {182, 94, 30, 12}),
        dlg::LText("Broker No. :", kMuBrokerLabel, {222, 96, 44, 10}),
        dlg::EditText(kMuBroker, {266, 94, 46, 12}),
        dlg::PushButton("&Print", kMuPrint, {10, 120, 70, 14}),
        dlg::PushButton("C&onvert", kMuConvert, {125, 120, 70, 14}),
        dlg::PushButton("&Cancel", kMuCancel, {242, 120, 70, 14}),
        dlg::LText("Reply : ", kMuReplyLabel, {10, 148, 30, 10}),
        dlg::EditText(kMuReply, {42, 146, 270, 14}, ES_READONLY),
    }};

namespace {

// Created on first use and shared by all handlers. It outlives the window, which is why the
// handlers reset it explicitly.
MuntoJob& MuntoDialogJob() {
  static MuntoJob job;
  return job;
}

// The order is tied to the `sorts` arrays below: position 4 is Trader and position 5 is No. Of
// Days. Moving an entry here means moving the flags in each settings row as well.
constexpr int kMuntoSortRadios[] = {kMuSortTime, kMuSortScripCode, kMuSortScripId, kMuSortClientId, kMuSortTrader,
                               kMuSortDays};
// ApplyChoice switches all of these on before it switches some off. A control left out of this
// list would stay off once it had been disabled.
constexpr int kMuntoControls[] = {kMuTypeLabel, kMuType, kMuLoad, kMuPrint, kMuCancel, kMuConvert, kMuToPrinter,
                                kMuToFile, kMuOutName, kMuOutNameLabel, kMuSortTime, kMuSortScripCode,
                                kMuSortScripId, kMuSortClientId, kMuSortTrader, kMuNetPosition, kMuReply,
                                kMuLinesPerPage, kMuBrokerLabel, kMuBroker, kMuSortDays, kMuReplyLabel,
                                kMuLinesLabel};

// What a choice of the combo sets (after every control is enabled).
struct ChoiceSettings {
  bool convert;
  bool printTo;  // on with Printer chosen; off with neither
  bool outNameShown;
  bool sorts[6];  // in kSortRadios order
  int chosenSort;  // the radio chosen, 0 none
  bool netPosition;
  const char* lines;  // nullptr: off and emptied
  bool broker;
};
// Rows follow the combo, so they must stay in the order of MuntoTypes(). The third row is the
// conversion, with no printer or file choice and the output name shown; the fifth is the one that
// asks for a broker number, with 3 lines a page. An index outside 0 to 5 falls back to the first
// row.
const ChoiceSettings& SettingsOf(int index) {
  static const ChoiceSettings settings[6] = {
      {false, true, false, {true, true, true, true, false, true}, kMuSortTime, true, "50", false},
      {false, true, false, {false, true, true, false, false, true}, kMuSortScripCode, false, "50", false},
      {true, false, true, {false, false, false, false, false, false}, 0, false, nullptr, false},
      {false, true, false, {true, true, true, true, true, true}, kMuSortTime, true, "50", false},
      {false, true, false, {false, false, false, false, false, false}, 0, false, "3", true},
      {false, true, false, {false, false, false, false, false, false}, 0, false, "50", false},
  };
  return settings[index >= 0 && index < 6 ? index : 0];
}


int ChosenIndex(Hwnd dialog) { return ComboBox(GetDlgItem(dialog, kMuType)).CurSel(); }

const MuntoType& ChosenType(Hwnd dialog) {
  const int index = ChosenIndex(dialog);
  return MuntoTypes()[index >= 0 && index < 6 ? static_cast<size_t>(index) : 0];
}

void ChooseSort(Hwnd dialog, int radio) {
  for (int id : kMuntoSortRadios) Check(dialog, id, id == radio);
}

// Every control enabled, then the chosen type's settings and caption; Print
// stays off until a file is loaded.
void ApplyChoice(Hwnd dialog) {
  for (int id : kMuntoControls) Enable(dialog, id, true);
  const int index = ChosenIndex(dialog);
  const ChoiceSettings& s = SettingsOf(index);
  Enable(dialog, kMuConvert, s.convert);
  Enable(dialog, kMuToPrinter, s.printTo);
  Enable(dialog, kMuToFile, s.printTo);
  // Printer is the default destination; for a type without a destination choice both radio buttons
  // end up unmarked.
  Check(dialog, kMuToPrinter, s.printTo);
  Check(dialog, kMuToFile, false);
  ShowOutputName(dialog, kMuOutName, kMuOutNameLabel, s.outNameShown);
  SetDlgItemText(dialog, kMuOutName, "");
  for (size_t i = 0; i < std::size(kMuntoSortRadios); ++i) Enable(dialog, kMuntoSortRadios[i], s.sorts[i]);
  if (s.chosenSort) ChooseSort(dialog, s.chosenSort);
  Enable(dialog, kMuNetPosition, s.netPosition);
  Check(dialog, kMuNetPosition, false);
  Enable(dialog, kMuLinesLabel, s.lines != nullptr);
  Enable(dialog, kMuLinesPerPage, s.lines != nullptr);
  SetDlgItemText(dialog, kMuLinesPerPage, s.lines ? s.lines : "");
  Enable(dialog, kMuBrokerLabel, s.broker);
  Enable(dialog, kMuBroker, s.broker);
  if (s.broker) SetDlgItemText(dialog, kMuBroker, " ");
  Enable(dialog, kMuPrint, false);
  // This puts back the caption without a file name, after a load had added one.
  SetWindowText(dialog, ChosenType(dialog).selectedCaption);
}

// Local date as day/month/year, such as 05/03/2024. That is ten characters and the terminator,
// which fits the buffer of 16.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &local);
  return text;
}

// Takes a snapshot of the controls before the job runs. Lines per page and broker number are
// passed on as typed, since reading the options is a separate step.
MuntoControls ReadControls(Hwnd dialog, int reportCode) {
  MuntoControls c;
  c.reportCode = reportCode;
  c.toFile = IsChecked(dialog, kMuToFile);
  c.outName = GetDlgItemText(dialog, kMuOutName);
  c.sort = CheckedChoice(dialog,
                         {std::pair{int(kMuSortTime), MuntoSort::kTime},
                          {int(kMuSortScripCode), MuntoSort::kScripCode},
                          {int(kMuSortScripId), MuntoSort::kScripId},
                          {int(kMuSortClientId), MuntoSort::kClientId},
                          {int(kMuSortDays), MuntoSort::kDays},
                          {int(kMuSortTrader), MuntoSort::kTrader}},
                         MuntoSort::kNone);
  c.netPosition = IsChecked(dialog, kMuNetPosition);
  c.linesPerPage = GetDlgItemText(dialog, kMuLinesPerPage);
  c.brokerNumber = GetDlgItemText(dialog, kMuBroker);
  c.runDate = Today();
  return c;
}

void FocusLoad(Hwnd dialog) {
  Enable(dialog, kMuLoad, true);
  SetFocus(GetDlgItem(dialog, kMuLoad));
}

// After the options or the files failed: the job reset, the choice again,
// Load File offered; the failure text stays.
void OptionsFailed(Hwnd dialog) {
  ResetMuntoJob(MuntoDialogJob());
  ApplyChoice(dialog);
  FocusLoad(dialog);
}

// Refused means that the options, the files or the output stopped the job, and the callers then
// leave the text in the Reply line standing. Failed means that the report itself did not finish,
// and the callers show their cancelled box.
enum class JobEnd { kRefused, kFailed, kDone };
// The three steps of a Print or Convert press.
JobEnd RunJob(Hwnd dialog, int reportCode) {
  MuntoJob& job = MuntoDialogJob();
  DialogReportUi ui(dialog, kMuReply, [](bool) {});
  std::string linesShown;
  const MuntoControls controls = ReadControls(dialog, reportCode);
  job.outputFolder = Reports().outputFolder;
  const bool options = ReadMuntoOptions(job, reportCode, controls, ui, &linesShown);
  // Written back before the result is looked at, so the corrected lines text appears even when the
  // options are refused.
  if (!linesShown.empty()) SetDlgItemText(dialog, kMuLinesPerPage, linesShown);
  job.reportCode = reportCode;
  // The files are opened only if the options were accepted, because the second call is skipped
  // when `options` is false.
  if (!options || !OpenMuntoFiles(job, ui)) return JobEnd::kRefused;
  const MuntoReportEnd end = RunMuntoReport(job, reportCode, FolderSinkOpener(job.outputFolder, "MUNTO"), ui);
  if (end == MuntoReportEnd::kOutputNotOpened) return JobEnd::kRefused;
  return end == MuntoReportEnd::kDone ? JobEnd::kDone : JobEnd::kFailed;
}

void LoadMuntoDialogFile(Hwnd dialog) {
  SetDlgItemText(dialog, kMuReply, "");
  // After a successful load the button stays off, until a new choice of type, Cancel or the end of
  // a job enables the controls again.
  Enable(dialog, kMuLoad, false);
  const MuntoType& type = ChosenType(dialog);
  MuntoJob& job = MuntoDialogJob();
  job.reportCode = type.reportCode;
  const FileChoice choice = LoadReportFile(type.reportCode, dialog, GetWindow(dialog, GW_OWNER), type.filterString);
  if (!choice.chosen) {
    // Backing out clears both the code and the path, so neither Print nor Convert can go on with a
    // file loaded earlier.
    job.reportCode = -1;
    job.input.clear();
    FocusLoad(dialog);
    return;
  }
  job.input = choice.path;
  job.fileName = choice.name;
  job.lendingFile = choice.flags.lendingFile;
  Enable(dialog, kMuPrint, true);
  SetWindowText(dialog, std::string(type.loadedCaption) + std::string(10, ' ') + choice.name);
  // Printing types are finished here with the focus on Print. The conversion goes on to switch
  // Print off again, move the focus to Convert and propose an output name that the user can still
  // edit.
  if (type.reportCode != kMuntoConvertCode) {
    SetFocus(GetDlgItem(dialog, kMuPrint));
    return;
  }
  SetFocus(GetDlgItem(dialog, kMuConvert));
  Enable(dialog, kMuPrint, false);
  SetDlgItemText(dialog, kMuOutName, MakeConvertOutputName(choice.path));
}

// Without an input path the code is forced to -1, so one test covers both signs of a missing file.
// ApplyChoice then leaves Print off until the next load.
void PrintFromMuntoDialog(Hwnd dialog) {
  MuntoJob& job = MuntoDialogJob();
  if (!job.input.empty()) Enable(dialog, kMuPrint, false);
  else job.reportCode = -1;
  if (job.reportCode == -1) {
    SetDlgItemText(dialog, kMuReply, kMuntoNotLoaded);
    ResetMuntoJob(job);
    ApplyChoice(dialog);
    return;
  }
  SetDlgItemText(dialog, kMuReply, kMuntoPrintInProgress);
  // A new choice of type switches Print off until a file is loaded, so the type selected now is
  // also the one the file was loaded for.
  const MuntoType& type = ChosenType(dialog);
  const JobEnd end = RunJob(dialog, type.reportCode);
  if (end == JobEnd::kRefused) return OptionsFailed(dialog);
  if (end == JobEnd::kDone) {
    SetDlgItemText(dialog, kMuReply, type.completeReply);
    // The box holds up the handler, so the Reply text stays readable behind it and is emptied only
    // after the user has closed the box.
    MessageBox(dialog, type.completeBox, type.completeCaption, MB_ICONEXCLAMATION);
  } else {
    SetDlgItemText(dialog, kMuReply, kMuntoPrintingCancelledReply);
    MessageBox(dialog, kMuntoPrintingCancelledBox, kMuntoPrintingCancelledCaption, MB_ICONSTOP);
  }
  SetDlgItemText(dialog, kMuReply, "");
  ResetMuntoJob(job);
  ApplyChoice(dialog);
  SetFocus(GetDlgItem(dialog, kMuLoad));
}

void ConvertMunto(Hwnd dialog) {
  MuntoJob& job = MuntoDialogJob();
  SetDlgItemText(dialog, kMuReply, kMuntoConvertInProgress);
  if (job.reportCode == -1) {
    SetDlgItemText(dialog, kMuReply, kMuntoNotLoaded);
    ResetMuntoJob(job);
    ApplyChoice(dialog);
    return;
  }
  // A failed conversion keeps the loaded file for another press.
  const std::filesystem::path input = job.input;
  const std::string name = job.fileName;
  const bool lending = job.lendingFile;
  const JobEnd end = RunJob(dialog, kMuntoConvertCode);
  // A refusal does not use the copies: the job is reset and the file has to be loaded again.
  if (end == JobEnd::kRefused) return OptionsFailed(dialog);
  if (end == JobEnd::kDone) {
    SetDlgItemText(dialog, kMuReply, kMuntoConversionCompleted);
    MessageBox(dialog, kMuntoConversionCompletedBox, kMuntoConvertCaption, MB_ICONEXCLAMATION);
    SetDlgItemText(dialog, kMuReply, "");
    ResetMuntoJob(job);
    ApplyChoice(dialog);
    return;
  }
  SetDlgItemText(dialog, kMuReply, kMuntoConversionCancelled);
  MessageBox(dialog, kMuntoConversionCancelledBox, kMuntoConvertCaption, MB_ICONSTOP);
  SetDlgItemText(dialog, kMuReply, "");
  // ApplyChoice is not called on this path, so Convert stays on and the output name stays in its
  // field. Putting the code back keeps the next press from being answered with the not loaded
  // text.
  job.input = input;
  job.fileName = name;
  job.lendingFile = lending;
  job.reportCode = kMuntoConvertCode;
}

void CancelMunto(Hwnd dialog) {
  Enable(dialog, kMuPrint, false);
  ResetMuntoJob(MuntoDialogJob());
  SetDlgItemText(dialog, kMuReply, " ");
  ApplyChoice(dialog);
  FocusLoad(dialog);
}

// The combo has to be filled and have a selection before ApplyChoice, which reads the settings
// from it.
void OpenMuntoDialog(Hwnd dialog) {
  ComboBox types(GetDlgItem(dialog, kMuType));
  types.Reset();
  for (const MuntoType& t : MuntoTypes()) types.AddString(t.comboText);
  types.SetCurSel(0);
  ApplyChoice(dialog);
  ResetMuntoJob(MuntoDialogJob());
  FocusLoad(dialog);
}

}  // namespace

// Unlike ChosenType, this does not fall back to the first type: with no valid selection the caller
// gets the separate no title text.
const char* MuntoTitle(Hwnd dialog) {
  const int index = ChosenIndex(dialog);
  if (index < 0 || index >= 6) return kMuntoNoTitle;
  return MuntoTypes()[static_cast<size_t>(index)].loadedCaption;
}

intptr_t MuntoDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  intptr_t result = 0;
  if (CommonReportDialogMessage(dialog, message, wParam, kMuntoCommand, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      OpenMuntoDialog(dialog);
      // Zero tells the dialog manager to leave the focus alone, since FocusLoad has already put it
      // on Load File.
      return 0;
    case WM_DESTROY:
      ResetMuntoJob(MuntoDialogJob());
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kMuType) {
        // The combo also reports events such as opening its list; acting on those would wipe the
        // user's settings without a new choice.
        if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
        SetDlgItemText(dialog, kMuReply, "");
        ApplyChoice(dialog);
        if (ChosenType(dialog).reportCode == kMuntoTradesCode) MuntoDialogJob().reportCode = -1;
      } else if (std::find(std::begin(kMuntoSortRadios), std::end(kMuntoSortRadios), id) != std::end(kMuntoSortRadios)) {
        // The handler sets the radio marks itself: the clicked one goes on and the other five go
        // off.
        ChooseSort(dialog, id);
      } else if (id == kMuToFile) {
        Check(dialog, kMuToFile, true);
        Check(dialog, kMuToPrinter, false);
        ShowOutputName(dialog, kMuOutName, kMuOutNameLabel, true);
        SetFocus(GetDlgItem(dialog, kMuOutName));
      } else if (id == kMuToPrinter) {
        Check(dialog, kMuToPrinter, true);
        Check(dialog, kMuToFile, false);
        ShowOutputName(dialog, kMuOutName, kMuOutNameLabel, false);
        // The name is emptied as well as hidden, so a return to File starts with a blank field.
        SetDlgItemText(dialog, kMuOutName, "");
      } else if (id == kMuLoad) {
        LoadMuntoDialogFile(dialog);
      } else if (id == kMuPrint) {
        PrintFromMuntoDialog(dialog);
      } else if (id == kMuConvert) {
        ConvertMunto(dialog);
      } else if (id == kMuCancel) {
        CancelMunto(dialog);
      } else {
        return 0;
      }
      return 1;
    }
    default:
      return 0;
  }
}

// Returns the window handle and leaves message handling to MuntoDlgProc.
Hwnd CreateMuntoDialog(Hwnd owner) { return CreateDialog(PRNTCFRS, owner, MuntoDlgProc); }

}  // namespace dorvik
