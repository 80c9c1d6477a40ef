// The data of one entry of a tar, cpio, 7z, ISO or Debian archive for the file view, read
// through the same calls the view makes (OpenContent on an archive side): archives made by
// the system's tools from a tree the test writes, every kind giving the bytes of the file,
// links giving the bytes of the file they name, leading folders left out as the set was
// read, and each failure its message. A case whose tool is missing is skipped.
#include "sources/archive_entry_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/file_set.h"
#include "sources/content_source.h"
#include "support/file_contents.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;

std::string ReadAll(ContentStream& stream) {
  std::string out;
  char buffer[3000];  // not a divisor of any block size, so reads end mid-block
  for (;;) {
    const int64_t got = stream.Read(buffer, sizeof buffer);
    EXPECT_GE(got, 0) << stream.Error();
    if (got <= 0) return out;
    out.append(buffer, static_cast<size_t>(got));
  }
}

// project-1.4/ with a large file, a small one, an empty one, a hard link, symbolic links to
// a file (directly and through a link to its folder), to a folder and to nothing.
class ArchiveEntryStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fsys::temp_directory_path() / "vantorel-entry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fsys::path top = dir_ / "project-1.4";
    fsys::create_directories(top / "src" / "deep");
    for (int i = 0; big_.size() < 900 * 1024; ++i) big_ += "line " + std::to_string(i * 7919 % 100003) + "\n";
    Write("src/deep/big.txt", big_);
    Write("README", "read me\n");
    Write("empty", "");
    fsys::create_hard_link(top / "README", top / "README.hard");
    fsys::create_symlink("deep/big.txt", top / "src" / "big-link");
    fsys::create_symlink("src", top / "source");
    fsys::create_symlink("../source/deep/big.txt", top / "src" / "through-folder-link");
    fsys::create_symlink("nowhere.txt", top / "dangling");
  }
  void TearDown() override { fsys::remove_all(dir_); }

  void Write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ / "project-1.4" / name, std::ios::binary) << data;
  }
  // Runs command in dir_, which holds project-1.4.
  void Shell(const std::string& command) {
    const std::string line = "cd '" + dir_.string() + "' && { " + command + " ; } >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
  ContentSide Side(const std::string& archive, const std::string& name, int strip = 1) const {
    ContentSide side;
    side.Kind = KindArchive;
    side.Source = (dir_ / archive).string();
    side.Name = name;
    side.Present = true;
    side.StripFolders = strip;
    return side;
  }
  // The bytes the view reads for name, or the error prefixed with "error: ".
  std::string View(const ContentSide& side) {
    std::string error;
    auto stream = OpenContent(*env_.Fs, side, error);
    if (!stream) return "error: " + error;
    return ReadAll(*stream);
  }

  test::TestEnv env_;
  fsys::path dir_;
  std::string big_;
};

struct KindCase {
  const char* Label;
  const char* Tool;
  const char* Command;  // run in the folder holding project-1.4; writes a
  bool HardLinks;       // the format keeps hard links as links
};

const KindCase kKinds[] = {
    {"tar", "tar", "tar -cf a project-1.4", true},
    {"tar_gz", "gzip", "tar -czf a project-1.4", true},
    {"tar_xz", "xz", "tar -cJf a project-1.4", true},
    {"tar_zst", "zstd", "tar --zstd -cf a project-1.4", true},
    {"pzstd_frames", "pzstd", "tar -cf - project-1.4 | pzstd -q -p 2 > a", true},
    {"cpio_newc", "cpio", "find project-1.4 | cpio -o -H newc > a", true},
    {"seven_zip", "7z", "7z a -snl a.7z project-1.4 && mv a.7z a", false},
    {"iso", "xorriso", "xorriso -as mkisofs -R -J -o a project-1.4", false},
};

class ArchiveEntryKinds : public ArchiveEntryStreamTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ArchiveEntryKinds, EveryEntryGivesTheBytesOfItsFile) {
  const KindCase& c = GetParam();
  if (!test::HaveTool(c.Tool)) GTEST_SKIP() << c.Tool << " is not installed";
  Shell(c.Command);
  // An ISO image holds the folder's contents, not the folder.
  const int strip = std::string(c.Label) == "iso" ? 0 : 1;
  EXPECT_EQ(View(Side("a", "src/deep/big.txt", strip)), big_);
  EXPECT_EQ(View(Side("a", "README", strip)), "read me\n");
  EXPECT_EQ(View(Side("a", "empty", strip)), "");
  EXPECT_EQ(View(Side("a", "README.hard", strip)), "read me\n");
  EXPECT_EQ(View(Side("a", "src/big-link", strip)), big_);
  EXPECT_EQ(View(Side("a", "src/through-folder-link", strip)), big_);
  EXPECT_EQ(View(Side("a", "src/nothing.txt", strip)),
            "error: the archive holds no entry \"src/nothing.txt\"");
  EXPECT_EQ(View(Side("a", "dangling", strip)),
            "error: \"" + std::string(strip ? "project-1.4/" : "") +
                "dangling\" is a link to nowhere.txt, which is not a file of the archive");

  // The prefix and range reads of the view, across the archive's blocks.
  std::string range, error;
  ContentReader reader;
  ASSERT_TRUE(reader.Open(*env_.Fs, Side("a", "src/deep/big.txt", strip), error)) << error;
  ASSERT_TRUE(reader.ReadPast(5000, error)) << error;
  bool cut = false;
  EXPECT_EQ(reader.Prefix(5000, cut), big_.substr(0, 5000));
  EXPECT_TRUE(cut);
  EXPECT_EQ(ReadAll(*reader.Replay()), big_);
  ASSERT_TRUE(ReadContentRange(*env_.Fs, Side("a", "src/deep/big.txt", strip), 600000, 300, range, error))
      << error;
  EXPECT_EQ(range, big_.substr(600000, 300));
}

INSTANTIATE_TEST_SUITE_P(Tools, ArchiveEntryKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(ArchiveEntryStreamTest, NamesAreMatchedAsTheRowsWereMade) {
  Shell("tar -czf a.tgz project-1.4");
  // Read without stripping, the rows keep the top folder.
  EXPECT_EQ(View(Side("a.tgz", "project-1.4/README", 0)), "read me\n");
  EXPECT_EQ(View(Side("a.tgz", "README", 0)), "read me\n") << "a row without its path, by its last part";
  EXPECT_EQ(View(Side("a.tgz", "deep/big.txt", 2)), big_);
  EXPECT_EQ(View(Side("a.tgz", "project-1.4/README", 1)),
            "error: the archive holds no entry \"project-1.4/README\"");
  // Stored names are normalised as the reader's are: "./" and "/" in front.
  Shell("cd project-1.4 && tar -cf ../dot.tar ./README ./src/deep/big.txt");
  EXPECT_EQ(View(Side("dot.tar", "README", 0)), "read me\n");
  EXPECT_EQ(View(Side("dot.tar", "src/deep/big.txt", 0)), big_);
}

TEST_F(ArchiveEntryStreamTest, DebianPackageEntriesComeFromItsDataMember) {
  if (!test::HaveTool("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  fsys::create_directories(dir_ / "pkg" / "DEBIAN");
  fsys::create_directories(dir_ / "pkg" / "usr" / "share" / "doc");
  std::ofstream(dir_ / "pkg" / "DEBIAN" / "control") << "Package: t\nVersion: 1\nArchitecture: all\n"
                                                        "Maintainer: t <t@t>\nDescription: t\n";
  std::ofstream(dir_ / "pkg" / "usr" / "share" / "doc" / "notes", std::ios::binary) << big_;
  Shell("dpkg-deb -Zxz --root-owner-group -b pkg t.deb");
  EXPECT_EQ(View(Side("t.deb", "usr/share/doc/notes", 0)), big_);
  EXPECT_EQ(View(Side("t.deb", "control", 0)), "error: the archive holds no entry \"control\"")
      << "the control member is not part of the set";
}

TEST_F(ArchiveEntryStreamTest, FailuresSayWhy) {
  Shell(
      "tar -czf a.tgz project-1.4 && head -c 3000 a.tgz > cut.tgz && echo 'plain words' > note.txt"
      " && gzip -k note.txt");
  const std::string cut = View(Side("cut.tgz", "src/deep/big.txt"));
  EXPECT_EQ(cut.rfind("error: ", 0), 0u) << "a truncated archive is an error";
  EXPECT_NE(cut, "error: ");
  EXPECT_EQ(
      View(Side("note.txt.gz", "note.txt", 0)),
      "error: the gzip data holds no archive (tar, cpio, ...) : a single compressed file is not a set of "
      "files");
  EXPECT_EQ(View(Side("missing.tgz", "README")).rfind("error: ", 0), 0u);
  // The view's cancel is asked between entries on the way to the wanted one.
  int asked = 0;
  ContentSide stopping = Side("a.tgz", "src/deep/big.txt");
  stopping.Stopped = [&asked] { return ++asked > 2; };
  EXPECT_EQ(View(stopping), "error: cancelled");
  EXPECT_EQ(asked, 3);
  if (test::HaveTool("7z")) {
    Shell("7z a -pSecret a.7z project-1.4/README");
    EXPECT_EQ(View(Side("a.7z", "README")),
              "error: the entry \"project-1.4/README\" is encrypted; no password is asked for");
  }
}

TEST_F(ArchiveEntryStreamTest, ZipEntriesAreFoundAsTheirRowsWereMadeAndLinksFollowed) {
  if (!test::HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
  Shell("zip -q -r a.zip project-1.4");
  ContentSide side = Side("a.zip", "src/deep/big.txt");
  side.Kind = KindZip;
  EXPECT_EQ(View(side), big_);
  side.StripFolders = 0;
  EXPECT_EQ(View(side), "error: the archive holds no entry \"src/deep/big.txt\"");
  // Links stored as links (zip -y) show the file they name, as their rows' CRCs are its.
  Shell("zip -q -r -y links.zip project-1.4");
  for (const char* link : {"src/big-link", "src/through-folder-link"}) {
    ContentSide linked = Side("links.zip", link);
    linked.Kind = KindZip;
    EXPECT_EQ(View(linked), big_) << link;
  }
  ContentSide dangling = Side("links.zip", "dangling");
  dangling.Kind = KindZip;
  EXPECT_EQ(View(dangling),
            "error: \"project-1.4/dangling\" is a link to nowhere.txt, which is not a file of the archive");
}

}  // namespace
}  // namespace vantorel
