#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "StorageFixture.h"
#include "platform/FileSnapshot.h"
#include "platform/IoError.h"
#include "storage/EntrySidecar.h"
#include "support/FaultyFileSystem.h"

namespace {

using Call = FaultyFileSystem::Call;
using Records = std::vector<SidecarRecord>;

// Texts Windows-1252 cannot hold, and the characters the format escapes.
const struct {
  const char* title;
  const char* body;
} Texts[] = {
    {"Dzień dobry", "Dzień dobry, łączę pozdrowienia"},
    {"Děkuji", "Děkuji\r\nS pozdravem"},
    {"👍🏽", "👍🏽 🇵🇱"},
    {"→ ✔", "a → b ✔"},
    {"10\u202f000 zł", "narrow\u202fno-break"},
    {"e\u0301", "cafe\u0301"},
    {"tab\there", "\tindented\r\n\t\ttwice"},
    {"back\\slash\\", "C:\\dir\\file \\\\server"},
    {"literal \\t", "not a tab: \\t, not a line: \\r\\n"},
    {"", ""},
    {"ends in CR LF", "line\r\n"},
    {"lone LF", "a\nb\rc"},
};

SidecarRecord Record(int number, std::uint64_t id, const std::string& title = "",
                     const std::string& body = "") {
  return {number, id, EntryHash(title, body), false, "", ""};
}

SidecarRecord TextRecord(int number, std::uint64_t id, const std::string& title,
                         const std::string& body) {
  return {number, id, EntryHash("?" + title, body), true, title, body};
}

// A book of each kind of record: some of them with text, one with the largest id.
Sidecar SampleSidecar() {
  Sidecar sidecar;
  int number = 0;
  for (const auto& text : Texts) {
    ++number;
    sidecar.current.push_back(TextRecord(number, 0x100 + number, text.title, text.body));
  }
  sidecar.current.push_back(Record(++number, 0xffffffffffffffffull, "plain", "text"));
  sidecar.current.push_back(Record(++number, 1));
  sidecar.previous.push_back(TextRecord(2, 0x77, "Dzień", "stary tekst"));
  sidecar.previous.push_back(Record(40, 0x78, "gone", ""));
  sidecar.previous.push_back(TextRecord(3, 0x79, "", "→"));
  return sidecar;
}

// The record line of the documented format: content, TAB and its check in section.
std::string Line(const std::string& section, const std::string& content,
                 const std::string& format = "snipcard entries 1") {
  std::string seed = format + "\n" + section + "\n" + content;
  ContentHash hash;
  hash.Add(seed.data(), seed.size());
  char check[17];
  std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(hash.Value()));
  return content + "\t" + check;
}

// Whether part holds records of whole, each unchanged, in whole's order.
bool IsSubsequence(const Records& part, const Records& whole) {
  auto at = whole.begin();
  for (const SidecarRecord& record : part) {
    at = std::find(at, whole.end(), record);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

class EntrySidecarTest : public StorageTest {
 protected:
  Sidecar ReadBytes(const std::string& bytes) {
    PutFile(File(SidecarFileName), bytes);
    return ReadSidecar(folder_);
  }
};

}  // namespace

void PrintTo(const SidecarRecord& r, std::ostream* out) {
  *out << "{" << r.number << ", " << std::hex << r.id << ", " << r.hash << std::dec
       << (r.has_text
               ? ", " + ::testing::PrintToString(r.title) + ", " + ::testing::PrintToString(r.body)
               : std::string())
       << "}";
}

TEST_F(EntrySidecarTest, RecordsComeBackExactly) {
  const Sidecar written = SampleSidecar();
  WriteSidecar(folder_, written);
  Sidecar read = ReadSidecar(folder_);
  EXPECT_EQ(read.current, written.current);
  EXPECT_EQ(read.previous, written.previous);

  // Written again over the old file, with nothing previous.
  WriteSidecar(folder_, Sidecar{written.previous, {}});
  read = ReadSidecar(folder_);
  EXPECT_EQ(read.current, written.previous);
  EXPECT_TRUE(read.previous.empty());
  EXPECT_EQ(ListDirectory(dir_.Path()), SidecarFileName);
}

TEST_F(EntrySidecarTest, FileIsOneLinePerRecordInTheDocumentedLayout) {
  Sidecar sidecar;
  sidecar.current.push_back({3, 0x1f, 0xabc, true, "a\tb", "x\r\ny\\"});
  sidecar.current.push_back({-7, 0x20, 0, false, "", ""});
  sidecar.previous.push_back({12, 0x21, 0xfedcba9876543210ull, true, "", "Děkuji\n"});
  WriteSidecar(folder_, sidecar);
  const std::string expected =
      "snipcard entries 1\n"
      "# Written by Snipcard beside scard.txt: each entry's identity, and its text where "
      "scard.txt cannot hold it. Do not edit.\n" +
      Line("current", "3\t000000000000001f\t0000000000000abc\ta\\tb\tx\\r\\ny\\\\") + "\n" +
      Line("current", "-7\t0000000000000020\t0000000000000000") + "\n" + "previous\n" +
      Line("previous", "12\t0000000000000021\tfedcba9876543210\t\tDěkuji\\n") + "\r\n";
  EXPECT_EQ(FileBytes(File(SidecarFileName)), expected);

  // An empty sidecar is its two opening lines and the separator.
  WriteSidecar(folder_, {});
  EXPECT_EQ(FileBytes(File(SidecarFileName)).substr(0, 19), "snipcard entries 1\n");
  EXPECT_TRUE(FileBytes(File(SidecarFileName)).ends_with("\nprevious\r\n"));
  EXPECT_TRUE(ReadSidecar(folder_).current.empty());
}

TEST_F(EntrySidecarTest, MissingOrEmptyFileIsAnEmptySidecar) {
  Sidecar read = ReadSidecar(folder_);
  EXPECT_TRUE(read.current.empty() && read.previous.empty());
  for (const char* bytes : {"", "\n", "snipcard entries 1\n", "previous\n", "\r\n\r\n"}) {
    read = ReadBytes(bytes);
    EXPECT_TRUE(read.current.empty() && read.previous.empty()) << bytes;
  }
}

TEST_F(EntrySidecarTest, EachLineIsTakenOrRefusedByItself) {
  const std::string good = Line("current", "5\t0000000000000009\t0000000000000001\tok\tfine");
  const SidecarRecord kept{5, 9, 1, true, "ok", "fine"};
  const std::string head = "5\t0000000000000009\t0000000000000001";
  const struct {
    const char* what;
    std::string line;
  } refused[] = {
      {"a check that does not match", good.substr(0, good.size() - 1) + "0"},
      {"the check of another version", Line("current", head, "snipcard entries 2")},
      {"no check", head},
      {"a short check", good.substr(0, good.size() - 1)},
      {"an upper-case check", good.substr(0, good.size() - 16) + "ABCDEF0123456789"},
      {"id 0", Line("current", "5\t0000000000000000\t0000000000000001")},
      {"a short id", Line("current", "5\t000000000000009\t0000000000000001")},
      {"an upper-case hash", Line("current", "5\t0000000000000009\t000000000000000A")},
      {"a number that is none", Line("current", "5x\t0000000000000009\t0000000000000001")},
      {"a number past int", Line("current", "2147483648\t0000000000000009\t0000000000000001")},
      {"a title without body", Line("current", head + "\ttitle")},
      {"a field too many", Line("current", head + "\ta\tb\tc")},
      {"a byte that is no UTF-8", Line("current", head + "\t\xff\tb")},
      {"a cut UTF-8 sequence", Line("current", head + "\tt\tb\xc5")},
      {"an overlong form", Line("current", head + "\t\xc0\xaf\tb")},
      {"a surrogate", Line("current", head + "\tt\t\xed\xa0\x80")},
      {"past U+10FFFF", Line("current", head + "\tt\t\xf4\x90\x80\x80")},
      {"an unknown escape", Line("current", head + "\t\\x\tb")},
      {"a backslash at the end", Line("current", head + "\tt\tb\\")},
      {"a line over 64 KiB", Line("current", head + "\tt\t" + std::string(65536, 'b'))},
  };
  for (const auto& c : refused) {
    // The lines after a refused one are still read, whether LF or CR LF ends them.
    for (const char* end : {"\n", "\r\n"}) {
      Sidecar read = ReadBytes(c.line + end + good + end + "previous" + end + c.line + end);
      EXPECT_EQ(read.current, Records{kept}) << c.what;
      EXPECT_TRUE(read.previous.empty()) << c.what;
    }
  }
  // Each section's lines carry checks of their own: a record that changed sections is none.
  Sidecar swapped = ReadBytes(Line("previous", head) + "\nprevious\n" + Line("current", head));
  EXPECT_TRUE(swapped.current.empty() && swapped.previous.empty());
  // As large a line as a record gets, and more, is taken whole.
  std::string body(60000, 'b');
  EXPECT_EQ(ReadBytes(Line("current", head + "\tt\t" + body) + "\n").current,
            (Records{{5, 9, 1, true, "t", body}}));
}

TEST_F(EntrySidecarTest, ACutFileKeepsTheRecordsItHoldsWhole) {
  const Sidecar written = SampleSidecar();
  WriteSidecar(folder_, written);
  const std::string bytes = FileBytes(File(SidecarFileName));
  // Where each record's line ends, CR and LF aside: lines 0 and 1 open the file, the
  // separator comes after the current records.
  std::vector<std::size_t> ends;
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
    ends.push_back(bytes[at - 1] == '\r' ? at - 1 : at);
  ends.push_back(bytes.size());
  const std::size_t current = written.current.size(), previous = written.previous.size();
  ASSERT_EQ(ends.size(), 2 + current + 1 + previous + 1);

  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    Sidecar expected;
    for (std::size_t i = 0; i < current; ++i)
      if (ends[2 + i] <= cut) expected.current.push_back(written.current[i]);
    for (std::size_t i = 0; i < previous; ++i)
      if (ends[3 + current + i] <= cut) expected.previous.push_back(written.previous[i]);
    Sidecar read = ReadBytes(bytes.substr(0, cut));
    ASSERT_EQ(read.current, expected.current) << "cut at " << cut;
    ASSERT_EQ(read.previous, expected.previous) << "cut at " << cut;
  }
}

TEST_F(EntrySidecarTest, AScribbledByteLosesOnlyTheRecordsOfItsLine) {
  const Sidecar written = SampleSidecar();
  WriteSidecar(folder_, written);
  const std::string bytes = FileBytes(File(SidecarFileName));
  const std::size_t separator = bytes.find("\nprevious\n");
  const std::size_t all = written.current.size() + written.previous.size();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (char scribble :
         {'\n', '\t', '\\', 'x', static_cast<char>(bytes[at] ^ 0x01), static_cast<char>(0xc5)}) {
      if (scribble == bytes[at]) continue;
      std::string changed = bytes;
      changed[at] = scribble;
      Sidecar read = ReadBytes(changed);
      ASSERT_TRUE(IsSubsequence(read.current, written.current)) << at << " " << int{scribble};
      ASSERT_TRUE(IsSubsequence(read.previous, written.previous)) << at << " " << int{scribble};
      // A byte changed joins two lines at most; in the separator, the previous records go.
      std::size_t lost = all - read.current.size() - read.previous.size();
      if (at >= separator && at <= separator + 9)
        EXPECT_EQ(read.previous.size(), 0u) << at;
      else
        EXPECT_LE(lost, 2u) << at << " " << int{scribble};
    }
  }
}

TEST_F(EntrySidecarTest, FindRecordPrefersTheNumberThenAUniqueHash) {
  Sidecar sidecar;
  sidecar.current = {{1, 11, 0xa, false, "", ""},
                     {2, 12, 0xb, false, "", ""},
                     {3, 13, 0xc, false, "", ""},
                     {4, 14, 0xc, false, "", ""},
                     {10, 20, 0x10, false, "", ""}};
  sidecar.previous = {{2, 22, 0xb, false, "", ""},
                      {5, 25, 0xe, false, "", ""},
                      {6, 26, 0xa, false, "", ""},
                      {7, 27, 0xf, false, "", ""},
                      {8, 28, 0xf, false, "", ""}};
  const struct {
    const char* what;
    int number;
    std::uint64_t hash;
    std::uint64_t id;  // 0: none
  } cases[] = {
      {"number and hash", 1, 0xa, 11},
      {"number and hash, current before previous", 2, 0xb, 12},
      {"number and hash in previous", 6, 0xa, 26},
      {"number and hash where the hash is shared", 4, 0xc, 14},
      {"a moved entry of current", 3, 0x10, 20},
      {"a moved entry of previous", 1, 0xe, 25},
      {"a hash two of current share", 5, 0xc, 0},
      {"a hash two of previous share", 1, 0xf, 0},
      {"a hash current and previous share", 3, 0xb, 0},
      {"another hash current and previous share", 9, 0xa, 0},
      {"no such hash", 1, 0xd, 0},
  };
  for (const auto& c : cases) {
    const SidecarRecord* found = FindRecord(sidecar, c.number, c.hash);
    EXPECT_EQ(found ? found->id : 0, c.id) << c.what;
  }
  EXPECT_EQ(FindRecord(sidecar, 2, 0xb), &sidecar.current[1]) << "the record itself";
  EXPECT_EQ(FindRecord(Sidecar{}, 1, 0xa), nullptr);
}

TEST_F(EntrySidecarTest, AFailedWriteLeavesTheOldFile) {
  WriteSidecar(folder_, SampleSidecar());
  const std::string old = FileBytes(File(SidecarFileName));
  Sidecar changed{{TextRecord(1, 5, "nowy", "tekst")}, {}};
  const struct {
    Call call;
    int nth;
    int error;
  } cases[] = {
      {Call::Open, 1, EMFILE}, {Call::ChangeMode, 1, EPERM}, {Call::Write, 1, ENOSPC},
      {Call::Sync, 1, EIO},    {Call::Close, 1, EIO},        {Call::Rename, 1, EACCES},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, c.nth, c.error);
    try {
      WriteSidecar(DataFolder(dir_.Path(), faults), changed);
      ADD_FAILURE() << "no error for call " << static_cast<int>(c.call);
    } catch (const IoError& e) {
      EXPECT_EQ(e.Errno(), c.error);
      EXPECT_EQ(e.Path(), File(SidecarFileName));
    }
    EXPECT_EQ(FileBytes(File(SidecarFileName)), old) << static_cast<int>(c.call);
    EXPECT_EQ(ListDirectory(dir_.Path()), SidecarFileName) << static_cast<int>(c.call);
  }
  // A half-done write too.
  FaultyFileSystem faults;
  faults.ShortenWrite(1);
  faults.Fail(Call::Write, 2, ENOSPC);
  EXPECT_THROW(WriteSidecar(DataFolder(dir_.Path(), faults), changed), IoError);
  EXPECT_EQ(FileBytes(File(SidecarFileName)), old);
  EXPECT_EQ(ListDirectory(dir_.Path()), SidecarFileName);
}

TEST_F(EntrySidecarTest, AFileThatCannotBeReadThrows) {
  WriteSidecar(folder_, SampleSidecar());
  for (Call call : {Call::Open, Call::Read}) {
    FaultyFileSystem faults;
    faults.Fail(call, 1, EIO);
    try {
      ReadSidecar(DataFolder(dir_.Path(), faults));
      ADD_FAILURE() << "no error for call " << static_cast<int>(call);
    } catch (const IoError& e) {
      EXPECT_EQ(e.Errno(), EIO);
      EXPECT_EQ(e.Path(), File(SidecarFileName));
    }
  }
  ASSERT_EQ(std::remove(File(SidecarFileName).c_str()), 0);
  ASSERT_EQ(mkdir(File(SidecarFileName).c_str(), 0700), 0);
  EXPECT_THROW(ReadSidecar(folder_), IoError) << "a folder in its place";
}

TEST(EntryHashTest, TellsTitleFromBody) {
  EXPECT_NE(EntryHash("ab", "c"), EntryHash("a", "bc"));
  EXPECT_NE(EntryHash("abc", ""), EntryHash("", "abc"));
  EXPECT_NE(EntryHash("", ""), EntryHash(std::string_view("\0", 1), ""));
  EXPECT_NE(EntryHash("a", "b\r\nc"), EntryHash("a", "b\nc"));
  EXPECT_EQ(EntryHash("Title \xe9", "body"), EntryHash("Title \xe9", "body"));
  // Sidecars on disk hold these hashes: the same entry must hash the same in every version.
  EXPECT_EQ(EntryHash("Greeting", "Hello\r\nWorld"), 4279227192019206407ull);
}
