/*
 * Turns visible top-level widgets into PNG files and reports the paths that were written. Both
 * entry points take the same route: check that the widget is worth a picture, make the folder,
 * build a name from title and class property, then save under a temporary name and rename.
 * Failures to write go to Diagnostic; the caller sees them only as an empty path or a missing
 * entry in the list.
 */
#include "platform/qt/screenshots.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <set>
#include <system_error>

#include "platform/kernel/diagnostics.h"
#include "platform/qt/screenshot_name.h"

namespace platform {

namespace {

bool SavePicture(QWidget* widget, const std::filesystem::path& file) {
  std::error_code error;
  QPixmap picture = widget->grab();
  // Written aside and renamed, so a reader never sees half a picture.
  std::filesystem::path aside = file;
  aside += ".part";
  // The format is given outright because Qt would otherwise take it from the suffix, and ".part"
  // names none.
  if (picture.isNull() || !picture.save(QString::fromStdString(aside.string()), "PNG")) {
    Diagnostic("screenshots: cannot write %s", file.c_str());
    std::filesystem::remove(aside, error);
    return false;
  }
  std::filesystem::rename(aside, file, error);
  if (error) {
    Diagnostic("screenshots: cannot write %s: %s", file.c_str(), error.message().c_str());
    // Removing the leftover reuses error and overwrites it, so the message has to be logged first.
    std::filesystem::remove(aside, error);
    return false;
  }
  return true;
}

bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) Diagnostic("screenshots: cannot make the folder %s: %s", folder.c_str(), error.message().c_str());
  // The error decides, not the result of create_directories, which is also false when the folder
  // was already there.
  return !error;
}

bool IsPictured(QWidget* widget) {
  if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return false;
  // Menus and tool tips open at the moment of the picture are not windows.
  Qt::WindowType type = widget->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// A widget without the property gives an invalid QVariant, which reads as an empty string.
std::string ClassOf(QWidget* widget) { return widget->property(kWindowClassProperty).toString().toStdString(); }

}  // namespace

std::filesystem::path WriteWidgetScreenshot(QWidget* widget, const std::filesystem::path& folder,
                                            std::string_view program) {
  if (!widget || !IsPictured(widget) || !MakeFolder(folder)) return {};
  // The set lives for this call only, so a later picture with the same title and class gets the
  // same name and replaces this one.
  std::set<std::string> taken;
  std::filesystem::path file =
      folder / ScreenshotFileName(program, widget->windowTitle().toStdString(), ClassOf(widget), taken);
  return SavePicture(widget, file) ? file : std::filesystem::path();
}

std::vector<std::filesystem::path> WriteTopLevelScreenshots(const std::filesystem::path& folder,
                                                            std::string_view program) {
  std::vector<std::filesystem::path> written;
  if (QApplication::instance() == nullptr || !MakeFolder(folder)) return written;
  // Shared by the whole loop, so two windows titled "Error" get separate files, the second ending
  // in "-2".
  std::set<std::string> taken;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!IsPictured(widget)) continue;
    std::filesystem::path file =
        folder / ScreenshotFileName(program, widget->windowTitle().toStdString(), ClassOf(widget), taken);
    if (SavePicture(widget, file)) written.push_back(file);
  }
  return written;
}

}  // namespace platform
