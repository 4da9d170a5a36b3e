#include "platform/FileSnapshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/TextFile.h"
#include "support/ScratchDirectory.h"

namespace {

std::uint64_t HashInPieces(const std::string& bytes, std::size_t piece) {
  ContentHash hash;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  return hash.Value();
}

TEST(FileSnapshotTest, TheHashDependsOnTheBytesAloneNotOnThePieces) {
  const std::string text = "title    =Postal address\r\nbody     =street 12\r\n";
  for (std::size_t piece : {1u, 3u, 7u, 8u, 9u, 64u})
    EXPECT_EQ(HashInPieces(text, piece), HashInPieces(text, text.size())) << piece;
  // One letter changed, moved, or a zero byte added at the end: all tell.
  std::string other = text, swapped = text;
  other[12] = 'X';
  std::swap(swapped[10], swapped[11]);
  for (const std::string& changed : {other, swapped, text + std::string(1, '\0')})
    EXPECT_NE(HashInPieces(changed, 5), HashInPieces(text, 5));
}

TEST(FileSnapshotTest, AFileJustWrittenIsKnownByItsBytesWithoutReadingItBack) {
  ScratchDirectory dir;
  const std::string path = dir.File("scard.txt");
  TextFileWriter writer(PosixFiles());
  writer.Rewrite(path);
  writer.WriteLine("line one");
  writer.WriteLine("line two");
  writer.Close();
  std::optional<FileSnapshot> written = writer.Written();
  std::optional<FileSnapshot> read = CurrentSnapshot(PosixFiles(), path);
  ASSERT_TRUE(written && read && written->content && read->content);
  EXPECT_EQ(*written->content, *read->content);
  EXPECT_TRUE(SameSnapshot(PosixFiles(), path, *written, *read));
  EXPECT_FALSE(TimeStampSettled(*written));

  // The same size and time stamp, other bytes: only the hash tells.
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  PutFile(path, "line One\r\nline two\r\n");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_FALSE(SameSnapshot(PosixFiles(), path, *written, *CurrentSnapshot(PosixFiles(), path)));
  EXPECT_FALSE(CurrentSnapshot(PosixFiles(), dir.File("missing")).has_value());
}

}  // namespace
