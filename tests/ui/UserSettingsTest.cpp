#include "ui/UserSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include "support/ScratchDirectory.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

TEST(UserSettingsTest, ValuesOutliveTheObjectAndTheFileIsMadeWithItsFolder) {
  ScratchDirectory dir;
  const std::string path = dir.File("config/snipcard/snipcard.conf");
  {
    UserSettings fresh(Q(path));
    EXPECT_FALSE(fresh.Shortcut().isEmpty());
    EXPECT_TRUE(fresh.PasteIntoPreviousProgram());
    EXPECT_FALSE(fresh.KeepInTrayWhenClosed());
    EXPECT_FALSE(Exists(path));  // reading makes nothing
    EXPECT_TRUE(fresh.SetShortcut(QString()));
    EXPECT_TRUE(fresh.SetPasteIntoPreviousProgram(false));
    EXPECT_TRUE(fresh.SetKeepInTrayWhenClosed(true));
  }
  UserSettings again(Q(path));
  EXPECT_TRUE(again.Shortcut().isEmpty());  // turned off stays off
  EXPECT_FALSE(again.PasteIntoPreviousProgram());
  EXPECT_TRUE(again.KeepInTrayWhenClosed());
}

TEST(UserSettingsTest, AnUnreadableOrForeignFileGivesTheDefaults) {
  ScratchDirectory dir;
  for (const char* bytes :
       {"\x01\xff garbage\n[[[\n", "[Summon]\nPasteIntoPreviousProgram=perhaps\n"}) {
    PutFile(dir.File("snipcard.conf"), bytes);
    UserSettings settings(Q(dir.File("snipcard.conf")));
    EXPECT_FALSE(settings.Shortcut().isEmpty()) << bytes;
    EXPECT_FALSE(settings.KeepInTrayWhenClosed()) << bytes;
  }
}

TEST(UserSettingsTest, AFileThatCannotBeWrittenIsToldButTheValueHolds) {
  ScratchDirectory dir;
  // A plain file where the settings' folder should be: no user, root neither, can write there.
  PutFile(dir.File("snipcard"), "");
  UserSettings settings(Q(dir.File("snipcard/snipcard.conf")));
  EXPECT_FALSE(settings.SetKeepInTrayWhenClosed(true));
  EXPECT_TRUE(settings.KeepInTrayWhenClosed());
}

TEST(UserSettingsTest, TheFileLiesUnderTheUsersConfigFolder) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/somewhere/config");
  EXPECT_EQ(UserSettings::DefaultPath(),
            QStringLiteral("/somewhere/config/snipcard/snipcard.conf"));
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(UserSettings::DefaultPath(),
            QDir::homePath() + QStringLiteral("/.config/snipcard/snipcard.conf"));
  qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
