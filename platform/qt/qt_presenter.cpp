/*
 * Shows the model's pop-up menus and its file, font, colour and print dialogs as Qt widgets, and
 * writes the person's choice back into the caller's record. A dialog method fills a Qt dialog from
 * the record, waits in RunDialog and copies the answer out only after acceptance. Both the menu
 * and the dialogs wait in RunUntil, so the Qt signal handlers set a flag and then wake the
 * thread's queue. The returned bool says whether the request was handled here; a cancelled dialog
 * therefore returns true with *accepted false, and a dismissed menu returns true with command 0.
 */
#include "platform/qt/qt_presenter.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/qt/canvas_painter.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Runs `dialog` (already set up) until the person finishes it; its result.
int RunDialog(QDialog& dialog) {
  bool finished = false;
  int result = QDialog::Rejected;
  // The handler writes to this call's locals by reference, so the function must not return before
  // `finished` is set. The wake is needed because RunUntil waits without a deadline.
  QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int r) {
    finished = true;
    result = r;
    ThreadQueue::Current().Wake();
  });
  dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  // open() shows the dialog and returns at once; exec() would run a Qt loop of its own in place of
  // the model's wait.
  dialog.open();
  RunUntil([&] { return finished; });
  return result;
}

// Calls itself for submenus, passing the same `chosen`, so a pick at any depth lands in one place.
// `chosen` is written only when an action triggers and must outlive the menu.
void AddMenuItems(QMenu* menu, HMenu model, int* chosen) {
  for (const MenuItemView& item : MenuItems(model)) {
    if (item.flags & MF_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    bool disabled = item.flags & (MF_GRAYED | MF_DISABLED);
    if (item.popup) {
      QMenu* sub = menu->addMenu(ToQString(item.text));
      sub->setEnabled(!disabled);
      AddMenuItems(sub, item.popup, chosen);
      continue;
    }
    QAction* action = menu->addAction(ToQString(item.text));
    action->setEnabled(!disabled);
    if (item.flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    if (item.flags & MF_DEFAULT) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    uint32_t id = item.id;
    QObject::connect(action, &QAction::triggered, action, [chosen, id] { *chosen = static_cast<int>(id); });
  }
}

// "Text Files (*.txt)\0*.txt\0All\0*.*\0\0" as Qt's "Text Files (*.txt);;All (*.*)".
QStringList QtFilters(const char* filter) {
  // Walks pairs of NUL-ended strings until an empty one; a description without patterns after it
  // is dropped. "Logs\0*.txt;*.log\0\0" gives the single entry "Logs (*.txt *.log)".
  QStringList out;
  if (!filter) return out;
  const char* p = filter;
  while (*p) {
    std::string description = p;
    p += description.size() + 1;
    if (!*p) break;
    std::string patterns = p;
    p += patterns.size() + 1;
    QString qtPatterns = ToQString(patterns).replace(u';', u' ');
    QString text = ToQString(description);
    // A description that already ends in its patterns, such as "Text Files (*.txt)", is kept as it
    // is so the patterns do not show twice.
    if (!text.endsWith(u'(' + qtPatterns + u')') && !text.endsWith(u'(' + ToQString(patterns) + u')'))
      text += QStringLiteral(" (") + qtPatterns + u')';
    out << text;
  }
  return out;
}

// All or nothing: `size` counts the ending NUL, so a text of 3 bytes needs a size of at least 4,
// and on failure the buffer is left untouched.
bool CopyInto(char* buffer, uint32_t size, const std::string& text) {
  if (!buffer || size == 0 || text.size() + 1 > size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

void RunUntil(const std::function<bool()>& done) {
  ThreadQueue& queue = ThreadQueue::Current();
  while (!done()) {
    PumpMessages();
    // A message handled just now may have met the condition; without this second look the wait,
    // which has no deadline, could sleep with nothing left to end it.
    if (done()) break;
    queue.Wait(std::nullopt);
  }
}

// The offsets are byte positions in `path`: for "/data/run.txt" the name starts at 6 and the
// extension at 10.
bool FillOpenFileName(OpenFileName& ofn, const std::string& path, int filterIndex) {
  if (!CopyInto(ofn.lpstrFile, ofn.nMaxFile, path)) return false;
  size_t slash = path.find_last_of('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  ofn.nFileOffset = static_cast<uint16_t>(nameStart);
  // A dot in a folder name or at the very start of the file name starts no extension. The offset
  // then points at the ending NUL: 8 for "/a.b/run".
  ofn.nFileExtension =
      static_cast<uint16_t>(dot != std::string::npos && dot > nameStart ? dot + 1 : path.size());
  // A title that does not fit is left out without failing the call, since the full path is already
  // stored.
  if (ofn.lpstrFileTitle) CopyInto(ofn.lpstrFileTitle, ofn.nMaxFileTitle, path.substr(nameStart));
  if (filterIndex > 0) ofn.nFilterIndex = static_cast<uint32_t>(filterIndex);
  return true;
}

// Goes up to the root window, because the owner may be a control inside it. A root without a
// widget, or with a hidden one, gives null, and the dialog or menu then has no parent.
QWidget* QtPresenter::OwnerWidget(Hwnd owner) const {
  if (!owner) return nullptr;
  QWidget* widget = renderer_.WidgetOf(GetAncestor(owner, GA_ROOT));
  return widget && widget->isVisible() ? widget : nullptr;
}

bool QtPresenter::TrackPopupMenu(HMenu menu, Hwnd owner, Point screen, int* command) {
  int chosen = 0;
  bool closed = false;
  QMenu popup(OwnerWidget(owner));
  AddMenuItems(&popup, menu, &chosen);
  // The choice is made after the menu hides: look once Qt has delivered it.
  QObject::connect(&popup, &QMenu::aboutToHide, &popup, [&closed] {
    // The zero timer fires on a later turn of the event loop; ending the wait right here could
    // return 0 for a real choice.
    QTimer::singleShot(0, [&closed] {
      closed = true;
      ThreadQueue::Current().Wake();
    });
  });
  popup.popup(QPoint(screen.x, screen.y));
  RunUntil([&] { return closed; });
  *command = chosen;
  return true;
}

bool QtPresenter::FileDialog(OpenFileName& ofn, bool save, bool* accepted) {
  *accepted = false;
  QFileDialog dialog(OwnerWidget(ofn.hwndOwner));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(ofn.lpstrTitle ? ToQString(ofn.lpstrTitle) : save ? QStringLiteral("Save As")
                                                                           : QStringLiteral("Open"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  bool multiple = !save && (ofn.Flags & OFN_ALLOWMULTISELECT);
  dialog.setFileMode(save ? QFileDialog::AnyFile : multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (save && !(ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters = QtFilters(ofn.lpstrFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // Patterns match names without regard to letter case, as the programs'
    // filters were written for ("TR*.B*" finds "Tr161226.B01").
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // The record counts filters from 1, so 2 selects filters[1]; 0 or an index past the end leaves
    // Qt's own selection.
    int index = static_cast<int>(ofn.nFilterIndex) - 1;
    if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
  }
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt) dialog.setDefaultSuffix(ToQString(ofn.lpstrDefExt));
  // The length is bounded by nMaxFile, so a buffer without an ending NUL is not read past its end.
  std::string initial = ofn.lpstrFile ? std::string(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile)) : "";
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) dialog.setDirectory(ToQString(ofn.lpstrInitialDir));
  // Comes after setDirectory: an absolute path moves the dialog to its own folder, while a bare
  // name stays in the folder just set.
  if (!initial.empty()) dialog.selectFile(ToQString(initial));
  if (RunDialog(dialog) != QDialog::Accepted) return true;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return true;
  // A filter that is not in the list gives -1 + 1 = 0, which leaves the caller's nFilterIndex
  // unchanged.
  int filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  // A single file takes the plain path form further down, even when several were allowed.
  if (multiple && files.size() > 1) {
    // The system's list: the folder, then each name, each ended by a NUL, and a second NUL.
    std::string list = QFileInfo(files[0]).absolutePath().toStdString();
    list += '\0';
    for (const QString& f : files) {
      list += QFileInfo(f).fileName().toStdString();
      list += '\0';
    }
    // Folder "/d" with names "a" and "b" makes 3 + 2 + 2 = 7 bytes, and the closing NUL brings the
    // need to 8.
    if (!ofn.lpstrFile || list.size() + 1 > ofn.nMaxFile) {
      Diagnostic("file dialog: the chosen files do not fit the program's buffer; nothing is chosen");
      return true;
    }
    std::memcpy(ofn.lpstrFile, list.data(), list.size());
    ofn.lpstrFile[list.size()] = '\0';
    // Points at the first name, just past the folder and its NUL: 3 for "/d".
    ofn.nFileOffset = static_cast<uint16_t>(QFileInfo(files[0]).absolutePath().toStdString().size() + 1);
    if (filterIndex > 0) ofn.nFilterIndex = static_cast<uint32_t>(filterIndex);
    *accepted = true;
    return true;
  }
  if (!FillOpenFileName(ofn, files[0].toStdString(), filterIndex)) {
    // A cut path would name another file: the choice is refused, not shortened.
    Diagnostic("file dialog: \"%s\" does not fit the program's buffer; nothing is chosen",
               files[0].toStdString().c_str());
    return true;
  }
  *accepted = true;
  return true;
}

bool QtPresenter::FontDialog(ChooseFontInfo& info, bool* accepted) {
  *accepted = false;
  if (!info.lpLogFont) return false;
  QFontDialog dialog(OwnerWidget(info.hwndOwner));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (info.Flags & CF_FIXEDPITCHONLY) dialog.setOption(QFontDialog::MonospacedFonts);
  if (info.Flags & CF_INITTOLOGFONTSTRUCT) {
    QFont initial = FontOfRecord(*info.lpLogFont);
    // Points at 96 dots per inch, as the system's dialogs count them.
    if (initial.pixelSize() > 0) initial.setPointSizeF(initial.pixelSize() * 72.0 / 96.0);
    dialog.setCurrentFont(initial);
  }
  if (RunDialog(dialog) != QDialog::Accepted) return true;
  QFont font = dialog.selectedFont();
  LogFont& out = *info.lpLogFont;
  // Qt reports a point size of -1 for a font set in pixels; 8 points stand in then.
  double points = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
  // Negative means character height in pixels, rounded to the nearest: 8 points give 10.67, stored
  // as -11.
  out.lfHeight = -static_cast<int32_t>(points * 96.0 / 72.0 + 0.5);
  out.lfWidth = 0;
  out.lfWeight = font.weight();
  out.lfItalic = font.italic() ? 1 : 0;
  out.lfUnderline = font.underline() ? 1 : 0;
  out.lfStrikeOut = font.strikeOut() ? 1 : 0;
  std::string face = font.family().toStdString();
  std::memset(out.lfFaceName, 0, sizeof(out.lfFaceName));
  std::memcpy(out.lfFaceName, face.data(), std::min(face.size(), sizeof(out.lfFaceName) - 1));
  // Counted in tenths of a point: 10.5 points are stored as 105.
  info.iPointSize = static_cast<int>(points * 10.0 + 0.5);
  *accepted = true;
  return true;
}

bool QtPresenter::ColourDialog(ChooseColorInfo& info, bool* accepted) {
  *accepted = false;
  QColorDialog dialog(OwnerWidget(info.hwndOwner));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Qt keeps custom colours for the whole process, not per dialog, so the caller's 16 are loaded
  // before each run and read back only on acceptance.
  if (info.lpCustColors)
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(info.lpCustColors[i]));
  if (info.Flags & CC_RGBINIT) dialog.setCurrentColor(ToQColor(info.rgbResult));
  if (RunDialog(dialog) != QDialog::Accepted) return true;
  info.rgbResult = FromQColor(dialog.selectedColor());
  if (info.lpCustColors)
    for (int i = 0; i < 16; ++i) info.lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
  *accepted = true;
  return true;
}

bool QtPresenter::PrintDialog(PrintDlgInfo& info, bool* accepted) {
  *accepted = false;
  // Where a job goes is a setting of the print layer; the person chooses the
  // copies and pages for the one printer it knows.
  if (info.Flags & PD_RETURNDEFAULT) {
    std::strncpy(info.printerName, "default", sizeof(info.printerName) - 1);
    *accepted = true;
    return true;
  }
  QDialog dialog(OwnerWidget(info.hwndOwner));
  dialog.setWindowTitle(QStringLiteral("Print"));
  // These widgets start without a parent; putting the form and the buttons into the dialog's
  // layout gives them to the dialog, which deletes them when it goes out of scope.
  auto* form = new QFormLayout;
  auto* printer = new QComboBox;
  printer->addItem(QStringLiteral("default"));
  form->addRow(QStringLiteral("Printer"), printer);
  auto* copies = new QSpinBox;
  copies->setRange(1, 999);
  copies->setValue(std::max<int>(1, info.nCopies));
  form->addRow(QStringLiteral("Copies"), copies);
  auto* all = new QRadioButton(QStringLiteral("All"));
  auto* pages = new QRadioButton(QStringLiteral("Pages"));
  auto* selection = new QRadioButton(QStringLiteral("Selection"));
  auto* from = new QSpinBox;
  auto* to = new QSpinBox;
  int minPage = std::max<int>(1, info.nMinPage);
  // A maximum of 0 means no limit was given and becomes 9999. It is also kept from falling below
  // minPage, which std::clamp needs for its bounds.
  int maxPage = std::max<int>(minPage, info.nMaxPage ? info.nMaxPage : 9999);
  from->setRange(minPage, maxPage);
  to->setRange(minPage, maxPage);
  from->setValue(std::clamp<int>(info.nFromPage, minPage, maxPage));
  to->setValue(std::clamp<int>(info.nToPage ? info.nToPage : maxPage, minPage, maxPage));
  pages->setEnabled(!(info.Flags & PD_NOPAGENUMS));
  selection->setEnabled(!(info.Flags & PD_NOSELECTION));
  (info.Flags & PD_SELECTION) ? selection->setChecked(true)
  : (info.Flags & PD_PAGENUMS) ? pages->setChecked(true)
                               : all->setChecked(true);
  form->addRow(all);
  form->addRow(pages);
  form->addRow(QStringLiteral("From"), from);
  form->addRow(QStringLiteral("To"), to);
  form->addRow(selection);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (RunDialog(dialog) != QDialog::Accepted) return true;
  info.nCopies = static_cast<uint16_t>(copies->value());
  // "All" has no flag of its own here: it is the absence of both, so the flags that came in must
  // be cleared first.
  info.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
  if (pages->isChecked()) {
    info.Flags |= PD_PAGENUMS;
    // A range entered backwards is put in order: 9 to 3 is stored as 3 to 9.
    info.nFromPage = static_cast<uint16_t>(std::min(from->value(), to->value()));
    info.nToPage = static_cast<uint16_t>(std::max(from->value(), to->value()));
  } else if (selection->isChecked()) {
    info.Flags |= PD_SELECTION;
  }
  std::memset(info.printerName, 0, sizeof(info.printerName));
  std::string name = printer->currentText().toStdString();
  // At most size - 1 bytes are copied, so the last zero from the memset ends the name.
  std::memcpy(info.printerName, name.data(), std::min(name.size(), sizeof(info.printerName) - 1));
  *accepted = true;
  return true;
}

}  // namespace platform
