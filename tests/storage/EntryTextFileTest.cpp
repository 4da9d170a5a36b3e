#include <gtest/gtest.h>

#include "StorageFixture.h"
#include "platform/IoError.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"

namespace {

using EntryTextFileTest = StorageTest;
using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string Header = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = ";

Entries ReadBook() {
  Entries entries;
  for (int i = 1; i <= EntryCount; ++i) entries.emplace_back(ReadTitle(i), ReadBody(i));
  return entries;
}

// Imports name into a fresh slot file.
Entries Import(const std::string& text) {
  PutFile("scard.txt", text);
  ::unlink("scards.dat");
  EntryCount = 0;
  EXPECT_TRUE(ImportText());
  return ReadBook();
}

}  // namespace

TEST_F(EntryTextFileTest, ExportWritesTheWholeFileByteForByte) {
  Store(
      {{"abc", "abc"}, {"  empty", ""}, {"long", std::string(250, 'x')}, {"lines", "one\r\ntwo"}});
  ExportText();
  std::string x100(100, 'x');
  EXPECT_EQ(FileBytes("scard.txt"),
            Header +
                "4      \r\n"
                "title    =abc\r\nbody     =abc\r\nendbody  =\r\n"
                "title    =  empty\r\nbody     =\r\nendbody  =\r\n"
                "title    =long\r\nbody     =" +
                x100 + "\r\nbody     =" + x100 + "\r\nbody     =" + std::string(50, 'x') +
                "\r\nendbody  =\r\n"
                "title    =lines\r\nbody     =one\r\ntwo\r\nendbody  =\r\n");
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
  Entries book;
  for (const auto& body : bodies) book.emplace_back("title", body);
  book.emplace_back("last", "its own body");
  Store(book);
  ExportText();
  EXPECT_EQ(Import(FileBytes("scard.txt")), book);
  EXPECT_EQ(EntryCount, static_cast<int>(book.size()));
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
      {"count with spaces",
       Header + "  2      \r\ntitle    =a\r\nbody     =1\r\nendbody  =\r\n"
                "title    =b\r\nbody     =2\r\nendbody  =\r\n",
       {{"a", "1"}, {"b", "2"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Import(c.text), c.book) << c.name;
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
  for (const auto& c : cases) {
    EXPECT_EQ(Import(c.text), c.book) << c.name;
    EXPECT_EQ(EntryCount, static_cast<int>(c.book.size())) << c.name;
  }
}

TEST_F(EntryTextFileTest, ImportOfAnAnnouncedCountLeavesLaterSlotsAlone) {
  Store({{"old1", "x"}, {"old2", "y"}, {"old3", "z"}});
  PutFile("scard.txt",
          Header + "1\r\ntitle    =new\r\nbody     =n\r\nendbody  =\r\ntitle    =b\r\n");
  EXPECT_TRUE(ImportText());
  EXPECT_EQ(EntryCount, 1);
  EXPECT_EQ(ReadTitle(1), "new");
  EXPECT_EQ(ReadTitle(2), "old2");
}

TEST_F(EntryTextFileTest, NoFileMeansNothingChanges) {
  EntryCount = 7;
  EXPECT_FALSE(ImportText());
  EXPECT_EQ(EntryCount, 7);
  EXPECT_FALSE(Exists("scards.dat"));
}

TEST_F(EntryTextFileTest, FailedExportLeavesTheOldFileByteIdentical) {
  Store({{"a", "b"}});
  ExportText();
  std::string old = FileBytes("scard.txt");
  Store({{"changed", std::string(5000, 'c')}, {"more", "x"}});
  using Call = FaultyFileSystem::Call;
  const struct {
    Call call;
    int error;
    int code;
    const char* text;
  } cases[] = {
      {Call::Write, ENOSPC, 101, "Disk full"},
      {Call::Write, EIO, 5, "I/O error 5"},
      {Call::Sync, EIO, 5, "I/O error 5"},
      {Call::Rename, EACCES, 5, "File access denied"},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    try {
      ExportText();
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const IoError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(FileBytes("scard.txt"), old) << c.text;
    EXPECT_EQ(ListDirectory(), "scard.txt scards.dat") << c.text;
  }
}

TEST_F(EntryTextFileTest, FailedOpenIsReportedWithTheOpensOwnCode) {
  Store({{"a", "b"}});
  ExportText();
  FaultyFileSystem faults;
  faults.Fail(FaultyFileSystem::Call::Open, 1, EMFILE);
  try {
    ImportText();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), 4);
    EXPECT_STREQ(e.what(), "Too many open files");
  }
}
