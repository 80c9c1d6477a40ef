// Archives made by the real tools (tar with every compressor, cpio, an ISO image, 7z)
// compared in automode with the tree they were made from, as a user does: every row
// Identical and exit 0; with one file changed in the tree, exactly that row differs;
// a damaged archive, an encrypted one and an entry named with ".." each say so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_rows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::WriteAll;

class ArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-e2e-archives-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    // The tree: files in nested folders, an empty file, a name with a blank and a
    // non-ASCII letter, a link to a file (read as that file on both sides) and a hidden
    // file (left out on both sides).
    WriteAll(Root / "tree/readme.txt", "read me\n");
    WriteAll(Root / "tree/sub/data.bin", std::string(70000, 'd') + "end");
    WriteAll(Root / "tree/sub/deep/notes caf\xc3\xa9.txt", "notes\n");
    WriteAll(Root / "tree/empty.txt", "");
    WriteAll(Root / "tree/.hidden", "not listed");
    fs::create_symlink("readme.txt", Root / "tree/link.txt");
    // The same tree with one file changed in place: same size.
    fs::copy(Root / "tree", Root / "changed", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    WriteAll(Root / "changed/sub/deep/notes caf\xc3\xa9.txt", "NOTES\n");
    // Every entry of both trees at one odd second.
    for (const char* tree : {"tree", "changed"}) {
      for (const auto& entry : fs::recursive_directory_iterator(Root / tree)) {
        struct timespec times[2] = {{1700000001, 0}, {1700000001, 0}};
        utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
      }
    }
  }
  void TearDown() override { fs::remove_all(Root); }

  int Shell(const std::string& command) {
    return std::system(("cd '" + Root.string() + "' && ( " + command + " ) >/dev/null 2>&1").c_str());
  }

  test::ProgramResult Vantorel(const std::vector<std::string>& args) {
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), (Root / "cfg").string());
  }

  fs::path Root;
};

TEST_F(ArchivesTest, EveryKindComparesWithItsTreeAndFindsTheChangedFile) {
  struct Case {
    const char* Name;
    const char* Tool;
    const char* Make;  // run in Root, makes Name from tree/
  } cases[] = {
      {"t.tar", "tar", "tar -cf t.tar -C tree ."},
      {"t.tgz", "gzip", "tar -czf t.tgz -C tree ."},
      {"t.tar.bz2", "bzip2", "tar -cjf t.tar.bz2 -C tree ."},
      {"t.tar.xz", "xz", "tar -cJf t.tar.xz -C tree ."},
      {"t.tar.lzma", "lzma", "tar --lzma -cf t.tar.lzma -C tree ."},
      {"t.bin", "zstd", "tar --zstd -cf t.bin -C tree ."},  // a tarball under any name
      {"t.tar.lz4", "lz4", "tar -I lz4 -cf t.tar.lz4 -C tree ."},
      {"t.pax", "tar", "tar --format=pax -cf t.pax -C tree ."},
      {"t.cpio", "cpio", "cd tree && find . | cpio -o -H newc > ../t.cpio"},
      {"t.iso", "xorriso", "xorriso -as mkisofs -R -J -quiet -o t.iso tree"},
      {"t.7z", "7z", "cd tree && 7z a -bd -snl ../t.7z ."},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!test::HaveTool(c.Tool)) continue;
    ASSERT_EQ(Shell(c.Make), 0) << c.Make;
    ++made;
    const test::ProgramResult same = Vantorel({"-A", "-R", "-Osame.dif", "tree", c.Name});
    EXPECT_EQ(same.Code, 0) << same.Err;
    const std::vector<std::string> rows = test::ReportRowLines(ReadAll(Root / "same.dif"));
    EXPECT_EQ(rows.size(), 5u) << ReadAll(Root / "same.dif");
    for (const std::string& row : rows) EXPECT_EQ(row.rfind("Same ", 0), 0u) << row;

    const test::ProgramResult changed = Vantorel({"-A", "-R", "-D", "-Ochanged.dif", "changed", c.Name});
    EXPECT_EQ(changed.Code, 2) << changed.Err;
    EXPECT_EQ(test::ReportRowLines(ReadAll(Root / "changed.dif")),
              std::vector<std::string>{"CRC differs                  sub/deep/notes caf\xc3\xa9.txt"});
  }
  EXPECT_GT(made, 0) << "no archive tool is installed";
}

// The archive reader is a module the program loads for an archive: a program whose module
// is missing says so for the archive, and still compares trees and ZIPs without it.
TEST_F(ArchivesTest, AProgramWithoutItsArchiveModuleSaysSoForAnArchiveOnly) {
  ASSERT_EQ(Shell("tar -czf t.tgz -C tree . && cd tree && zip -qry ../t.zip ."), 0);
  fs::create_directories(Root / "bin");
  fs::copy_file(VANTOREL_BINARY, Root / "bin/vantorel");
  fs::permissions(Root / "bin/vantorel", fs::perms::owner_all);
  const std::string alone = (Root / "bin/vantorel").string();
  const test::ProgramResult archive = test::RunProgram(alone, {"-A", "-R", "-Or.dif", "tree", "t.tgz"},
                                                       Root.string(), (Root / "cfg").string());
  EXPECT_EQ(archive.Code, 1) << archive.Err;
  EXPECT_NE(archive.Err.find("Error reading archive " + (Root / "t.tgz").string() +
                             " :\nthe archive part of Vantorel cannot be loaded : "),
            std::string::npos)
      << archive.Err;
  EXPECT_NE(archive.Err.find("vantorel-archive.so"), std::string::npos) << archive.Err;
  for (const char* other : {"tree", "t.zip"}) {
    const test::ProgramResult r = test::RunProgram(alone, {"-A", "-R", "-Or.dif", "tree", other},
                                                   Root.string(), (Root / "cfg").string());
    EXPECT_EQ(r.Code, 0) << other << "\n" << r.Err;
  }
}

TEST_F(ArchivesTest, TwoArchivesCompareLikeTwoTrees) {
  if (!test::HaveTool("xz") || !test::HaveTool("zstd")) GTEST_SKIP() << "xz or zstd is not installed";
  ASSERT_EQ(Shell("tar -cJf old.tar.xz -C tree . && tar --zstd -cf new.tar.zst -C changed ."), 0);
  const test::ProgramResult r = Vantorel({"-A", "-R", "-D", "-Or.dif", "new.tar.zst", "old.tar.xz"});
  EXPECT_EQ(r.Code, 2) << r.Err;
  EXPECT_EQ(test::ReportRowLines(ReadAll(Root / "r.dif")),
            std::vector<std::string>{"CRC differs                  sub/deep/notes caf\xc3\xa9.txt"});
}

TEST_F(ArchivesTest, DamagedArchiveEndsWithItsMessageAndKeepsTheOldReport) {
  ASSERT_EQ(Shell("tar -czf t.tgz -C tree ."), 0);
  const auto size = fs::file_size(Root / "t.tgz");
  fs::resize_file(Root / "t.tgz", size / 2);  // the tail is gone
  WriteAll(Root / "r.dif", "the report of last night\r\n");
  const test::ProgramResult r = Vantorel({"-A", "-R", "-Or.dif", "tree", "t.tgz"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("Error reading archive"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("t.tgz"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadAll(Root / "r.dif"), "the report of last night\r\n");
}

// An encrypted 7z entry, and a ZIP entry under WinZip AES (which keeps no CRC in the
// record), are rows that cannot be read, never "CRC differs" and never a password question.
TEST_F(ArchivesTest, EncryptedEntriesAreUnreadableRowsNeverAPasswordQuestion) {
  if (!test::HaveTool("7z")) GTEST_SKIP() << "7z is not installed";
  const struct {
    std::string Archive;
    std::string Make;
  } cases[] = {
      {"t.7z", "cd tree && 7z a -bd -psecret ../t.7z readme.txt"},
      {"t.zip", "cd tree && 7z a -bd -tzip -psecret -mem=AES256 ../t.zip readme.txt"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Shell(c.Make), 0) << c.Make;
    const test::ProgramResult r = Vantorel({"-A", "-Or.dif", c.Archive, "tree"});
    EXPECT_EQ(r.Code, 2) << c.Archive << "\n" << r.Err;
    EXPECT_NE(r.Err.find("1 file could not be read"), std::string::npos) << r.Err;
    const std::string report = ReadAll(Root / "r.dif");
    ASSERT_FALSE(test::ReportRowLines(report).empty()) << c.Archive;
    EXPECT_NE(report.find("Unreadable"), std::string::npos) << report;
    EXPECT_EQ(report.find("CRC differs"), std::string::npos) << report;
  }
}

TEST_F(ArchivesTest, AnEntryThatLeadsOutOfTheTreeIsRefusedWithAWarning) {
  if (!test::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  ASSERT_EQ(Shell("python3 -c \"import tarfile, io\n"
                  "t = tarfile.open('evil.tar', 'w')\n"
                  "for name in ['../escape.txt', 'ok.txt']:\n"
                  "    data = b'x'\n"
                  "    info = tarfile.TarInfo(name); info.size = len(data); info.mtime = 1700000000\n"
                  "    t.addfile(info, io.BytesIO(data))\n"
                  "t.close()\""),
            0);
  const test::ProgramResult r = Vantorel({"-A", "-Or.dif", "evil.tar", "tree"});
  EXPECT_NE(r.Err.find("escape.txt"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("(..)"), std::string::npos) << r.Err;
  const std::string report = ReadAll(Root / "r.dif");
  EXPECT_NE(report.find("ok.txt"), std::string::npos) << report;
  EXPECT_EQ(report.find("escape.txt"), std::string::npos) << report;
  EXPECT_FALSE(fs::exists(Root.parent_path() / "escape.txt"));
}

// An archive whose files all lie in one top folder ("project-1.4/") lines up with the
// folder of the project once that top folder is stripped, for a tarball, a ZIP and a list
// alike; without the option, automode says which option would.
TEST_F(ArchivesTest, StripComponentsLinesATopFolderUpWithTheTree) {
  ASSERT_EQ(Shell("mkdir wrap && cp -a tree wrap/project-1.4"), 0);
  for (const auto& entry : fs::recursive_directory_iterator(Root / "wrap")) {
    struct timespec times[2] = {{1700000001, 0}, {1700000001, 0}};
    utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  ASSERT_EQ(Shell("tar -czf p.tgz -C wrap project-1.4"), 0);
  ASSERT_EQ(Shell("cd wrap && zip -qry ../p.zip project-1.4"), 0);
  ASSERT_EQ(Vantorel({"-A", "-L", "-R", "-Op.lst", "wrap"}).Code, 0);
  for (const char* archive : {"p.tgz", "p.zip", "p.lst"}) {
    SCOPED_TRACE(archive);
    const test::ProgramResult plain = Vantorel({"-A", "-R", "-Or.dif", archive, "tree"});
    EXPECT_EQ(plain.Code, 2);
    EXPECT_NE(plain.Err.find("lies in the folder \"project-1.4/\"; --strip-components=1"), std::string::npos)
        << plain.Err;
    const test::ProgramResult stripped =
        Vantorel({"-A", "-R", "--strip-components=1", "-Or.dif", archive, "tree"});
    EXPECT_EQ(stripped.Code, 0) << stripped.Err;
    EXPECT_EQ(stripped.Err.find("strip"), std::string::npos) << stripped.Err;
    EXPECT_EQ(test::ReportRowLines(ReadAll(Root / "r.dif")).size(), 5u) << ReadAll(Root / "r.dif");
  }
  const test::ProgramResult bad = Vantorel({"-A", "-R", "--strip-components=x", "-Or.dif", "p.tgz", "tree"});
  EXPECT_EQ(bad.Code, 1);
  EXPECT_NE(bad.Err.find("--strip-components : incorrect value specified : x"), std::string::npos) << bad.Err;
}

}  // namespace
}  // namespace vantorel
