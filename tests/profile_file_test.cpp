#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <random>

#include "support/memory_file_system.h"

namespace vantorel {
namespace {

struct LookupCase {
  const char* Section;
  const char* Key;
  std::optional<std::string> Expected;
};

TEST(ProfileFileRead, FollowsTheProfileRules) {
  ProfileFile ini;
  ini.LoadText(
      "Orphan=before any section\r\n"
      "[Vantorel]\r\n"
      "AutoMode = Y \r\n"
      "autoMODE=N\r\n"
      "; Quick=Y is a comment\r\n"
      "just some words\r\n"
      "Empty=\r\n"
      "Spaced Key\t=\t a value with inner  blanks\t\r\n"
      "Equals=a=b=c\r\n"
      "[  display ]\n"
      "ColorSet=1\n"
      "[VANTOREL]\n"
      "Recurse=Y\n"
      "AutoMode=second section\n"
      "[Broken\n"
      "Lost=1\n");
  const LookupCase cases[] = {
      {"Vantorel", "AutoMode", "Y"},  // first match wins, value trimmed
      {"VANTOREL", "automode", "Y"},  // names match in any case
      {"Vantorel", "Quick", std::nullopt},
      {"Vantorel", "just some words", std::nullopt},
      {"Vantorel", "Empty", ""},  // present and empty is not absent
      {"Vantorel", "spaced key", "a value with inner  blanks"},
      {"Vantorel", "Equals", "a=b=c"},
      {"Display", "ColorSet", "1"},
      {" Display ", " ColorSet ", "1"},
      // Only the first section of a name counts.
      {"Vantorel", "Recurse", std::nullopt},
      {"", "Orphan", std::nullopt},
      {"Vantorel", "Orphan", std::nullopt},
      // A header without "]" is not a header: its keys belong to the section before.
      {"Broken", "Lost", std::nullopt},
      {"Missing", "AutoMode", std::nullopt},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(ini.GetString(c.Section, c.Key), c.Expected) << c.Section << " / " << c.Key;
  }
  EXPECT_TRUE(ini.HasSection("DISPLAY"));
  EXPECT_FALSE(ini.HasSection("Broken"));
  EXPECT_EQ(ini.KeyNames("vantorel"),
            (std::vector<std::string>{"AutoMode", "Empty", "Spaced Key", "Equals"}));
  EXPECT_TRUE(ini.KeyNames("Nowhere").empty());
}

TEST(ProfileFileRead, SurvivesGarbage) {
  std::string text = "[A]\nk1=v1\n";
  text += std::string(10 * 1024 * 1024, 'x');  // one 10 MB line
  text += "\n";
  std::mt19937 random(7);
  std::string binary(200000, '\0');
  for (char& c : binary) c = static_cast<char>(random() & 0xFF);
  text += binary;
  text += "\n[B]\nk2 = v2\n";
  text += "long=" + std::string(3 * 1024 * 1024, 'y') + "\n";

  ProfileFile ini;
  ini.LoadText(text);
  EXPECT_EQ(ini.GetString("A", "k1"), "v1");
  // The random bytes may hold a "[B]" of their own only with negligible chance; the
  // seed is fixed, so the result is the same on every run.
  EXPECT_EQ(ini.GetString("B", "K2"), "v2");
  ASSERT_TRUE(ini.GetString("B", "long").has_value());
  EXPECT_EQ(ini.GetString("B", "long")->size(), 3u * 1024 * 1024);

  ProfileFile noSections;
  noSections.LoadText("a=1\nb=2\n\x01\x02\x03");
  EXPECT_FALSE(noSections.GetString("", "a").has_value());
  EXPECT_TRUE(noSections.KeyNames("").empty());
  // A file of nothing but NUL bytes is empty for every lookup, and can be written to.
  ProfileFile nuls;
  nuls.LoadText(std::string(1000, '\0'));
  EXPECT_TRUE(nuls.WriteString("S", "K", "V"));
  EXPECT_EQ(nuls.GetString("S", "K"), "V");
}

// A file saved by an editor that puts a UTF-8 byte-order mark in front keeps its first
// section; the mark is not written back.
TEST(ProfileFileRead, AByteOrderMarkDoesNotHideTheFirstSection) {
  ProfileFile ini;
  ini.LoadText("\xEF\xBB\xBF[Options]\r\nRecurse=Y\r\n[Batch]\r\nAutoMode=N\r\n");
  EXPECT_EQ(ini.GetString("Options", "Recurse"), "Y");
  EXPECT_EQ(ini.GetString("Batch", "AutoMode"), "N");
  EXPECT_TRUE(ini.WriteString("Options", "Recurse", "N"));
  EXPECT_EQ(ini.KeyNames("Options"), std::vector<std::string>{"Recurse"});  // replaced, not added
  EXPECT_EQ(ini.ToText().rfind("[Options]", 0), 0u) << ini.ToText();
}

TEST(ProfileFileWrite, ReplacesAddsAndKeepsOtherLines) {
  ProfileFile ini;
  ini.LoadText(
      "; settings\n"
      "[Vantorel]\n"
      "  autoMode = N\n"
      "Quick=N\n"
      "noise without equals\n"
      "\n"
      "[Display]\n"
      "ColorSet=0\n");
  EXPECT_TRUE(ini.WriteString("VANTOREL", "AutoMode", "Y"));     // keeps the file's spelling
  EXPECT_TRUE(ini.WriteString("Vantorel", "Recurse", " Y "));    // added after the last key
  EXPECT_TRUE(ini.WriteString("History", "Dir0", "/home/me/"));  // new section at the end
  EXPECT_TRUE(ini.WriteString("History", "Dir1", "/tmp/"));
  EXPECT_EQ(ini.ToText(),
            "; settings\n"
            "[Vantorel]\n"
            "autoMode=Y\n"
            "Quick=N\n"
            "Recurse=Y\n"
            "noise without equals\n"
            "\n"
            "[Display]\n"
            "ColorSet=0\n"
            "\n"
            "[History]\n"
            "Dir0=/home/me/\n"
            "Dir1=/tmp/\n");
  EXPECT_EQ(ini.GetString("vantorel", "AUTOMODE"), "Y");
}

TEST(ProfileFileWrite, RefusesWhatWouldBreakTheFile) {
  ProfileFile ini;
  ini.LoadText("[S]\nK=old\n");
  const std::string before = ini.ToText();
  const struct {
    std::string Section, Key, Value;
  } bad[] = {
      {"S", "K", "line\nbreak"}, {"S", "K", "car\rriage"}, {"S", "K", std::string("n\0l", 3)},
      {"S", "K=2", "v"},         {"S", "", "v"},           {"", "K", "v"},
      {"S]", "K", "v"},          {"S", ";K", "v"},         {"S", "[K", "v"},
      {"S\n[Evil]", "K", "v"},   {"S", "K\nEvil=1", "v"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(ini.WriteString(b.Section, b.Key, b.Value)) << b.Section << "/" << b.Key << "/" << b.Value;
  }
  EXPECT_EQ(ini.ToText(), before);
  EXPECT_EQ(ini.GetString("S", "K"), "old");
}

TEST(ProfileFileWrite, DeleteSectionRemovesEveryCopy) {
  ProfileFile ini;
  ini.LoadText("[Keep]\na=1\n[Vantorel]\nAutoMode=Y\n[vantorel]\nQuick=Y\n[Keep2]\nb=2\n");
  EXPECT_TRUE(ini.DeleteSection("VANTOREL"));
  EXPECT_FALSE(ini.HasSection("Vantorel"));
  EXPECT_EQ(ini.ToText(), "[Keep]\na=1\n[Keep2]\nb=2\n");
  EXPECT_FALSE(ini.DeleteSection("Vantorel"));
}

TEST(ProfileFileDisk, LoadsAndSavesAtomically) {
  MemoryFileSystem fs;
  fs.AddDirectory("/cfg");
  ProfileFile ini;
  EXPECT_EQ(ini.Load(fs, "/cfg/Vantorel.ini"), ProfileLoad::Missing);
  ASSERT_TRUE(ini.WriteString("Vantorel", "AutoMode", "Y"));
  ASSERT_TRUE(ini.Save(fs, "/cfg/Vantorel.ini"));
  EXPECT_EQ(fs.Contents("/cfg/Vantorel.ini"), "[Vantorel]\nAutoMode=Y\n");

  ProfileFile again;
  EXPECT_EQ(again.Load(fs, "/cfg/Vantorel.ini"), ProfileLoad::Loaded);
  EXPECT_EQ(again.GetString("vantorel", "automode"), "Y");

  // A write that fails half-way leaves the old file whole, and no temporary file behind.
  ASSERT_TRUE(again.WriteString("Display", "DisplayFontName", std::string(5000, 'F')));
  fs.SetDiskSpace(100);
  EXPECT_FALSE(again.Save(fs, "/cfg/Vantorel.ini"));
  EXPECT_EQ(fs.Contents("/cfg/Vantorel.ini"), "[Vantorel]\nAutoMode=Y\n");
  EXPECT_EQ(fs.AllPaths(), (std::vector<std::string>{"/", "/cfg", "/cfg/Vantorel.ini"}));
  fs.SetDiskSpace(-1);

  // A failing close (the final flush) also leaves the old file.
  fs.FailClose("/cfg/Vantorel.ini");
  EXPECT_FALSE(again.Save(fs, "/cfg/Vantorel.ini"));
  EXPECT_EQ(fs.Contents("/cfg/Vantorel.ini"), "[Vantorel]\nAutoMode=Y\n");

  // No folder: nothing can be written.
  EXPECT_FALSE(again.Save(fs, "/nowhere/Vantorel.ini"));
}

TEST(ProfileFileDisk, NeverWritesOverAFileItCouldNotRead) {
  MemoryFileSystem fs;
  fs.AddFile("/cfg/Vantorel.ini", "[Vantorel]\nQuick=Y\n");
  fs.FailOpen("/cfg/Vantorel.ini");
  ProfileFile ini;
  EXPECT_EQ(ini.Load(fs, "/cfg/Vantorel.ini"), ProfileLoad::Unreadable);
  EXPECT_FALSE(ini.GetString("Vantorel", "Quick").has_value());
  ASSERT_TRUE(ini.WriteString("Vantorel", "AutoMode", "N"));
  EXPECT_FALSE(ini.Save(fs, "/cfg/Vantorel.ini"));
  EXPECT_EQ(fs.Contents("/cfg/Vantorel.ini"), "[Vantorel]\nQuick=Y\n");

  fs.FailReadAt("/cfg/Vantorel.ini", 3);
  EXPECT_EQ(ini.Load(fs, "/cfg/Vantorel.ini"), ProfileLoad::Unreadable);

  fs.AddDirectory("/cfg/dir.ini");
  EXPECT_EQ(ini.Load(fs, "/cfg/dir.ini"), ProfileLoad::Unreadable);

  fs.AddFile("/cfg/huge.ini", std::string(ProfileFile::kMaxFileSize + 1, 'a'));
  EXPECT_EQ(ini.Load(fs, "/cfg/huge.ini"), ProfileLoad::Unreadable);
}

}  // namespace
}  // namespace vantorel
