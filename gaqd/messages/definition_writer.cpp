/*
 * Renders a message catalog as three texts in memory, and only when all of them are complete does
 * anything reach the disk. Record writes the header, name and field lists of both definition files
 * and calls FieldLine for each field; the message list grows in the same loop as gaq.dat, so both
 * keep the catalog's order. The first item that cannot be written ends the run with false and a
 * reason, and the texts are then incomplete and not for use.
 */
#include "gaqd/messages/definition_writer.h"

#include <cstdio>
#include <fstream>

#include "gaqd/messages/definition_format.h"
#include "platform/files/atomic_rewrite.h"

namespace {

bool IsWord(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) > '~') return false;
  }
  return true;
}

bool FieldLine(const CatalogField& f, int32_t id, int index, std::string& line, std::string& error) {
  const std::string where = "record " + std::to_string(id) + " field " + std::to_string(index) + " (" + f.name + ")";
  if (!IsWord(f.name) || f.name.size() > kMaxFieldNameLength) {
    error = where + ": the name must be one word of 1 to 39 printable characters";
    return false;
  }
  // The record id and the field's place in its list go into the scrambling, so a field moved to
  // another position has to be rendered again. A '#' marker is refused because a field line opens
  // with its marker, while '#' opens the header and closing lines.
  auto marker = ScrambleFieldLetter(f.marker, id, index, FieldItem::kMarker);
  auto kind = ScrambleFieldLetter(f.kind, id, index, FieldItem::kKind);
  auto source = ScrambleFieldLetter(f.sourceType, id, index, FieldItem::kSource);
  if (!marker || !kind || !source) {
    error = where + ": marker, kind and source type must be printable letters other than '#'";
    return false;
  }
  char text[kMaxDefinitionLine + 64];
  // No blank stands between marker and width. Scrambling aside, marker N, width 8, kind B, offset
  // 24, extra 0, source N and name Price give "N8 B 24 0 N Price".
  std::snprintf(text, sizeof text, "%c%d %c %d %d %c %s", *marker,
                ScrambleFieldNumber(f.width, id, index, FieldItem::kWidth), *kind,
                ScrambleFieldNumber(f.offset, id, index, FieldItem::kOffset),
                ScrambleFieldNumber(f.extra, id, index, FieldItem::kExtra), *source, f.name.c_str());
  line = text;
  if (line.size() > kMaxDefinitionLine) {
    error = where + ": the line would be longer than 255 characters";
    return false;
  }
  return true;
}

// Appends to out as it goes, so after a failure out can end in a partial record. closers[l] ends
// lists[l], so both vectors need the same length and order.
bool Record(std::string& out, int32_t id, int32_t limit, int32_t kind, const std::string& name,
            const std::vector<const std::vector<CatalogField>*>& lists, const std::vector<const char*>& closers,
            std::string& error) {
  // The name fills the rest of the "##" line; a line break in it would start a line of its own.
  if (name.find('\n') != std::string::npos || name.find('\r') != std::string::npos) {
    error = "record " + std::to_string(id) + ": the name must be one line";
    return false;
  }
  out += "#" + std::to_string(id) + " " + std::to_string(limit) + " " + std::to_string(kind) + "\n";
  out += "##" + name + "\n";
  for (size_t l = 0; l < lists.size(); ++l) {
    if (lists[l]->size() > size_t(kMaxFields)) {
      error = "record " + std::to_string(id) + ": more than 200 fields in one list";
      return false;
    }
    for (size_t i = 0; i < lists[l]->size(); ++i) {
      std::string line;
      if (!FieldLine((*lists[l])[i], id, int(i), line, error)) return false;
      out += line + "\n";
    }
    out += std::string(closers[l]) + "\n";
  }
  return true;
}

}  // namespace

bool WriteDefinitionTexts(const MessageCatalog& catalog, DefinitionFileTexts& out, std::string& error) {
  out = {};
  if (catalog.messages.size() > size_t(kMessageTableSize)) {
    error = "more than 190 messages in the list";
    return false;
  }
  if (catalog.messages.size() > size_t(kMaxDefinitions) || catalog.formats.size() > size_t(kMaxDefinitions)) {
    error = "more than 500 records in one file";
    return false;
  }
  for (const CatalogMessage& m : catalog.messages) {
    auto letterOk = [](char c) { return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) <= '~'; };
    if (!letterOk(m.subType) || !letterOk(m.secondLetter)) {
      error = "message " + std::to_string(m.code) + ": its letters must be printable";
      return false;
    }
    char line[128];
    std::snprintf(line, sizeof line, "%d %d %c %c %d", m.code, m.length, m.subType, m.secondLetter, m.hostMessageId);
    if (std::string_view(line).size() > kMaxMessageListLine || line[0] == '#') {
      error = "message " + std::to_string(m.code) + ": its list line cannot be written";
      return false;
    }
    out.gaqMsg += std::string(line) + "\n";
    if (!Record(out.gaqDat, m.code, m.limit, m.kind, m.name, {&m.listOne, &m.listTwo}, {"#O", "#P"}, error)) {
      return false;
    }
  }
  // Summed before the trailer is appended, so the text handed to the sum holds just the message
  // lines.
  out.gaqMsg += "#C " + std::to_string(SumOfMessageList(out.gaqMsg).sum) + "\n";
  for (const CatalogFormat& f : catalog.formats) {
    if (!Record(out.umsDat, f.id, f.limit, f.kind, f.name, {&f.fields}, {"#U"}, error)) return false;
  }
  // Each message put one "#P" into gaq.dat, so this last one brings 3 messages to 4 such lines,
  // and an empty catalog to 1.
  out.umsDat += "#P\n";
  return true;
}

IntegrityValues IntegrityOf(const DefinitionFileTexts& texts) {
  IntegrityValues v;
  v.gaqMsg = SumOfMessageList(texts.gaqMsg).sum;
  v.gaqDat = SumOfDefinitionFile(texts.gaqDat);
  v.umsDat = SumOfDefinitionFile(texts.umsDat);
  return v;
}

bool WriteDefinitionFiles(const MessageCatalog& catalog, const std::filesystem::path& folder, std::string& error) {
  DefinitionFileTexts texts;
  if (!WriteDefinitionTexts(catalog, texts, error)) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  const std::pair<const char*, const std::string*> files[] = {
      {"GAQMsg.txt", &texts.gaqMsg}, {"gaq.dat", &texts.gaqDat}, {"ums.dat", &texts.umsDat}};
  // The files are replaced one after another: if gaq.dat fails, GAQMsg.txt is already new and
  // ums.dat has not been touched.
  for (const auto& [name, contents] : files) {
    std::string why;
    if (!platform::WriteFileAtomically(folder / name, *contents, &why)) {
      error = std::string("cannot write ") + name + ": " + why;
      return false;
    }
  }
  return true;
}
