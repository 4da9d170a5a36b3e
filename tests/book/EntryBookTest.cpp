/*
 * Tests for opening the entry book: seeding a first run, importing scard.txt into scards.dat,
 * keeping aside a text file with no entry, naming a failed file with its folder, cutting what the
 * book cannot keep, reading text files in other encodings or line endings, and running out of
 * memory on start. Each test writes scard.txt into a folder, opens an EntryBook on a FakeView, and
 * then checks the view's messages, the folder listing, the file bytes and often what a second or
 * third start finds. A command such as NewEntry is what rewrites scard.txt; opening alone leaves
 * it as it was, apart from the copies it keeps.
 */
#include <cerrno>
#include <cstring>
#include <new>
#include <regex>
#include <sstream>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "platform/IoError.h"
#include "platform/Unicode.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

namespace {
// The fixed opening of scard.txt, up to and including the label of the entry count; each test
// appends the count and its line break, as in Header + "1\r\n", then the entries.
const std::string Header = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = ";
using OpenEntriesTest = BookTest;
}  // namespace

// With no stored entries, opening seeds one entry, title a and body b, and writes both files, yet
// leaves the clipboard as it was and makes no offer.
TEST_F(OpenEntriesTest, FirstRunSeedsOneEntryAndLeavesTheClipboardAlone) {
  book_.OpenEntries();
  EXPECT_EQ(view_.title, "a");
  EXPECT_EQ(view_.contents, "b");
  EXPECT_EQ(view_.item_number, "1");
  EXPECT_EQ(view_.list, std::vector<std::string>{"a"});
  EXPECT_EQ(view_.selected, 0);
  EXPECT_EQ(view_.clipboard, "before");
  EXPECT_TRUE(view_.offers.empty());
  EXPECT_EQ(book_.EntryCount(), 1);
  EXPECT_TRUE(book_.Opened());
  // The count is written padded with blanks to seven characters: "1" followed by six spaces.
  EXPECT_EQ(FileBytes(File("scard.txt")),
            Header + "1      \r\ntitle    =a\r\nbody     =b\r\nendbody  =\r\n");
  EXPECT_EQ(FileBytes(File("scards.dat")).size(), 2 * SlotSize);
  EXPECT_EQ(view_.focus, "");  // the window is not shown yet
}

TEST_F(OpenEntriesTest, StoredEntriesAreImportedAndTheFirstShown) {
  // Blanks around a stored title are trimmed for the list and the title box, while ReadTitle still
  // returns the title exactly as stored.
  OpenBook({{"  first  ", "one"}, {"second", "two"}, {"third", ""}});
  EXPECT_EQ(view_.list, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(view_.title, "first");
  EXPECT_EQ(view_.contents, "one");
  EXPECT_EQ(view_.selected, 0);
  EXPECT_EQ(book_.ReadTitle(1), "  first  ");  // as stored
  EXPECT_EQ(InSlotFile(3), InMemory());
  EXPECT_EQ(view_.clipboard, "before");
}

// The write count is cumulative over the whole test, so a second start that still reads one write
// has not rewritten the slot file.
TEST_F(OpenEntriesTest, ImportWritesTheSlotFileInOneWriteAndOnlyWhenItDiffers) {
  PutFile(File("scard.txt"), TextFileOf(Numbered(40)));
  book_.OpenEntries();
  // The text file is read in one buffer; the slot file is opened once and written once.
  EXPECT_EQ(files_.Count(FaultyFileSystem::Call::Write), 1);
  EXPECT_EQ(InSlotFile(40), Numbered(40));

  // The next start finds the slot file as it would write it, and leaves it alone.
  FakeView view;
  EntryBook again(view, folder_);
  again.OpenEntries();
  EXPECT_EQ(files_.Count(FaultyFileSystem::Call::Write), 1);
  EXPECT_EQ(InSlotFile(40), Numbered(40));
}

TEST_F(OpenEntriesTest, ATextFileWithNoEntryIsKeptAsideAndTheBookSeeded) {
  // The second string is given its length of 10 because it holds NUL bytes, where a constructor
  // taking the literal alone would stop at the first NUL.
  const std::string unreadable[] = {
      Header + "0      \r\n",
      // A header and nothing more, in UTF-16.
      std::string("\xff\xfe-\0-\0\r\0\n\0", 10),
  };
  PutFile(File("scard.txt.bak"), "an older backup");
  // Each unreadable file is kept under the next free backup name: scard.txt.bak already exists, so
  // run 0 takes .bak2 and run 1, with .bak2 now taken, takes .bak3.
  for (int run = 0; run < 2; ++run) {
    PutFile(File("scard.txt"), unreadable[run]);
    FakeView view;
    EntryBook book(view, folder_);
    book.OpenEntries();
    std::string kept = run == 0 ? "scard.txt.bak2" : "scard.txt.bak3";
    EXPECT_EQ(FileBytes(File(kept)), unreadable[run]);
    EXPECT_EQ(view.messages, std::vector<std::string>{NoEntryReadText + kept + "."});
    EXPECT_EQ(book.EntryCount(), 1);
    EXPECT_EQ(view.list, std::vector<std::string>{"a"});
  }
  EXPECT_EQ(FileBytes(File("scard.txt.bak")), "an older backup");
}

// Showing an entry puts its body on the clipboard and moves focus to the title; an empty body
// leaves the clipboard holding the previous body and makes no offer.
TEST_F(OpenEntriesTest, ShowingOffersTheBodyAndFocusesOnceOpen) {
  OpenBook({{"full", "text"}, {"empty", ""}});
  book_.ShowEntry(1);
  EXPECT_EQ(view_.clipboard, "text");
  EXPECT_EQ(view_.focus, "title");
  view_.offers.clear();
  book_.ShowEntry(2);
  EXPECT_EQ(view_.title, "empty");
  EXPECT_EQ(view_.contents, "");
  EXPECT_EQ(view_.clipboard, "text");  // an empty body is not offered
  EXPECT_TRUE(view_.offers.empty());
}

// The first open call fails with EACCES; the error carries code 5 and the book stays unopened, so
// a later ReadTitle raises code 100 instead of reading.
TEST_F(OpenEntriesTest, FailedImportIsRaisedWithTheOpensCodeAndTheBookStaysClosed) {
  PutFile(File("scard.txt"), TextFileOf({{"t", "b"}}));
  files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  EXPECT_EQ(IoErrorCodeOf([&] { book_.OpenEntries(); }), 5);
  EXPECT_FALSE(book_.Opened());
  EXPECT_TRUE(view_.list.empty());
  EXPECT_EQ(IoErrorCodeOf([&] { book_.ReadTitle(1); }), 100);
}

// The error box shows the designed text and, on its second line, which file of which folder
// failed and why: here an entry text file the program may not read.
TEST_F(OpenEntriesTest, AnUnreadableTextFileIsNamedWithItsFolder) {
  PutFile(File("scard.txt"), TextFileOf({{"t", "b"}}));
  files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  try {
    book_.OpenEntries();
    FAIL() << "no error";
  } catch (const IoError& e) {
    // The box text and the detail are checked apart: the box gives only the designed sentence,
    // while the detail names the file, the folder and the system's message.
    EXPECT_EQ(ErrorBoxText(e.what()), "File access denied.");
    EXPECT_EQ(e.Detail(), "scard.txt in " + dir_.Path() + ": " + std::strerror(EACCES));
    EXPECT_EQ(e.Operation(), "open");
    EXPECT_EQ(e.Errno(), EACCES);
  }
}

namespace {

// The copies of scard.txt kept in folder, by name.
std::vector<std::string> KeptCopies(const std::string& folder) {
  // Splits the listing at whitespace and keeps, in listing order, each name starting with the
  // timestamped backup prefix.
  std::vector<std::string> kept;
  std::istringstream names(ListDirectory(folder));
  for (std::string name; names >> name;)
    if (name.starts_with("scard.txt.bak-")) kept.push_back(name);
  return kept;
}

// Builds full_lines body lines of 100 characters each and then one last line; BodyLines(10, 20
// characters) gives exactly 1020 body characters, and a last argument holding "\r\n" adds a
// further line.
std::string BodyLines(int full_lines, const std::string& last) {
  std::string lines;
  for (int i = 0; i < full_lines; ++i) lines += "body     =" + std::string(100, 'b') + "\r\n";
  return lines + "body     =" + last + "\r\n";
}

// An empty body_lines gives an entry with no body line at all, as the cases past the count use.
std::string EntryText(const std::string& title, const std::string& body_lines) {
  return "title    =" + title + "\r\n" + body_lines + "endbody  =\r\n";
}

}  // namespace

TEST(OpenEntriesCut, AFileHoldingMoreThanTheBookTakesIsKeptAndWhatWasCutNamed) {
  const std::string one = EntryText("t", BodyLines(0, "b"));
  const std::string b1000(1000, 'b');
  const struct {
    const char* name;
    std::string text;
    std::string cut;
    Entries book;
  } cases[] = {
      {"entries past the count",
       Header + "1      \r\n" + one + one + EntryText("x", ""),
       "2 entries past the count on line 3",
       {{"t", "b"}}},
      {"a long title",
       Header + "1\r\n" + EntryText(std::string(85, 'T'), BodyLines(0, "b")),
       "1 title over 80 characters",
       {{std::string(80, 'T'), "b"}}},
      {"long bodies",
       Header + "2\r\n" + EntryText("a", BodyLines(10, std::string(25, 'x'))) +
           EntryText("b", BodyLines(10, std::string(20, 'b') + "\r\nmore")),
       "2 bodies over 1020 characters",
       {{"a", b1000 + std::string(20, 'x')}, {"b", b1000 + std::string(20, 'b')}}},
      {"a long body line",
       Header + "1\r\n" + EntryText("t", BodyLines(0, std::string(105, 'w'))),
       "1 body line over 100 characters",
       {{"t", std::string(100, 'w')}}},
      {"all of them",
       Header + "1\r\n" + EntryText(std::string(81, 'T'), BodyLines(10, std::string(120, 'x'))) +
           one,
       "1 entry past the count on line 3, 1 title over 80 characters, 1 body over 1020 "
       "characters, 1 body line over 100 characters",
       {{std::string(80, 'T'), b1000 + std::string(20, 'x')}}},
  };
  // Eight digits, a dash and six digits; the test checks only this shape, never the value.
  const std::regex copy_name(R"(scard\.txt\.bak-[0-9]{8}-[0-9]{6})");
  for (const auto& c : cases) {
    ScratchDirectory dir;
    const DataFolder folder(dir.Path());
    PutFile(dir.File("scard.txt"), c.text);
    FakeView view;
    EntryBook book(view, folder);
    book.OpenEntries();
    std::vector<std::string> kept = KeptCopies(dir.Path());
    // Opening keeps exactly one copy and leaves scard.txt byte for byte as it was, so nothing is
    // lost before a command.
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_TRUE(std::regex_match(kept[0], copy_name)) << kept[0];
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"scard.txt holds more than Snipcard keeps: " + c.cut +
                                       ". The file as it was is kept as " + kept[0] +
                                       "; the next change rewrites scard.txt without what was "
                                       "cut."})
        << c.name;
    EXPECT_EQ(FileBytes(dir.File(kept[0])), c.text) << c.name;
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), c.text) << c.name;
    EXPECT_EQ(EntriesOf(book), c.book) << c.name;
    EXPECT_TRUE(book.Opened());

    // Started again on the same file, the book says so again and names the same copy.
    FakeView again;
    EntryBook book_again(again, folder);
    book_again.OpenEntries();
    EXPECT_EQ(again.messages, view.messages) << c.name;
    EXPECT_EQ(KeptCopies(dir.Path()), kept) << c.name;

    // The next command makes the cut lasting; the copy still holds the file as it was, and
    // a start on the rewritten file has nothing to say.
    ASSERT_TRUE(book.NewEntry());
    EXPECT_NE(FileBytes(dir.File("scard.txt")), c.text) << c.name;
    EXPECT_EQ(FileBytes(dir.File(kept[0])), c.text) << c.name;
    FakeView third;
    EntryBook book_third(third, folder);
    book_third.OpenEntries();
    EXPECT_TRUE(third.messages.empty()) << c.name;
    EXPECT_EQ(KeptCopies(dir.Path()), kept) << c.name;
  }
}

// Reaching a limit exactly, a count that does not match the entries, and blanks past a limit are
// all taken without a message, a copy or a sidecar; the listing shows only scard.txt and
// scards.dat.
TEST(OpenEntriesCut, AFileHoldingNothingMoreChangesNothingAndSaysNothing) {
  const std::string one = EntryText("t", BodyLines(0, "b"));
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"every limit reached",
       Header + "1\r\n" + EntryText(std::string(80, 'T'), BodyLines(10, std::string(20, 'b')))},
      {"count zero", Header + "0\r\n" + one + one},
      {"count above the entries", Header + "7\r\n" + one},
      {"blank lines past the count", Header + "1\r\n" + one + "\r\n\r\n"},
      {"blanks past every limit",
       Header + "1\r\n" +
           EntryText(std::string(80, 'T') + "   ",
                     "body     =" + std::string(100, 'w') + "  \r\n" +
                         BodyLines(9, std::string(20, 'b') + "\r\n   "))},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    PutFile(dir.File("scard.txt"), c.text);
    FakeView view;
    EntryBook book(view, DataFolder(dir.Path()));
    book.OpenEntries();
    EXPECT_TRUE(view.messages.empty()) << c.name;
    EXPECT_EQ(ListDirectory(dir.Path()), "scard.txt scards.dat") << c.name;
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), c.text) << c.name;
  }
}

namespace {

// text, ASCII and UTF-8, as UTF-16 of either byte order with its byte-order mark.
std::string Utf16Of(const std::string& utf8, bool little_endian) {
  // Writes the byte-order mark, then each code point as one 16-bit unit or a surrogate pair;
  // U+1F600 gives 0xF600 after subtracting 0x10000, hence 0xD800 + 0x3D = 0xD83D and 0xDC00 +
  // 0x200 = 0xDE00.
  std::string bytes = little_endian ? "\xff\xfe" : "\xfe\xff";
  auto put = [&](unsigned unit) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xff);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  };
  for (std::size_t i = 0; i < utf8.size();) {
    // The input is taken as well-formed UTF-8: the lead byte alone sets the length, and each
    // continuation byte gives its low six bits.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]) & 0x3fu; };
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    unsigned c = lead;
    std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (length == 2) c = (lead & 0x1fu) << 6 | byte(1);
    if (length == 3) c = (lead & 0x0fu) << 12 | byte(1) << 6 | byte(2);
    if (length == 4) c = (lead & 0x07u) << 18 | byte(1) << 12 | byte(2) << 6 | byte(3);
    i += length;
    if (c < 0x10000) {
      put(c);
    } else {
      put(0xd800 + ((c - 0x10000) >> 10));
      put(0xdc00 + ((c - 0x10000) & 0x3ff));
    }
  }
  return bytes;
}

}  // namespace

// Each form is read to the same exact entries, is kept as a copy at once, and is rewritten only by
// the next command, in Windows-1252 with the exact text in the sidecar where needed.
TEST(OpenEntriesOtherForm, AFileOfLinuxToolsIsReadAsWhatItIsAndStoredInTheDesignedForm) {
  const std::string privet = "\u041f\u0440\u0438\u0432\u0435\u0442";
  const std::string utf8 = Header + "2\r\n" +
                           EntryText("Caf\u00e9", BodyLines(0, privet + "\r\nna\u00efve")) +
                           EntryText("\U0001F600 smile", BodyLines(0, "plain"));
  const Entries exact = {{"Caf\u00e9", privet + "\r\nna\u00efve"}, {"\U0001F600 smile", "plain"}};
  // Removes the carriage return of each CRLF, leaving bare LF line ends.
  auto lf_lines = [](std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  const std::string ascii = Header + "1\r\n" + EntryText("Mine", BodyLines(0, "precious\r\nmore"));
  const struct {
    const char* name;
    std::string text;
    std::string read_as;  // the notice's words
    Entries book;
  } cases[] = {
      {"UTF-8", utf8, " as UTF-8 text", exact},
      {"UTF-8 with its mark", "\xef\xbb\xbf" + utf8, " as UTF-8 text", exact},
      {"UTF-8, LF lines", lf_lines(utf8), " as UTF-8 text, its lines ending in LF", exact},
      {"UTF-16 LE", Utf16Of(utf8, true), " as UTF-16 text", exact},
      {"UTF-16 BE", Utf16Of(lf_lines(utf8), false), " as UTF-16 text, its lines ending in LF",
       exact},
      {"LF lines", lf_lines(ascii), " with lines ending in LF", {{"Mine", "precious\r\nmore"}}},
  };
  const std::regex copy_name(R"(scard\.txt\.bak-[0-9]{8}-[0-9]{6})");
  for (const auto& c : cases) {
    ScratchDirectory dir;
    const DataFolder folder(dir.Path());
    PutFile(dir.File("scard.txt"), c.text);
    FakeView view;
    EntryBook book(view, folder);
    book.OpenEntries();
    EXPECT_EQ(EntriesOf(book), c.book) << c.name;
    EXPECT_EQ(view.title, c.book[0].first) << c.name;
    // The copy is there before any command writes.
    std::vector<std::string> kept = KeptCopies(dir.Path());
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_TRUE(std::regex_match(kept[0], copy_name)) << kept[0];
    EXPECT_EQ(FileBytes(dir.File(kept[0])), c.text) << c.name;
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), c.text) << c.name;
    EXPECT_EQ(view.messages,
              std::vector<std::string>{
                  "scard.txt was read" + c.read_as +
                  ", as Linux tools write it. The next change stores it in Snipcard's own form "
                  "(Windows-1252, with scard.utf8.txt beside it for what that cannot hold); the "
                  "file as it was is kept as " +
                  kept[0] + "."})
        << c.name;

    // The next command writes scard.txt in the designed form and the exact text beside it.
    ASSERT_TRUE(book.NewEntry()) << c.name;
    // The text file holds each title and body through FallbackOf, plus the empty entry NewEntry
    // added; the sidecar exists only when some text is not held exactly by that form.
    Entries stored = c.book;
    for (auto& [title, body] : stored) {
      title = FallbackOf(title);
      body = FallbackOf(body);
    }
    stored.emplace_back("", "");
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), TextFileOf(stored)) << c.name;
    EXPECT_EQ(FileBytes(dir.File(kept[0])), c.text) << c.name;
    Entries shown = c.book;
    shown.emplace_back("", "");
    bool beside = false;
    for (const auto& [title, body] : c.book)
      beside = beside || !FilesHoldExactly(title) || !FilesHoldExactly(body);
    EXPECT_EQ(ListDirectory(dir.Path()).find("scard.utf8.txt") != std::string::npos, beside)
        << c.name;

    // A fresh start shows the exact text and has nothing to say.
    FakeView again;
    EntryBook book_again(again, folder);
    book_again.OpenEntries();
    EXPECT_TRUE(again.messages.empty()) << c.name;
    EXPECT_EQ(EntriesOf(book_again), shown) << c.name;
    EXPECT_EQ(KeptCopies(dir.Path()), kept) << c.name;
  }
}

// Text that is not valid UTF-8 is read whole as Windows-1252, so even its UTF-8 pair comes out as
// two characters; pure ASCII, even with a bare LF in a body, is taken as it stands.
TEST(OpenEntriesOtherForm, AWindows1252FileStaysAsItIsAndACutIsToldInTheSameBox) {
  // Accented letters that are no UTF-8, and ASCII alone, which is: both the designed form.
  const std::string designed[] = {
      Header + "1\r\n" + EntryText("caf\xe9 \xc3\xa9", BodyLines(0, "na\xefve \x80")),
      Header + "1\r\n" + EntryText("plain", BodyLines(0, "lone\nfeed")),
  };
  const Entries books[] = {{{"caf\u00e9 \u00c3\u00a9", "na\u00efve \u20ac"}},
                           {{"plain", "lone\nfeed"}}};
  for (int i = 0; i < 2; ++i) {
    ScratchDirectory dir;
    PutFile(dir.File("scard.txt"), designed[i]);
    FakeView view;
    EntryBook book(view, DataFolder(dir.Path()));
    book.OpenEntries();
    EXPECT_TRUE(view.messages.empty()) << i;
    EXPECT_EQ(EntriesOf(book), books[i]) << i;
    EXPECT_EQ(ListDirectory(dir.Path()), "scard.txt scards.dat") << i;
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), designed[i]) << i;
  }

  // A UTF-8 file that holds more than the book takes: one box says both, naming one copy.
  ScratchDirectory dir;
  const std::string text =
      Header + "1\r\n" + EntryText("caf\xc3\xa9", BodyLines(0, "b")) + EntryText("past", "");
  PutFile(dir.File("scard.txt"), text);
  FakeView view;
  EntryBook book(view, DataFolder(dir.Path()));
  book.OpenEntries();
  std::vector<std::string> kept = KeptCopies(dir.Path());
  ASSERT_EQ(kept.size(), 1u);
  // Findings built by hand so that the expected message comes from the same text functions the
  // book uses.
  ImportFindings found;
  found.entries_past_count = 1;
  found.form = TextForm::Utf8;
  EXPECT_EQ(view.messages, std::vector<std::string>{CutOnStartText(found, kept[0]) + "\n\n" +
                                                    OtherFormText(found, kept[0])});
}

namespace {

// The POSIX file system, except that its nth read or its nth positioned write runs out of
// memory, as an allocation made there would.
class MemoryRunsOut : public FileSystem {
 public:
  // Counts only the calls of the kind chosen by in_write and throws on the nth of them; every
  // other call goes to the plain file system.
  MemoryRunsOut(bool in_write, int nth) : in_write_(in_write), nth_(nth) {}
  ssize_t Read(int fd, void* buffer, size_t size) override {
    if (!in_write_ && ++calls_ == nth_) throw std::bad_alloc();
    return FileSystem::Read(fd, buffer, size);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) override {
    if (in_write_ && ++calls_ == nth_) throw std::bad_alloc();
    return FileSystem::WriteAt(fd, buffer, size, offset);
  }

 private:
  bool in_write_;
  int nth_;
  int calls_ = 0;
};

}  // namespace

TEST(OpenEntriesOutOfMemory, AStartOutOfMemorySaysSoAndChangesNothing) {
  const std::string text = TextFileOf({{"t", "b"}});
  for (bool in_write : {false, true}) {
    ScratchDirectory dir;
    PutFile(dir.File("scard.txt"), text);
    // A start first hashes a file changed this young (two reads, the second at its end); the
    // read after them is the import's.
    MemoryRunsOut files(in_write, in_write ? 1 : 3);
    FakeView view;
    EntryBook book(view, DataFolder(dir.Path(), files));
    // A bad_alloc that escapes counts as a failure: the start must turn it into an error with the
    // message checked below.
    try {
      book.OpenEntries();
      ADD_FAILURE() << "no error";
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc escaped";
    } catch (const std::exception& e) {
      EXPECT_EQ(ErrorBoxText(e.what()),
                "Snipcard ran out of memory while reading scard.txt (1 KB). Nothing was changed.");
    }
    EXPECT_FALSE(book.Opened());
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(IoErrorCodeOf([&] { book.ReadTitle(1); }), 100);
    // After the failure the folder holds only scard.txt, unchanged, so a later start opens it
    // normally.
    EXPECT_EQ(ListDirectory(dir.Path()), "scard.txt") << in_write;
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), text);
    EXPECT_EQ(FreshStart(DataFolder(dir.Path())), (Entries{{"t", "b"}}));
  }

  // Kilobytes round up, 1024 bytes giving 1 KB and 1025 giving 2 KB, while 12 MB plus 400,000
  // bytes still shows 12 MB; zero bytes shows no size at all.
  const struct {
    long long bytes;
    const char* size;
  } sizes[] = {{0, ""},           {1, " (1 KB)"},       {1024, " (1 KB)"},
               {1025, " (2 KB)"}, {1 << 20, " (1 MB)"}, {(12LL << 20) + 400'000, " (12 MB)"}};
  for (const auto& s : sizes)
    EXPECT_EQ(OutOfMemoryText(s.bytes), std::string("Snipcard ran out of memory while reading "
                                                    "scard.txt") +
                                            s.size + ". Nothing was changed.");
}
