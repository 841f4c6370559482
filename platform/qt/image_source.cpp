/*
 * Resolves an image name to a QImage, trying the stock icon table first and then a file of that
 * name. Results are kept in a cache for the life of the process, so the style or the disk is
 * consulted once for each name and kind.
 */
#include "platform/qt/image_source.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <filesystem>
#include <map>
#include <string>

namespace platform {
namespace {

// The system's stock icons by their names and numbers.
bool StockIcon(std::string_view name, QStyle::StandardPixmap* out) {
  struct Stock {
    std::string_view name;
    std::string_view number;
    QStyle::StandardPixmap pixmap;
  };
  static const Stock kStock[] = {
      {"IDI_HAND", "32513", QStyle::SP_MessageBoxCritical},
      {"IDI_ERROR", "32513", QStyle::SP_MessageBoxCritical},
      {"IDI_QUESTION", "32514", QStyle::SP_MessageBoxQuestion},
      {"IDI_EXCLAMATION", "32515", QStyle::SP_MessageBoxWarning},
      {"IDI_WARNING", "32515", QStyle::SP_MessageBoxWarning},
      {"IDI_ASTERISK", "32516", QStyle::SP_MessageBoxInformation},
      {"IDI_INFORMATION", "32516", QStyle::SP_MessageBoxInformation},
      {"IDI_APPLICATION", "32512", QStyle::SP_ComputerIcon},
      // The model's names of the system icons.
      {"error", "", QStyle::SP_MessageBoxCritical},
      {"question", "", QStyle::SP_MessageBoxQuestion},
      {"warning", "", QStyle::SP_MessageBoxWarning},
      {"information", "", QStyle::SP_MessageBoxInformation},
      {"application", "", QStyle::SP_ComputerIcon},
  };
  std::string_view bare = name;
  // A resource number may be written with a leading '#': "#32513" becomes "32513" and matches
  // IDI_HAND.
  if (!bare.empty() && bare.front() == '#') bare.remove_prefix(1);
  for (const Stock& s : kStock) {
    // The model's own names have no number. Without the empty test a lone "#", stripped to
    // nothing, would match the first of them, "error".
    if (bare == s.name || (!s.number.empty() && bare == s.number)) {
      *out = s.pixmap;
      return true;
    }
  }
  return false;
}

}  // namespace

QImage LoadImageByName(std::string_view name, bool icon) {
  // Pixmaps need the application object. Returning before the cache is touched keeps this null
  // image from being remembered.
  if (name.empty() || QApplication::instance() == nullptr) return {};
  // Images are few and drawn often (toolbar and list rows): load each once.
  static std::map<std::string, QImage, std::less<>> cache;
  // The prefix keeps an icon and a bitmap of the same name apart; the loading itself is the same
  // for both.
  std::string key = std::string(icon ? "i:" : "b:") + std::string(name);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QImage image;
  QStyle::StandardPixmap stock;
  if (StockIcon(name, &stock)) {
    image = QApplication::style()->standardIcon(stock).pixmap(32, 32).toImage();
  } else {
    // With an error code the file test answers false for an unreadable path instead of throwing.
    std::error_code error;
    std::filesystem::path path(name);
    if (std::filesystem::is_regular_file(path, error)) image.load(QString::fromStdString(path.string()));
  }
  // A failed lookup is stored as a null image too, so a missing file is not searched for at each
  // repaint.
  cache.emplace(key, image);
  return image;
}

}  // namespace platform
