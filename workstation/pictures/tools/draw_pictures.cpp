// kdp_draw_pictures <folder>: draws the workstation's toolbar pictures and
// icons into <folder> as "<name>.png", then writes "pictures.txt", one line per
// picture (file, width, height, meaning). The index comes last, so a build
// that stopped half way has no index and draws again.
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "workstation/pictures/picture_book.h"
#include "workstation/pictures/tools/picture_painter.h"

namespace fs = std::filesystem;

namespace {

bool Save(const pictures::Picture& picture, const fs::path& folder, std::ofstream& index) {
  const QImage image = pictures::DrawPicture(picture);
  const fs::path file = folder / (std::string(picture.file) + ".png");
  if (image.isNull() || !image.save(QString::fromStdString(file.string()), "PNG")) {
    std::fprintf(stderr, "kdp_draw_pictures: cannot write %s\n", file.c_str());
    return false;
  }
  index << picture.file << ".png " << picture.width << ' ' << picture.height << ' ' << picture.meaning << '\n';
  return true;
}

int Draw(char* program, const fs::path& folder) {
  int qtArgc = 1;
  char* qtArgv[] = {program, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "kdp_draw_pictures: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  const fs::path indexFile = folder / "pictures.txt";
  fs::remove(indexFile, ec);
  const fs::path partial = folder / "pictures.txt.part";
  std::ofstream index(partial, std::ios::trunc);
  if (!index) {
    std::fprintf(stderr, "kdp_draw_pictures: cannot write %s\n", partial.c_str());
    return 1;
  }
  for (auto set : {&pictures::ToolbarPictures, &pictures::IconPictures, &pictures::ListPictures,
                   &pictures::ButtonPictures})
    for (const pictures::Picture& picture : (*set)())
      if (!Save(picture, folder, index)) return 1;
  index.close();
  if (!index) {
    std::fprintf(stderr, "kdp_draw_pictures: cannot write %s\n", partial.c_str());
    return 1;
  }
  fs::rename(partial, indexFile, ec);
  if (ec) {
    std::fprintf(stderr, "kdp_draw_pictures: cannot write %s: %s\n", indexFile.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: kdp_draw_pictures <folder>\n");
    return 2;
  }
  // Drawn without a screen: the build machine may have none.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt wants a private runtime folder; a build may run without a session.
  char runtime[] = "/tmp/kdp-pictures-XXXXXX";
  const bool ownRuntime = std::getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtime) != nullptr;
  if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = Draw(argv[0], argv[1]);
  if (ownRuntime) {
    std::error_code ec;
    fs::remove_all(runtime, ec);
  }
  return result;
}
