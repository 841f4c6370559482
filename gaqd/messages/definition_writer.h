// Writing the three definition files from one readable description of the
// messages (a MessageCatalog): "GAQMsg.txt" with its trailer, "gaq.dat" and
// "ums.dat" with their field lines scrambled. The gateway's built-in integrity
// values are the sums of what this writer makes of the built-in catalog, so the
// files, the gateway and the test exchange's codecs all come from one place.
//
// Shapes written:
//   GAQMsg.txt  one line "code length subtype second hostid" per message, then "#C sum"
//   gaq.dat     per message "#id limit kind", "##name", list one, "#O", list two, "#P"
//   ums.dat     per format  "#id limit kind", "##name", its list, "#U"; at the end "#P"
// so the "#P" lines number the message list plus one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gaqd/messages/definition_reader.h"

struct CatalogField {
  char marker = 'N';
  int16_t width = 0;
  char kind = 'B';
  int16_t offset = 0;
  int16_t extra = 0;
  char sourceType = 'N';
  std::string name;  // one word, at most 39 characters
};

// One message of the list, with its definition record.
struct CatalogMessage {
  int32_t code = 0;
  int16_t length = 0;
  char subType = 'Z';
  char secondLetter = 'N';
  int16_t hostMessageId = 0;
  std::string name;   // shown on the record's name line
  int32_t limit = 99; // below 10: allowed once per session
  int32_t kind = 0;   // 10 order, 20 query
  std::vector<CatalogField> listOne;  // host layout to workstation layout
  std::vector<CatalogField> listTwo;  // workstation layout to host layout
};

// One unsolicited-message or broadcast format.
struct CatalogFormat {
  int32_t id = 0;
  int32_t limit = 99;
  int32_t kind = 0;
  std::string name;
  std::vector<CatalogField> fields;
};

struct MessageCatalog {
  std::vector<CatalogMessage> messages;  // in the order of the message list
  std::vector<CatalogFormat> formats;
};

struct DefinitionFileTexts {
  std::string gaqMsg;
  std::string gaqDat;
  std::string umsDat;
};

// Renders the catalog; false with the reason when something in it cannot be
// written so that the reader reads it back unchanged.
bool WriteDefinitionTexts(const MessageCatalog& catalog, DefinitionFileTexts& out, std::string& error);

IntegrityValues IntegrityOf(const DefinitionFileTexts& texts);

// Writes "GAQMsg.txt", "gaq.dat" and "ums.dat" into `folder` (created when missing).
bool WriteDefinitionFiles(const MessageCatalog& catalog, const std::filesystem::path& folder, std::string& error);
