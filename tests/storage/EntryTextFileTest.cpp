#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "StorageFixture.h"
#include "platform/IoError.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"

namespace {

using Call = FaultyFileSystem::Call;

const std::string Header = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = ";

// Exports the first count slots into folder as a book of revision 1.2 and returns the entry
// numbers the export asked for, in order.
std::vector<int> Export(const DataFolder& folder, const std::vector<EntrySlot>& slots, int count) {
  std::vector<int> asked;
  ExportText(folder, "1.2", count, [&](int n) {
    asked.push_back(n);
    return &slots.at(static_cast<std::size_t>(n - 1));
  });
  return asked;
}

void Export(const DataFolder& folder, const std::vector<EntrySlot>& slots) {
  Export(folder, slots, static_cast<int>(slots.size()));
}

class EntryTextFileTest : public StorageTest {
 protected:
  // The slots that importing text gives. Importing writes no slot file.
  std::vector<EntrySlot> Import(const std::string& text) {
    PutFile(File(EntryTextFileName), text);
    std::optional<std::vector<EntrySlot>> slots = ImportText(folder_);
    EXPECT_TRUE(slots.has_value());
    EXPECT_FALSE(Exists(File(SlotFileName)));
    return slots.value_or(std::vector<EntrySlot>{});
  }
};

}  // namespace

TEST_F(EntryTextFileTest, ExportWritesTheWholeFileByteForByte) {
  std::vector<EntrySlot> book = SlotsOf({{"abc", "abc"},
                                         {"  empty", ""},
                                         {"long", std::string(250, 'x')},
                                         {"lines", "one\r\ntwo"},
                                         {"blanks", "kept \r\n\t "},
                                         {"past the count", "never written"}});
  EXPECT_EQ(Export(folder_, book, 5), (std::vector<int>{1, 2, 3, 4, 5}));
  std::string x100(100, 'x');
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

  ExportText(folder_, "0.9", 0, [](int) -> const EntrySlot* { throw std::logic_error("no slot"); });
  EXPECT_EQ(FileBytes(File(EntryTextFileName)),
            "-- Project Environment Data --\r\nRevision = 0.9\r\nNumber Phrases = 0      \r\n");
}

TEST_F(EntryTextFileTest, BodyPiecesAreHundredCharactersWhereNothingIsInTheWay) {
  EXPECT_EQ(BodyPieces(""), std::vector<std::string>{""});
  EXPECT_EQ(BodyPieces(std::string(200, 'a')),
            (std::vector<std::string>{std::string(100, 'a'), std::string(100, 'a'), ""}));
  std::string crlf_inside = std::string(50, 'a') + "\r\nbody" + std::string(60, 'b');
  EXPECT_EQ(BodyPieces(crlf_inside),
            (std::vector<std::string>{crlf_inside.substr(0, 100), crlf_inside.substr(100)}));
}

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
      "\xe9\xe8 accented \x80 euro",
  };
  Entries entries;
  for (const auto& body : bodies) entries.emplace_back("title", body);
  entries.emplace_back("last", "its own body");
  std::vector<EntrySlot> book = SlotsOf(entries);
  Export(folder_, book);
  EXPECT_EQ(Import(FileBytes(File(EntryTextFileName))), book);
}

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
  for (const auto& c : cases) EXPECT_EQ(Import(c.text), SlotsOf(c.book)) << c.name;
}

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

TEST_F(EntryTextFileTest, NoFileImportsNothing) {
  EXPECT_FALSE(ImportText(folder_).has_value());
  EXPECT_EQ(ListDirectory(dir_.Path()), "");
}

TEST_F(EntryTextFileTest, FailedExportLeavesTheOldFileByteIdentical) {
  Export(folder_, SlotsOf({{"a", "b"}}));
  std::string old = FileBytes(File(EntryTextFileName));
  std::vector<EntrySlot> changed = SlotsOf({{"changed", std::string(1020, 'c')}, {"more", "x"}});
  std::vector<EntrySlot> big;
  for (int i = 0; i < 100; ++i) big.push_back(changed[0]);  // more than one buffer of lines
  const struct {
    Call call;
    int error;
    int code;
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
      EXPECT_EQ(ListDirectory(dir_.Path()), EntryTextFileName) << c.text;
    }
  }
}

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
