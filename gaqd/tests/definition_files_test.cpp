/*
 * Writes the three definition texts from a catalog, reads them back and checks what the reader
 * accepts and how it reports the rest. Loading runs in a fixed order, the message list, gaq.dat,
 * ums.dat and then the count across them, and stops at the first failure. Each text is first held
 * against an integrity value. Tests of that check pass the built-in values, while tests of later
 * checks recompute the values from the altered text, since otherwise the integrity failure would
 * hide the error they are after.
 */
#include <gtest/gtest.h>

#include <regex>

#include "gaqd/messages/definition_format.h"
#include "gaqd/messages/definition_reader.h"
#include "gaqd/messages/definition_writer.h"
#include "gaqd/messages/message_catalog.h"
#include "gaqd_test_support.h"

namespace {

// The built-in catalog with field lists in two records and one format, so
// the round trip carries descriptors of every shape.
MessageCatalog CatalogWithFields() {
  MessageCatalog c = BuiltInMessageCatalog();
  for (CatalogMessage& m : c.messages) {
    if (m.code == 30100) {
      m.listOne = {{'L', 4, 'B', 0, 0, 'L', "code"}, {'C', 12, 'B', 8, 12, 'C', "clientid"}};
      // The last row puts width and offset at the two ends of the 16-bit range, so a value that
      // loses a bit between writer and reader shows up.
      m.listTwo = {{'L', 4, 'C', 21, 0, 'N', "context"},   {'M', 1, 'M', 0, 0, 'L', "msgtag"},
                   {'S', 2, 'T', 12, -3, 'S', "quantity"}, {'I', 8, 'T', 4, 0, 'P', "price"},
                   {'R', 3, 'B', 200, 1000, 'r', "legs"},  {'~', -32768, '!', 32767, -1, 'z', "edge"}};
    }
    if (m.code == 1131) m.listTwo = {{'C', 11, 'B', 4, 11, 'C', "password"}};
  }
  CatalogFormat f;
  f.id = 1521;
  f.kind = 20;
  f.name = "TradeConfirmation";
  f.fields = {{'L', 4, 'B', 0, 0, 'L', "code"}, {'R', 1, 'B', 4, 0, 'L', "count"}, {'L', 4, 'B', 8, 82, 'L', "entry"}};
  // Appended last, which is how the round trip finds it again with back().
  c.formats.push_back(f);
  return c;
}

// The failure has a meaning just when ok is false. The set may then be partly filled, because
// reading stops where the failure occurred.
struct Loaded {
  bool ok = false;
  DefinitionSet set;
  DefinitionFailure failure;
};

// Reads the three texts as the gateway does, with `sums` as the built-in values.
Loaded Read(const DefinitionFileTexts& t, const IntegrityValues& sums) {
  Loaded r;
  // The chain ends at the first false, so the failure belongs to the earliest step that went
  // wrong. The count comes last because it compares what the three reads have gathered in the set.
  r.ok = ReadMessageList(t.gaqMsg, sums.gaqMsg, r.set.table, r.failure) &&
         ReadDefinitionFile(t.gaqDat, 'I', sums.gaqDat, r.set, r.failure) &&
         ReadDefinitionFile(t.umsDat, 'U', sums.umsDat, r.set, r.failure) && CheckCatalogCount(r.set, r.failure);
  return r;
}

std::string ReplaceLine(const std::string& text, size_t lineIndex, const std::string& with) {
  std::vector<std::string_view> lines = SplitLines(text);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i == lineIndex ? with : std::string(lines[i])) + "\n";
  return out;
}

size_t LineIndexOf(const std::string& text, const std::string& line) {
  std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  // This marks the test as failed but does not stop it, so the caller goes on with index 0.
  ADD_FAILURE() << "no line " << line;
  return 0;
}

void ExpectSameField(const FieldDescriptor& got, const CatalogField& want) {
  EXPECT_EQ(got.marker, want.marker);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.offset, want.offset);
  EXPECT_EQ(got.extra, want.extra);
  EXPECT_EQ(got.sourceType, want.sourceType);
  // Turned into a string so that the characters are compared and not the addresses of two arrays.
  EXPECT_EQ(std::string(got.name), want.name);
}

TEST(GaqdDefinitionFiles, RoundTripThroughWriterAndReader) {
  const MessageCatalog catalog = CatalogWithFields();
  DefinitionFileTexts texts;
  std::string error;
  ASSERT_TRUE(WriteDefinitionTexts(catalog, texts, error)) << error;
  const Loaded r = Read(texts, IntegrityOf(texts));
  ASSERT_TRUE(r.ok) << r.failure.caption << ": " << r.failure.text;

  // The sizes are asserted before the loop, which uses one index for the catalog, the table and
  // the definitions. That works because the reader keeps the order in which the writer put them.
  ASSERT_EQ(r.set.table.count, kMessageTableSize);
  ASSERT_EQ(r.set.definitions.size(), catalog.messages.size());
  ASSERT_EQ(r.set.formats.size(), catalog.formats.size());
  EXPECT_EQ(r.set.catalogLines, kMessageTableSize + 1);
  for (size_t i = 0; i < catalog.messages.size(); ++i) {
    const CatalogMessage& m = catalog.messages[i];
    const MessageDefinition& d = r.set.definitions[i];
    EXPECT_EQ(r.set.table.entries[i].subType, m.subType);
    EXPECT_EQ(r.set.table.entries[i].hostMessageId, m.hostMessageId);
    EXPECT_EQ(d.id, m.code);
    EXPECT_EQ(d.kind, m.kind);
    ASSERT_EQ(d.listOne.size(), m.listOne.size()) << m.code;
    ASSERT_EQ(d.listTwo.size(), m.listTwo.size()) << m.code;
    for (size_t f = 0; f < m.listOne.size(); ++f) ExpectSameField(d.listOne[f], m.listOne[f]);
    for (size_t f = 0; f < m.listTwo.size(); ++f) ExpectSameField(d.listTwo[f], m.listTwo[f]);
  }
  const UmsFormat& f = r.set.formats.back();  // the test's own, after the built-in formats
  EXPECT_EQ(f.id, 1521);
  EXPECT_EQ(f.kind, 20);
  ASSERT_EQ(f.listOne.size(), 3u);
  ExpectSameField(f.listOne[2], catalog.formats.back().fields[2]);
}

// Looks for the price field of record 30100 as it would read if its items were written plainly.
// The scrambling covers the items before the name and leaves the name as it is.
TEST(GaqdDefinitionFiles, FieldLinesDoNotShowTheirValues) {
  const MessageCatalog catalog = CatalogWithFields();
  DefinitionFileTexts texts;
  std::string error;
  ASSERT_TRUE(WriteDefinitionTexts(catalog, texts, error)) << error;
  // The name stays readable; the numbers and letters around it do not.
  EXPECT_EQ(texts.gaqDat.find("I8 T 4 0 P price"), std::string::npos);
  EXPECT_NE(texts.gaqDat.find(" price\n"), std::string::npos);
}

// The values here are the fixed ones, not values worked out from the text, so a change to the
// built-in files without a matching change to the values fails this test.
TEST(GaqdDefinitionFiles, TheBuiltInFilesLoadWithTheBuiltInValues) {
  const Loaded r = Read(gaqdtest::BuiltInTexts(), BuiltInIntegrity());
  EXPECT_TRUE(r.ok) << r.failure.text;
}

TEST(GaqdDefinitionFiles, AnyChangedCharacterFailsTheFilesCheck) {
  const DefinitionFileTexts good = gaqdtest::BuiltInTexts();
  const IntegrityValues& sums = BuiltInIntegrity();
  struct Case {
    const char* what;
    // A pointer to member picks which of the three texts a case alters, so one loop can serve them
    // all.
    std::string DefinitionFileTexts::*file;
    const char* caption;
    std::string text;
  };
  const Case cases[] = {
      {"GAQMsg.txt", &DefinitionFileTexts::gaqMsg, "!Error!", "GAQMsg.txt file corrupted!!!! \n  Aborting GAQ"},
      {"gaq.dat", &DefinitionFileTexts::gaqDat, "!Error!",
       "Your system is running GAQ version 68.0\nVersion mis-match for Gaq.Dat\nPlease install Latest GAQ "
       "Version\nAborting GAQ"},
      {"ums.dat", &DefinitionFileTexts::umsDat, "!Error!",
       "Your system is running GAQ version 68.0\nVersion mis-match for Ums.dat\nPlease install Latest GAQ "
       "Version\nAborting GAQ"},
  };
  for (const Case& c : cases) {
    // Each case starts from good texts and spoils one. Reading stops at the first bad file, so the
    // files before it have to pass for the message to name the right one.
    DefinitionFileTexts t = good;
    std::string& text = t.*c.file;
    if (c.file == &DefinitionFileTexts::umsDat) {
      text = "#1 99 0\n##x\n#U\n" + text;  // a record the built-in values do not know
    } else {
      const size_t at = text.find("1131");
      ASSERT_NE(at, std::string::npos);
      // The first "1131" in the text becomes "1132", a single changed digit.
      text[at + 3] = '2';
    }
    const Loaded r = Read(t, sums);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.failure.caption, c.caption) << c.what;
    EXPECT_EQ(r.failure.text, c.text) << c.what;
  }
  // The trailer must agree with the sum as well as the built-in value.
  DefinitionFileTexts t = good;
  // The entries take the indexes from 0 up to one below the table size, so the "#C" line stands at
  // the table size itself.
  t.gaqMsg = ReplaceLine(t.gaqMsg, kMessageTableSize, "#C 12345");
  EXPECT_EQ(Read(t, sums).failure.text, "GAQMsg.txt file corrupted!!!! \n  Aborting GAQ");
}

TEST(GaqdDefinitionFiles, MessageListMustMatchTheBuiltInTable) {
  const DefinitionFileTexts good = gaqdtest::BuiltInTexts();
  const std::string mismatch =
      "Your system is running GAQ version 68.0\nVersion mis-match for GAQMsg.txt\nPlease install Latest GAQ "
      "Version\nAborting GAQ";
  // One entry less before "#C": the missing position holds zeros.
  {
    DefinitionFileTexts t = good;
    std::vector<std::string_view> lines = SplitLines(t.gaqMsg);
    std::string shorter;
    // Starting at 1 drops the first entry, and stopping early drops the old "#C" line. The new
    // trailer and recomputed values make both sums agree, which leaves the comparison with the
    // built-in table as the check that fails.
    for (size_t i = 1; i + 1 < lines.size(); ++i) shorter += std::string(lines[i]) + "\n";
    shorter += "#C " + std::to_string(SumOfMessageList(shorter).sum) + "\n";
    t.gaqMsg = shorter;
    const Loaded r = Read(t, IntegrityOf(t));
    EXPECT_EQ(r.failure.text, mismatch);
  }
  // Other letters and host ids, same codes and lengths: loads.
  {
    DefinitionFileTexts t = good;
    // Index 92 is the place of the first 1025 entry. The lookup below finds the new host id by the
    // code together with the new sub-type 'Q'.
    std::string text = ReplaceLine(t.gaqMsg, 92, "1025 128 Q X 12345");
    text = text.substr(0, text.find("#C")) ;
    text += "#C " + std::to_string(SumOfMessageList(text).sum) + "\n";
    t.gaqMsg = text;
    const Loaded r = Read(t, IntegrityOf(t));
    ASSERT_TRUE(r.ok) << r.failure.text;
    EXPECT_EQ(LookupHostMessageId(r.set.table, 1025, 'Q'), 12345);
  }
}

TEST(GaqdDefinitionFiles, MalformedLinesNameTheirFileAndLine) {
  const DefinitionFileTexts good = gaqdtest::BuiltInTexts();
  // Replaces one line and writes a trailer to match. With the old trailer the reader would report
  // a corrupted file and not the line.
  auto withMessageLine = [&](size_t index, const std::string& line) {
    DefinitionFileTexts t = good;
    std::string text = ReplaceLine(t.gaqMsg, index, line);
    text = text.substr(0, text.find("#C"));
    text += "#C " + std::to_string(SumOfMessageList(text).sum) + "\n";
    t.gaqMsg = text;
    return t;
  };
  // A record of 1131 whose field list we write by hand.
  const size_t header = LineIndexOf(good.gaqDat, "#1131 99 0");
  // Puts the lines right after the record's header and its "##" name line. The first one lands at
  // index header + 2, which the reader calls line header + 3, the number in datLine below.
  auto withDatLines = [&](const std::vector<std::string>& lines) {
    DefinitionFileTexts t = good;
    std::vector<std::string_view> all = SplitLines(t.gaqDat);
    std::string text;
    for (size_t i = 0; i < all.size(); ++i) {
      text += std::string(all[i]) + "\n";
      if (i == header + 1) {
        for (const std::string& l : lines) text += l + "\n";
      }
    }
    t.gaqDat = text;
    return t;
  };
  // The scrambling depends on the record id, the field's index and the item, so a line reads back
  // correctly just in the record and position it was made for. Marker and width are written
  // together as one word, which is why a complete line has six words.
  auto fieldLine = [](int32_t id, int index, char marker, int width, char kind, int offset, int extra, char source,
                      const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof text, "%c%d %c %d %d %c %s", *ScrambleFieldLetter(marker, id, index, FieldItem::kMarker),
                  ScrambleFieldNumber(width, id, index, FieldItem::kWidth),
                  *ScrambleFieldLetter(kind, id, index, FieldItem::kKind),
                  ScrambleFieldNumber(offset, id, index, FieldItem::kOffset),
                  ScrambleFieldNumber(extra, id, index, FieldItem::kExtra),
                  *ScrambleFieldLetter(source, id, index, FieldItem::kSource), name.c_str());
    return std::string(text);
  };
  const std::string good0 = fieldLine(1131, 0, 'L', 4, 'B', 0, 0, 'L', "code");
  const std::string datLine = "gaq.dat line " + std::to_string(header + 3) + ": ";
  // Index 200 is the first field over the limit. The list starts at line header + 3, so that field
  // is on line header + 203, the number expected below.
  std::vector<std::string> tooMany(201, "");
  for (int i = 0; i < 201; ++i) tooMany[size_t(i)] = fieldLine(1131, i, 'L', 4, 'B', 0, 0, 'L', "f" + std::to_string(i));

  struct Case {
    const char* what;
    DefinitionFileTexts texts;
    std::string expected;  // the box text begins with it
  };
  // The two-letter kind is put in at a position measured on good0. That fits because both lines
  // have the same marker and width at the same index, so their first words are equally long.
  // Cutting good0 at its last space takes the name away and leaves five words.
  const std::vector<Case> cases = {
      {"four words", withMessageLine(3, "800 4 Z N"),
       "GAQMsg.txt line 4: an entry has code, length, sub-type, second letter and host message id; found 4 words"},
      {"length not a number", withMessageLine(3, "800 four Z N 0"), "GAQMsg.txt line 4: the length \"four\" is not a 16-bit number"},
      {"host id too large", withMessageLine(3, "800 4 Z N 40000"),
       "GAQMsg.txt line 4: the host message id \"40000\" is not a 16-bit number"},
      {"line too long", withMessageLine(3, "800 4 Z N 0 " + std::string(70, 'x')), "GAQMsg.txt line 4: longer than 79 characters"},
      {"empty line", withMessageLine(3, ""), "GAQMsg.txt line 4: an entry has code"},
      {"width not a number", withDatLines({good0.substr(0, 1) + "x" + good0.substr(good0.find(' ')), "#O"}),
       datLine + "the width \"x\" is not a number"},
      {"five words", withDatLines({good0.substr(0, good0.rfind(' ')), "#O"}),
       datLine + "a field line has width, kind, offset, extra, source type and name; found 5 words"},
      {"name too long", withDatLines({fieldLine(1131, 0, 'L', 4, 'B', 0, 0, 'L', std::string(40, 'n')), "#O"}),
       datLine + "the name \"" + std::string(40, 'n') + "\" is longer than 39 characters"},
      {"kind of two letters", withDatLines({fieldLine(1131, 0, 'L', 4, 'B', 0, 0, 'L', "x").replace(good0.find(' ') + 1, 1, "AB"), "#O"}),
       datLine + "the kind \"AB\" is not one letter"},
      {"offset out of range", withDatLines({fieldLine(1131, 0, 'L', 4, 'B', 40000, 0, 'L', "x"), "#O"}),
       datLine + "the offset"},
      {"more than 200 fields", withDatLines(tooMany),
       "gaq.dat line " + std::to_string(header + 203) + ": the field list of record 1131 has more than 200 fields"},
  };
  for (const Case& c : cases) {
    // The values come from the broken text itself, so the integrity check passes and the reader
    // gets as far as the bad line.
    const Loaded r = Read(c.texts, IntegrityOf(c.texts));
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.failure.caption, "!Error!") << c.what;
    EXPECT_EQ(r.failure.text.substr(0, c.expected.size()), c.expected) << c.what << ": " << r.failure.text;
    EXPECT_NE(r.failure.text.find("Aborting GAQ"), std::string::npos) << c.what;
  }
}

TEST(GaqdDefinitionFiles, RecordsAndTheCrossCheck) {
  const DefinitionFileTexts good = gaqdtest::BuiltInTexts();
  // Without the closing "#P" of ums.dat the files no longer match the list.
  {
    DefinitionFileTexts t = good;
    // An empty file reads without complaint, and the gap comes to light only in the count at the
    // end.
    t.umsDat = "";
    const Loaded r = Read(t, IntegrityOf(t));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure.text, "Mismatch in GAQMsg.txt and gaq.dat file!!!! \n  Aborting GAQ");
  }
  // A list without its closing line, at the end of the file.
  {
    DefinitionFileTexts t = good;
    t.umsDat = "#1521 99 20\n##TradeConfirmation\n";
    const Loaded r = Read(t, IntegrityOf(t));
    EXPECT_EQ(r.failure.text, "ums.dat line 3: the field list of record 1521 has no closing \"#\" line\nAborting GAQ");
  }
  // A header that is not one.
  {
    DefinitionFileTexts t = good;
    t.umsDat = "1521 99 20\n";
    const Loaded r = Read(t, IntegrityOf(t));
    EXPECT_EQ(r.failure.text.substr(0, 16), "ums.dat line 1: ");
  }
  // Two definitions with one id: the first in the file wins.
  {
    DefinitionSet set;
    gaqdtest::LoadBuiltIn(set);
    int count = 0;
    // Adds 1 for each match. Index 92 is also where the message list has its first 1025 entry,
    // since list and definitions share one order.
    for (const MessageDefinition& d : set.definitions) count += d.id == 1025;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(set.FindDefinition(1025), 92);
  }
}

}  // namespace
