// Writes the installation's "GAQMsg.txt", "gaq.dat" and "ums.dat" from the
// built-in message catalog into the folder named on the command line.
#include <cstdio>
#include <string>

#include "gaqd/messages/message_catalog.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gaqd_write_definitions FOLDER\n");
    return 2;
  }
  std::string error;
  if (!WriteDefinitionFiles(BuiltInMessageCatalog(), argv[1], error)) {
    std::fprintf(stderr, "gaqd_write_definitions: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
