#include <gtest/gtest.h>

#include "platform/qt/Windows1252.h"

TEST(Windows1252, MapsTheCodePageBothWays) {
  EXPECT_EQ(FromWindows1252("caf\xe9 \x80 \x93q\x94 \x81"), QString::fromUtf8("café € “q” \u0081"));
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("café € “q” \u0081")), "caf\xe9 \x80 \x93q\x94 \x81");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("日本 \U0001F600 ok")), "?? ? ok");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("a\x1a"
                                            "b")),
            "ab");
  EXPECT_EQ(FromWindows1252("a\x1a"
                            "b\t"),
            QStringLiteral("ab\t"));
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 26) all += static_cast<char>(b);
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
}
