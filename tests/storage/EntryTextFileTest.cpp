/*
 * Tests scard.txt, the text form of the entry book: three header lines, an entry count, then per
 * entry a title line, body lines and an end line. ExportText writes the file from numbered slots,
 * and a failure leaves the old file and no other file behind. ImportText turns the file back into
 * slots. It works out the encoding and line ends, and its ImportFindings counts what the slots
 * could not hold. KeepTextFileCopy saves a timestamped backup and never overwrites a file.
 * StorageTest supplies folder_, dir_ and file helpers, and FaultyFileSystem makes the nth call of
 * a kind fail with a chosen errno.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "StorageFixture.h"
#include "platform/IoError.h"
#include "platform/Unicode.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"

namespace {

using Call = FaultyFileSystem::Call;

// Export writes the count left-aligned in seven columns. For example, 5 becomes "5" plus six
// spaces, so tests append the count text themselves.
const std::string Header = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = ";

// Exports the first count slots into folder as a book of revision 1.2 and returns the entry
// numbers the export asked for, in order.
std::vector<int> Export(const DataFolder& folder, const std::vector<EntrySlot>& slots, int count) {
  // Records each 1-based entry number the callback is asked for, so a test can check that export
  // asks only for numbers up to the count, in order.
  std::vector<int> asked;
  ExportText(folder, "1.2", count, [&](int n) {
    asked.push_back(n);
    // at() throws on a number past the vector, so asking past the slots fails the test loudly.
    return &slots.at(static_cast<std::size_t>(n - 1));
  });
  return asked;
}

// Exports every slot, with the count equal to the number of slots.
void Export(const DataFolder& folder, const std::vector<EntrySlot>& slots) {
  Export(folder, slots, static_cast<int>(slots.size()));
}

// Tests the text file through the fixture's temporary data folder.
class EntryTextFileTest : public StorageTest {
 protected:
  // The slots that importing text gives. Importing writes no slot file.
  std::vector<EntrySlot> Import(const std::string& text) {
    // The text is written as exact bytes, so tests control the encoding and line ends that import
    // sees.
    PutFile(File(EntryTextFileName), text);
    std::optional<std::vector<EntrySlot>> slots = ImportText(folder_);
    EXPECT_TRUE(slots.has_value());
    // Import must stay read-only apart from the text file, so no slot file may appear.
    EXPECT_FALSE(Exists(File(SlotFileName)));
    // Returns an empty book on failure, so the caller's comparison fails without dereferencing an
    // empty optional.
    return slots.value_or(std::vector<EntrySlot>{});
  }
};

}  // namespace

// Checks the exact bytes export writes, including padded markers, split bodies and trimmed bodies.
TEST_F(EntryTextFileTest, ExportWritesTheWholeFileByteForByte) {
  // The sixth slot lies beyond the count of 5, so its body must never appear in the file.
  std::vector<EntrySlot> book = SlotsOf({{"abc", "abc"},
                                         {"  empty", ""},
                                         {"long", std::string(250, 'x')},
                                         {"lines", "one\r\ntwo"},
                                         {"blanks", "kept \r\n\t "},
                                         {"past the count", "never written"}});
  EXPECT_EQ(Export(folder_, book, 5), (std::vector<int>{1, 2, 3, 4, 5}));
  std::string x100(100, 'x');
  // The 250-character body is written as pieces of 100, 100 and 50. CR LF inside a body becomes a
  // continuation line with no marker. Trailing blanks are dropped ("kept \r\n\t " becomes "kept"),
  // while leading blanks in a title remain.
  EXPECT_EQ(FileBytes(File(EntryTextFileName)),
            Header +
                "5      \r\n"
                "title    =abc\r\nbody     =abc\r\nendbody  =\r\n"
                "title    =  empty\r\nbody     =\r\nendbody  =\r\n"
                "title    =long\r\nbody     =" +
                x100 + "\r\nbody     =" + x100 + "\r\nbody     =" + std::string(50, 'x') +
                "\r\nendbody  =\r\n"
                "title    =lines\r\nbody     =one\r\ntwo\r\nendbody  =\r\n"
                "title    =blanks\r\nbody     =kept\r\nendbody  =\r\n");

  // With a count of 0 the callback must never be called, and it throws to prove that. The revision
  // text comes from the argument.
  ExportText(folder_, "0.9", 0, [](int) -> const EntrySlot* { throw std::logic_error("no slot"); });
  EXPECT_EQ(FileBytes(File(EntryTextFileName)),
            "-- Project Environment Data --\r\nRevision = 0.9\r\nNumber Phrases = 0      \r\n");
}

// Bodies are split every 100 characters, counted from the start of each piece.
TEST_F(EntryTextFileTest, BodyPiecesAreHundredCharactersWhereNothingIsInTheWay) {
  // An empty body is still one empty piece, so export writes one body line for it.
  EXPECT_EQ(BodyPieces(""), std::vector<std::string>{""});
  // A body exactly 200 long gives two full pieces and then an empty third one.
  EXPECT_EQ(BodyPieces(std::string(200, 'a')),
            (std::vector<std::string>{std::string(100, 'a'), std::string(100, 'a'), ""}));
  // 50 + 2 + 4 + 60 = 116 characters. The CR LF lies inside the first 100, so the pieces are 100
  // and 16 long.
  std::string crlf_inside = std::string(50, 'a') + "\r\nbody" + std::string(60, 'b');
  EXPECT_EQ(BodyPieces(crlf_inside),
            (std::vector<std::string>{crlf_inside.substr(0, 100), crlf_inside.substr(100)}));
}

// Each body sits where a split or a marker-like text could go wrong: CR as the 100th character, an
// end marker at a piece boundary, or a body line that looks like a marker. Import of the export
// must give back every slot unchanged.
TEST_F(EntryTextFileTest, WhatIsExportedIsImportedUnchanged) {
  std::string x99(99, 'x'), x98(98, 'x');
  const std::string bodies[] = {
      "one\r\ntwo",
      x99 + "\r\n" + "after the break",         // CR is the 100th character
      x98 + "\r\n" + x99 + "\r\n" + "z",        // and again in the next piece
      "text\r\nendbody  = looks like the end",  // last line begins with a marker
      "text\r\nbody     = looks like a body line\r\nmore",
      "a\r\nendbody  =\r\nbody     =\r\nendbody  =x",
      x98 + "\r\nendbody  =" + std::string(200, 'y'),  // marker across a piece boundary
      "\r\nleading break",
      "blank\r\n\r\n\r\nlines",
      "lone\nfeeds\nstay",
      "marker text endbody  = mid-line is harmless",
      std::string(1020, 'm'),
      "\u00e9\u00e8 accented \u20ac euro",
  };
  // A last entry follows, so a body that looks like it ends early would swallow or lose it.
  Entries entries;
  for (const auto& body : bodies) entries.emplace_back("title", body);
  entries.emplace_back("last", "its own body");
  std::vector<EntrySlot> book = SlotsOf(entries);
  Export(folder_, book);
  const std::string text = FileBytes(File(EntryTextFileName));
  // é, è and € are written as the Windows-1252 bytes E9, E8 and 80.
  EXPECT_NE(text.find("=\xe9\xe8 accented \x80 euro\r\n"), std::string::npos);  // Windows-1252
  // Import must rebuild exactly the exported slots, with UTF-8 text and CR LF body breaks.
  EXPECT_EQ(Import(text), book);

  // What the code page lacks is written as its nearest letter or "?", and read back so.
  const std::string polish = "\u0142\u0105cz\u0119 \U0001F600";
  // ł, ą and ę have no Windows-1252 byte, so they are written as l, a and e. The emoji becomes
  // "?", and import reads those letters back.
  Export(folder_, SlotsOf({{polish, polish}}));
  EXPECT_EQ(Import(FileBytes(File(EntryTextFileName))), SlotsOf({{"lacze ?", "lacze ?"}}));
}

// Import takes the line after each 10-character marker without checking the marker. Titles are cut
// to 80 characters and body lines to 100. A lone CR reads as a line break, and a body line with a
// marker joins the previous text with no break. Entries after the announced count are dropped.
TEST_F(EntryTextFileTest, ImportReadsTheFormatAsItStands) {
  const struct {
    const char* name;
    std::string text;
    Entries book;
  } cases[] = {
      {"continuation line",
       Header + "1      \r\ntitle    =t\r\nbody     =one\r\ntwo\r\nendbody  =\r\n",
       {{"t", "one\r\ntwo"}}},
      {"lone CR",
       Header + "1\r\ntitle    =t\r\nbody     =a\rb\r\nendbody  =\r\n",
       {{"t", "a\r\nb"}}},
      {"markers unchecked",
       Header + "1\r\nXXXXXXXXXXtitle\r\nYYYYYYYYYYbody\r\nendbody  =\r\n",
       {{"title", "body"}}},
      {"long lines cut",
       Header + "1\r\ntitle    =" + std::string(90, 'T') + "\r\nbody     =" +
           std::string(120, 'b') + "\r\n" + std::string(120, 'c') + "\r\nendbody  =\r\n",
       {{std::string(80, 'T'), std::string(100, 'b') + "\r\n" + std::string(100, 'c')}}},
      {"body kept as read",
       Header + "1\r\ntitle    = t \r\nbody     =  b  \r\nendbody  =\r\n",
       {{" t ", "  b  "}}},
      {"long body",
       Header + "1\r\ntitle    =t\r\n" +
           [] {
             std::string lines;
             for (int i = 0; i < 15; ++i) lines += "body     =" + std::string(100, 'b') + "\r\n";
             return lines;
           }() +
           "endbody  =\r\n",
       {{"t", std::string(1500, 'b')}}},
      {"count with spaces",
       Header + "  2      \r\ntitle    =a\r\nbody     =1\r\nendbody  =\r\n"
                "title    =b\r\nbody     =2\r\nendbody  =\r\n",
       {{"a", "1"}, {"b", "2"}}},
      {"announced count reached",
       Header + "1\r\ntitle    =new\r\nbody     =n\r\nendbody  =\r\ntitle    =b\r\n",
       {{"new", "n"}}},
  };
  // The case name goes into the failure message so a failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(Import(c.text), SlotsOf(c.book)) << c.name;
}

// Without a valid count, or with the file ending early, import reads every entry there is.
// Character 26 (0x1A) ends the file at once.
TEST_F(EntryTextFileTest, ImportStopsAtTheEndOfTheFile) {
  std::string two =
      "title    =a\r\nbody     =1\r\nendbody  =\r\ntitle    =b\r\nbody     =2\r\nendbody  =\r\n";
  const struct {
    const char* name;
    std::string text;
    Entries book;
  } cases[] = {
      {"fewer than announced", Header + "12      \r\n" + two, {{"a", "1"}, {"b", "2"}}},
      {"no end line", Header + "3\r\ntitle    =a\r\nbody     =1\r\nmore", {{"a", "1\r\nmore"}}},
      {"title only", Header + "3\r\ntitle    =a\r\n", {{"a", ""}}},
      {"count zero reads all", Header + "0      \r\n" + two, {{"a", "1"}, {"b", "2"}}},
      {"negative count", Header + "-3\r\n" + two, {{"a", "1"}, {"b", "2"}}},
      {"count missing", Header + "\r\n" + two, {{"a", "1"}, {"b", "2"}}},
      {"ctrl-z ends the file",
       Header + "2\r\ntitle    =a\r\nbody     =1\x1a\r\nendbody  =\r\n",
       {{"a", "1"}}},
      {"header only", Header + "5\r\n", {}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Import(c.text), SlotsOf(c.book)) << c.name;
}

// A missing file gives no value at all, not an empty book, and nothing is created.
TEST_F(EntryTextFileTest, NoFileImportsNothing) {
  EXPECT_FALSE(ImportText(folder_).has_value());
  EXPECT_EQ(ListDirectory(dir_.Path()), "");
}

// Whatever call fails, the old file stays byte for byte and no temporary file is left behind.
TEST_F(EntryTextFileTest, FailedExportLeavesTheOldFileByteIdentical) {
  Export(folder_, SlotsOf({{"a", "b"}}));
  std::string old = FileBytes(File(EntryTextFileName));
  std::vector<EntrySlot> changed = SlotsOf({{"changed", std::string(1020, 'c')}, {"more", "x"}});
  std::vector<EntrySlot> big;
  big.reserve(100);
  // A hundred bodies of 1020 characters make the failure land past the first buffer of lines, not
  // only in the first write.
  for (int i = 0; i < 100; ++i) big.push_back(changed[0]);  // more than one buffer of lines
  const struct {
    Call call;
    int error;
    int code;
    // The errno maps to a code and message: ENOSPC gives 101 "Disk full", EIO gives -EIO "I/O
    // error 5", and EACCES on the rename gives 5 "File access denied".
    const char* text;
  } cases[] = {
      {Call::Write, ENOSPC, 101, "Disk full"},
      {Call::Write, EIO, -EIO, "I/O error 5"},
      {Call::Sync, EIO, -EIO, "I/O error 5"},
      {Call::Rename, EACCES, 5, "File access denied"},
  };
  for (const auto& book : {changed, big}) {
    for (const auto& c : cases) {
      FaultyFileSystem faults;
      faults.Fail(c.call, 1, c.error);
      try {
        Export(DataFolder(dir_.Path(), faults), book);
        ADD_FAILURE() << "no error for " << c.text;
      } catch (const IoError& e) {
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.Path(), File(EntryTextFileName));
      }
      EXPECT_EQ(FileBytes(File(EntryTextFileName)), old) << c.text;
      // The listing holds only scard.txt, so neither a partial new file nor a temporary file
      // survives.
      EXPECT_EQ(ListDirectory(dir_.Path()), EntryTextFileName) << c.text;
    }
  }
}

// Open, read and stat failures each surface as an IoError. EMFILE gives code 4 "Too many open
// files" and EIO gives -EIO.
TEST_F(EntryTextFileTest, FailedImportCarriesTheFailedOperationsCode) {
  Export(folder_, SlotsOf({{"a", "b"}}));
  const struct {
    Call call;
    int error;
    int code;
    const char* text;
  } cases[] = {
      {Call::Open, EMFILE, 4, "Too many open files"},
      {Call::Read, EIO, -EIO, "I/O error 5"},
      {Call::Stat, EIO, -EIO, "I/O error 5"},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    try {
      ImportText(DataFolder(dir_.Path(), faults));
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const IoError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

// ImportFindings counts entries past the count, titles over 80 characters, body lines over 100 and
// bodies over the total limit. Cut() is true when any count is non-zero, and size is the file's
// byte length.
TEST_F(EntryTextFileTest, ImportCountsWhatTheSlotsLeaveOut) {
  // Builds one entry: its title line, the given body lines, and the end marker.
  auto entry = [](const std::string& title, const std::string& body_lines) {
    return "title    =" + title + "\r\n" + body_lines + "endbody  =\r\n";
  };
  auto body = [](const std::string& piece) { return "body     =" + piece + "\r\n"; };
  // Gives the given number of full 100-character body lines, then whatever text follows them.
  auto long_body = [&](int lines, const std::string& last) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += body(std::string(100, 'b'));
    return text + last;
  };
  const std::string plain = entry("t", body("b"));
  const struct {
    const char* name;
    std::string text;
    std::size_t kept;
    // The expected values are the slots kept, then the counts of entries past the count, long
    // titles, long bodies and long body lines.
    int past, titles, bodies, lines;
  } cases[] = {
      {"nothing more", Header + "2      \r\n" + plain + plain, 2, 0, 0, 0, 0},
      {"at every limit",
       Header + "1\r\n" +
           entry(std::string(80, 'T'),
                 long_body(9, std::string(100, 'c') + "\r\n" + body(std::string(18, 'b')))),
       1, 0, 0, 0, 0},
      {"count reached", Header + "1\r\n" + plain + plain + entry("", ""), 1, 2, 0, 0, 0},
      {"blank lines past the count", Header + "1\r\n" + plain + "\r\n\r\n\r\n", 1, 0, 0, 0, 0},
      {"count above the entries", Header + "9\r\n" + plain, 1, 0, 0, 0, 0},
      {"count zero reads all", Header + "0\r\n" + plain + plain, 2, 0, 0, 0, 0},
      {"long titles",
       Header + "3\r\n" + entry(std::string(81, 'T'), body("")) +
           entry(std::string(80, 'T') + "     ", body("")) + entry(std::string(200, 'T'), ""),
       3, 0, 2, 0, 0},
      {"long body lines",
       Header + "1\r\n" +
           entry("t", body(std::string(101, 'b')) + std::string(101, 'c') + "\r\n" +
                          std::string(100, 'c') + "  \t\r\n"),
       1, 0, 0, 0, 2},
      {"long bodies",
       Header + "3\r\n" + entry("t", long_body(10, body(std::string(21, 'x')))) +
           entry("t", long_body(10, body(std::string(20, 'b')) + "   \r\n")) +
           entry("t", long_body(15, "")),
       3, 0, 0, 2, 0},
      {"no end line, past the count", Header + "1\r\n" + plain + "title    =cut off", 1, 1, 0, 0,
       0},
  };
  // All these files are Windows-1252 with CR LF lines, so Designed() must hold in every case.
  for (const auto& c : cases) {
    PutFile(File(EntryTextFileName), c.text);
    ImportFindings found;
    std::optional<std::vector<EntrySlot>> slots = ImportText(folder_, &found);
    ASSERT_TRUE(slots.has_value()) << c.name;
    EXPECT_EQ(slots->size(), c.kept) << c.name;
    EXPECT_EQ(found.size, static_cast<long long>(c.text.size())) << c.name;
    EXPECT_EQ(found.entries_past_count, c.past) << c.name;
    EXPECT_EQ(found.long_titles, c.titles) << c.name;
    EXPECT_EQ(found.long_bodies, c.bodies) << c.name;
    EXPECT_EQ(found.long_body_lines, c.lines) << c.name;
    EXPECT_EQ(found.Cut(), c.past + c.titles + c.bodies + c.lines > 0) << c.name;
    EXPECT_TRUE(found.Designed()) << c.name;
  }
}

namespace {

// text as UTF-16 of either byte order, with its byte-order mark.
std::string Utf16Of(const std::u16string& text, bool little_endian) {
  std::string bytes = little_endian ? "\xff\xfe" : "\xfe\xff";
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xff);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

}  // namespace

// The form is chosen from the byte-order mark or from the bytes themselves. LF-only files are read
// with CR LF body breaks. Designed() holds only for Windows-1252 with CR LF lines.
TEST_F(EntryTextFileTest, ImportReadsUtf8Utf16AndLfLinesAsWhatTheyAre) {
  const std::u16string utf16 =
      u"-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = 2\r\n"
      u"title    =Caf\u00e9 \u011a\r\nbody     =\u041f\u0440\u0438\u0432\u0435\u0442\r\nline "
      u"\U0001F600\r\nendbody  =\r\ntitle    =\u0d0d\u010d\r\nbody     =x\r\nendbody  =\r\n";
  const Entries utf16_book = {
      {"Caf\u00e9 \u011a", "\u041f\u0440\u0438\u0432\u0435\u0442\r\nline \U0001F600"},
      {"\u0d0d\u010d", "x"}};
  const std::string utf8 =
      Header +
      "1\r\ntitle    =Caf\xc3\xa9\r\nbody     =na\xc3\xafve \xe2\x82\xac\r\nendbody  =\r\n";
  const std::string lf =
      "-- Project Environment Data --\nRevision = 1.2\nNumber Phrases = 2\ntitle    =Mine\n"
      "body     =precious\nsecond line\nendbody  =\ntitle    =b\nbody     =\nendbody  =\n";
  const struct {
    const char* name;
    std::string text;
    TextForm form;
    bool lf_lines;
    Entries book;
  } cases[] = {
      {"UTF-8", utf8, TextForm::Utf8, false, {{"Caf\u00e9", "na\u00efve \u20ac"}}},
      {"UTF-8 with its mark",
       "\xef\xbb\xbf" + utf8,
       TextForm::Utf8,
       false,
       {{"Caf\u00e9", "na\u00efve \u20ac"}}},
      {"UTF-8, LF lines",
       "-- Project Environment Data --\nRevision = 1.2\nNumber Phrases = 1\ntitle    "
       "=\xc5\x81\xc3\xb3"
       "d\xc5\xba\n"
       "body     =a\nb\nendbody  =\n",
       TextForm::Utf8,
       true,
       {{"\u0141\u00f3d\u017a", "a\r\nb"}}},
      {"UTF-16 LE", Utf16Of(utf16, true), TextForm::Utf16LE, false, utf16_book},
      {"UTF-16 BE", Utf16Of(utf16, false), TextForm::Utf16BE, false, utf16_book},
      {"LF lines",
       lf,
       TextForm::Windows1252,
       true,
       {{"Mine", "precious\r\nsecond line"}, {"b", ""}}},
      // Accented letters that are no UTF-8: Windows-1252, byte for byte as ever.
      {"Windows-1252",
       Header + "1\r\ntitle    =caf\xe9 \xc3\xa9\r\nbody     =\x80\x81\xff\nlone\r\nendbody  =\r\n",
       TextForm::Windows1252,
       false,
       {{"caf\u00e9 \u00c3\u00a9", "\u20ac\u0081\u00ff\nlone"}}},
      // ASCII alone is valid UTF-8 too, but no reason to read it so.
      {"ASCII",
       Header + "1\r\ntitle    =plain\r\nbody     =a\nb\r\nendbody  =\r\n",
       TextForm::Windows1252,
       false,
       {{"plain", "a\nb"}}},
  };
  for (const auto& c : cases) {
    PutFile(File(EntryTextFileName), c.text);
    ImportFindings found;
    std::optional<std::vector<EntrySlot>> slots = ImportText(folder_, &found);
    ASSERT_TRUE(slots.has_value()) << c.name;
    EXPECT_EQ(*slots, SlotsOf(c.book)) << c.name;
    EXPECT_EQ(found.form, c.form) << c.name;
    EXPECT_EQ(found.lf_lines, c.lf_lines) << c.name;
    EXPECT_EQ(found.Designed(), c.form == TextForm::Windows1252 && !c.lf_lines) << c.name;
    EXPECT_FALSE(found.Cut()) << c.name;
  }
}

// The file reads as UTF-8 only if every byte forms valid UTF-8 and at least one sequence is not
// ASCII. Otherwise each byte is taken as Windows-1252.
TEST_F(EntryTextFileTest, ImportTellsUtf8ByEveryByteOfTheFile) {
  const struct {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"plain ASCII", false},
      {"caf\xc3\xa9", true},                   // é written as UTF-8
      {"caf\xe9", false},                      // é in Windows-1252
      {"1234567\xe2\x82\xac and more", true},  // a sequence across an eight-byte step
      {"\xf0\x9f\x98\x80 \xc3\xbc", true},
      {"\xc3\xa9 then \xe9", false},  // one lone byte is enough
      {"\xc0\xaf", false},            // overlong
      {"\xe0\x80\xaf", false},        // overlong
      {"\xed\xa0\x80", false},        // surrogate
      {"\xf4\x90\x80\x80", false},    // past U+10FFFF
      {"\xa9", false},                // continuation alone
      {"\xc3", false},                // cut by the line end
      {"\xe2\x82", false},
  };
  for (const auto& c : cases) {
    PutFile(File(EntryTextFileName),
            Header + "1\r\ntitle    =t\r\nbody     =" + c.bytes + "\r\nendbody  =\r\n");
    ImportFindings found;
    std::optional<std::vector<EntrySlot>> slots = ImportText(folder_, &found);
    const std::string shown = ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(found.form, c.utf8 ? TextForm::Utf8 : TextForm::Windows1252) << shown;
    // The size is checked before front() is used, so an empty result stops the case instead of
    // crashing.
    ASSERT_EQ(slots->size(), 1u) << shown;
    // A UTF-8 file keeps its bytes as they are, while a Windows-1252 file is converted byte by
    // byte.
    EXPECT_EQ(slots->front().body, c.utf8 ? std::string(c.bytes) : Windows1252ToUtf8(c.bytes))
        << shown;
  }
  // Every line counts, entries past the count too; what follows character 26 does not.
  ImportFindings found;
  // The lone E9 sits in an entry past the count of 1, yet it still makes the whole file
  // Windows-1252.
  PutFile(File(EntryTextFileName), Header + "1\r\ntitle    =\xc3\xa9\r\ntitle    =\xe9\r\n");
  ImportText(folder_, &found);
  EXPECT_EQ(found.form, TextForm::Windows1252);
  // The same found object is reused, so import must set the form afresh. The E9 after 0x1A is not
  // looked at.
  PutFile(File(EntryTextFileName), Header + "1\r\ntitle    =\xc3\xa9\r\n\x1a\xe9");
  ImportText(folder_, &found);
  EXPECT_EQ(found.form, TextForm::Utf8);
}

// In a UTF-8 file the limits count code points, not bytes. 80 é (160 bytes) is an acceptable
// title, while 81 é is cut to 80 and counted once. A line of 101 é is cut to 100 and counted once.
TEST_F(EntryTextFileTest, ImportCountsTheLimitsOfUtf8InCodePoints) {
  const std::string e = "\xc3\xa9";  // two bytes, one character
  auto times = [](const std::string& what, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += what;
    return text;
  };
  PutFile(File(EntryTextFileName), Header + "2\r\ntitle    =" + times(e, 80) +
                                       "\r\nbody     =" + times(e, 100) +
                                       "\r\nendbody  =\r\ntitle    =" + times(e, 81) +
                                       "\r\nbody     =" + times(e, 101) + "\r\nendbody  =\r\n");
  ImportFindings found;
  std::optional<std::vector<EntrySlot>> slots = ImportText(folder_, &found);
  ASSERT_TRUE(slots.has_value());
  EXPECT_EQ(*slots, SlotsOf({{times(e, 80), times(e, 100)}, {times(e, 80), times(e, 100)}}));
  EXPECT_EQ(found.long_titles, 1);
  EXPECT_EQ(found.long_body_lines, 1);
  EXPECT_EQ(found.long_bodies, 0);
}

namespace {

// A moment of local time, whatever the time zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies, so the fields read as local
  // wall-clock time in any zone.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

// The copy is named scard.txt.bak- plus the local date and time, and it keeps the file's
// permission bits (0640 here).
TEST_F(EntryTextFileTest, ACopyIsKeptUnderItsTimeAndNeverOverAnotherFile) {
  const std::time_t now = LocalTime(2026, 12, 16, 20, 15, 0);
  const std::string first = Header + "1\r\ntitle    =" + std::string(100, 'T') + "\r\n";
  PutFile(File(EntryTextFileName), first);
  ASSERT_EQ(::chmod(File(EntryTextFileName).c_str(), 0640), 0);
  // 20:15:00 on 16 December 2026 gives the suffix 20261216-201500.
  EXPECT_EQ(KeepTextFileCopy(folder_, now), "scard.txt.bak-20261216-201500");
  EXPECT_EQ(FileBytes(File("scard.txt.bak-20261216-201500")), first);
  struct stat info;
  ASSERT_EQ(::stat(File("scard.txt.bak-20261216-201500").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // The same bytes again: the copy there is named, none is made.
  EXPECT_EQ(KeepTextFileCopy(folder_, now + 60), "scard.txt.bak-20261216-201500");

  // Other bytes in the same second, with the next name taken by something else.
  PutFile(File("scard.txt.bak-20261216-201500-2"), "not mine");
  const std::string second = first + "more\r\n";
  PutFile(File(EntryTextFileName), second);
  // The -2 name belongs to an unrelated file, so the copy goes to -3, and the older copy and the
  // unrelated file stay untouched.
  EXPECT_EQ(KeepTextFileCopy(folder_, now), "scard.txt.bak-20261216-201500-3");
  EXPECT_EQ(FileBytes(File("scard.txt.bak-20261216-201500-3")), second);
  EXPECT_EQ(FileBytes(File("scard.txt.bak-20261216-201500")), first);
  EXPECT_EQ(FileBytes(File("scard.txt.bak-20261216-201500-2")), "not mine");
  EXPECT_EQ(FileBytes(File(EntryTextFileName)), second);
}

// If any step of the copy fails, no partial copy remains. The error names the failed call, and its
// path is the copy's path.
TEST_F(EntryTextFileTest, AFailedCopyLeavesNoFileAndNamesTheCopy) {
  const std::string text = Header + "1\r\ntitle    =t\r\n";
  PutFile(File(EntryTextFileName), text);
  const struct {
    Call call;
    // Open and close are counted from 1, so the 2nd of each belongs to the copy.
    int nth;  // the first open and close are the text file's own
    int error;
    const char* failed;
  } cases[] = {
      {Call::Open, 2, ENOSPC, "open"},   {Call::ChangeMode, 1, EPERM, "fchmod"},
      {Call::Write, 1, ENOSPC, "write"}, {Call::Sync, 1, EIO, "fsync"},
      {Call::Close, 2, EIO, "close"},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, c.nth, c.error);
    try {
      KeepTextFileCopy(DataFolder(dir_.Path(), faults), 0);
      ADD_FAILURE() << "no error for " << c.failed;
    } catch (const IoError& e) {
      EXPECT_EQ(e.Operation(), c.failed);
      EXPECT_EQ(e.Errno(), c.error) << c.failed;
      EXPECT_NE(e.Path().find("/scard.txt.bak-"), std::string::npos) << e.Path();
    }
    // Only scard.txt is left after each failure, so the partly written copy has been removed.
    EXPECT_EQ(ListDirectory(dir_.Path()), EntryTextFileName) << c.failed;
    EXPECT_EQ(FileBytes(File(EntryTextFileName)), text);
  }
  // A failed read of the text file itself is its own error, before any copy is begun.
  FaultyFileSystem faults;
  // The read of scard.txt fails before any copy file exists. The error carries the text file's
  // path and the folder stays unchanged.
  faults.Fail(Call::Read, 1, EIO);
  try {
    KeepTextFileCopy(DataFolder(dir_.Path(), faults), 0);
    ADD_FAILURE() << "no error for the read";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Path(), File(EntryTextFileName));
  }
  EXPECT_EQ(ListDirectory(dir_.Path()), EntryTextFileName);
}
