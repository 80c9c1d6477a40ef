// The archive reader on archives made by the system's own tools from a tree the test
// writes: every format gives the same files with the same sizes, times and CRCs, links
// are read as the files they name, and a broken archive gives one message naming the
// archive and the entry where reading stopped. A case whose tool is missing is skipped.
#include "sources/archive_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/file_system.h"
#include "sources/crc.h"
#include "support/file_contents.h"
#include "support/memory_file_system.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;

// The time stamp SetUp puts on the whole tree. It lies in the past, so an entry that took the time
// of the run instead of the stored one fails the comparison.
constexpr int64_t kTime = 1700000000;

// Crc32Update carries the raw running value, so the usual CRC-32 start of all ones and the final
// inversion are applied here. The result is comparable with the Crc of an entry.
uint32_t CrcOf(const std::string& data) { return ~Crc32Update(0xFFFFFFFF, data.data(), data.size()); }

// Files is keyed by name, so a second entry of the same name would replace the first unseen. Calls
// counts every callback, and comparing it with Files.size() brings such a repeat to light.
struct Result {
  ArchiveReadStatus Status;
  std::map<std::string, ArchiveEntry> Files;
  int Calls = 0;
};

// Runs ReadArchive to its end and copies each entry out of the callback. Entries handed on before
// a failure stay in the result, which lets a test check both the status and what came before the
// break.
Result Read(FileSystem& fs, const std::string& path, ArchiveReadOptions options = {}) {
  Result result;
  result.Status = ReadArchive(fs, path, options, [&](const ArchiveEntry& e) {
    ++result.Calls;
    result.Files[e.Name] = e;
  });
  return result;
}

// A temporary folder with a small tree in "tree": files at several depths, an empty file,
// a hidden file, and symbolic links to a file, to a directory and to nothing.
class ArchiveTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, which is why it gets the string's own buffer and
    // why pattern holds the real folder name afterwards.
    std::string pattern = (fsys::temp_directory_path() / "vantorel-archive-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    tree_ = dir_ / "tree";
    fsys::create_directories(tree_ / "sub" / "deeper");
    Write("top.txt", top_);
    Write("sub/inner.bin", inner_);
    Write("sub/deeper/empty.txt", "");
    Write(".hidden", "h");
    fsys::create_symlink("sub/inner.bin", tree_ / "link-to-file");
    fsys::create_symlink("sub", tree_ / "link-to-dir");
    fsys::create_symlink("missing.txt", tree_ / "dangling");
    // This comes after all the writes, as each of them would set a new time. The -h stamps a link
    // itself; without it touch would follow "dangling" and create missing.txt, and the link would
    // no longer be broken. Files that a test adds later keep the time of their writing unless it
    // stamps them too.
    Shell("find . -exec touch -h -d @" + std::to_string(kTime) + " {} +");
    fs_ = CreateHostFileSystem();
  }
  // googletest runs this after a failed test as well, so the temporary folder goes in either case.
  void TearDown() override { fsys::remove_all(dir_); }

  void Write(const std::string& name, const std::string& data) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so a
    // command started next sees the whole file. The folder of name must exist already, as opening
    // a stream creates none.
    std::ofstream(tree_ / name, std::ios::binary) << data;
  }
  // Runs command in the tree folder; the archive it makes goes beside the tree.
  void Shell(const std::string& command) {
    // The braces make the redirection cover the whole command, even a pipeline or a list joined by
    // &&. The shell needs the blank after "{" and the ";" before "}".
    const std::string line = "cd '" + tree_.string() + "' && { " + command + " ; } >/dev/null 2>&1";
    // A fatal assertion in a helper leaves only the helper. After a failed command the calling
    // test goes on, with the failure already recorded.
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
  // Matches the "../a" of the commands, which run inside the tree. Keeping the archive out of the
  // tree keeps it from being packed into itself.
  std::string Archive(const std::string& name) const { return (dir_ / name).string(); }

  // The reader hands on entries and not their bytes, so the contents are compared through size and
  // CRC. The ASSERT on the iterator has to come first, since the lines below dereference it.
  void ExpectFile(const Result& r, const std::string& name, const std::string& data) {
    auto it = r.Files.find(name);
    ASSERT_NE(it, r.Files.end()) << name;
    EXPECT_EQ(it->second.Size, static_cast<int64_t>(data.size())) << name;
    EXPECT_EQ(it->second.Crc, CrcOf(data)) << name;
    EXPECT_FALSE(it->second.Unreadable) << name << ": " << it->second.Problem;
  }

  fsys::path dir_;
  fsys::path tree_;
  std::unique_ptr<FileSystem> fs_;
  const std::string top_ = "hello, archive\n";
  // 70000 bytes with a pattern that repeats after 2048, so the data is not constant but still
  // compresses. The first bytes are 0x00, 0xDD (7919 >> 3 is 989, low byte 221) and 0xBB. The
  // largest product, 69999 * 7919, is about 554 million and fits an int.
  const std::string inner_ = [] {
    std::string s;
    for (int i = 0; i < 70000; ++i) s += static_cast<char>((i * 7919) >> 3);
    return s;
  }();
};

// One row of the format table. The test body reads the two flags to decide which checks apply, so
// a format that can't keep links or exact times can be added without weakening the others.
struct FormatCase {
  const char* Label;
  const char* Tool;     // needed besides tar
  const char* Command;  // run in the tree; writes ../a
  bool Links;           // the format stores symbolic links
  bool ExactTime;       // the format stores the time in seconds (not DOS time, not local time)
};

// Each command leaves its archive under the bare name "a", so the name gives the reader no hint of
// the format. 7z is given a name with its extension, and the file is renamed afterwards for the
// same reason.
const FormatCase kFormats[] = {
    {"gnu_tar", "tar", "tar --format=gnu -cf ../a .", true, true},
    {"ustar", "tar", "tar --format=ustar -cf ../a .", true, true},
    {"pax", "tar", "tar --format=pax -cf ../a .", true, true},
    {"tar_gz", "gzip", "tar -czf ../a .", true, true},
    {"tar_bz2", "bzip2", "tar -cjf ../a .", true, true},
    {"tar_xz", "xz", "tar -cJf ../a .", true, true},
    {"tar_lzma", "lzma", "tar --lzma -cf ../a .", true, true},
    {"tar_zst", "zstd", "tar --zstd -cf ../a .", true, true},
    {"tar_lz4", "lz4", "tar -I lz4 -cf ../a .", true, true},
    {"cpio_newc", "cpio", "find . | cpio -o -H newc > ../a", true, true},
    {"cpio_odc", "cpio", "find . | cpio -o -H odc > ../a", true, true},
    {"cpio_crc", "cpio", "find . | cpio -o -H crc > ../a", true, true},
    {"cpio_bin", "cpio", "find . | cpio -o -H bin > ../a", true, true},
    {"iso_rock_ridge_joliet", "xorriso", "xorriso -as mkisofs -R -J -o ../a .", true, true},
    {"seven_zip", "7z", "7z a -snl ../a.7z . && mv ../a.7z ../a", true, true},
};

// Joins the tree fixture with the table. Every format gets a fresh tree of its own, so no archive
// of an earlier case can be read by mistake.
class ArchiveFormats : public ArchiveTree, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ArchiveFormats, EveryFormatGivesTheSameFiles) {
  const FormatCase& c = GetParam();
  // The skip returns from the test body at once, so nothing below runs without the tool.
  if (!test::HaveTool(c.Tool)) GTEST_SKIP() << c.Tool << " is not installed";
  Shell(c.Command);
  const Result r = Read(*fs_, Archive("a"));
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  ExpectFile(r, "top.txt", top_);
  ExpectFile(r, "sub/inner.bin", inner_);
  ExpectFile(r, "sub/deeper/empty.txt", "");
  ExpectFile(r, ".hidden", "h");
  // Bit 0x02 of Attr goes with the leading dot of the name: set for ".hidden", clear for
  // "top.txt".
  EXPECT_EQ(r.Files.at(".hidden").Attr & 0x02, 0x02);
  EXPECT_EQ(r.Files.at("top.txt").Attr & 0x02, 0);
  if (c.ExactTime) {
    EXPECT_EQ(r.Files.at("sub/inner.bin").Seconds, kTime);
  }
  EXPECT_FALSE(r.Files.count("sub")) << "a directory is no file";
  EXPECT_FALSE(r.Files.count("sub/deeper"));
  // A link takes the size, CRC and time of its target. One to a directory leaves no row, while one
  // to nothing leaves an unreadable row with a CRC of 0, so a broken link is not lost silently.
  if (c.Links) {
    ExpectFile(r, "link-to-file", inner_);  // read as the file it names
    EXPECT_EQ(r.Files.at("link-to-file").Seconds, kTime);
    EXPECT_FALSE(r.Files.count("link-to-dir")) << "a link to a directory is no file";
    ASSERT_TRUE(r.Files.count("dangling"));
    EXPECT_TRUE(r.Files.at("dangling").Unreadable);
    EXPECT_EQ(r.Files.at("dangling").Crc, 0u);
    // Four regular files (top.txt, sub/inner.bin, sub/deeper/empty.txt, .hidden) plus link-to-file
    // and dangling make six. The three directories, counting the top one, and link-to-dir add
    // nothing.
    EXPECT_EQ(r.Files.size(), 6u);
  }
  EXPECT_EQ(r.Calls, static_cast<int>(r.Files.size())) << "each file is handed on once";
}

// The label becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tools, ArchiveFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(ArchiveTree, QuickReadGivesSizesWithoutCrcs) {
  Shell("tar -czf ../a .");
  ArchiveReadOptions quick;
  // With Crcs off the Crc field stays 0 while sizes are still filled in, also for a link, which
  // shows the size of its target and not the length of the stored path.
  quick.Crcs = false;
  const Result r = Read(*fs_, Archive("a"), quick);
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  EXPECT_EQ(r.Files.at("sub/inner.bin").Size, static_cast<int64_t>(inner_.size()));
  EXPECT_EQ(r.Files.at("sub/inner.bin").Crc, 0u);
  EXPECT_EQ(r.Files.at("link-to-file").Size, static_cast<int64_t>(inner_.size()));
}

// The CRCs hashed on the second thread, with small buffers that the data of one file
// spans and that hold the data of many small files, are those of the contents, handed on
// in archive order.
TEST_F(ArchiveTree, CrcsHashedBesideTheReadAreTheContents) {
  std::map<std::string, std::string> contents;
  // The sizes lie around the 4096-byte block set below: one byte less, exact and one more. 70000
  // bytes need 18 blocks and 300000 need 74, while several of the tiny files fit in one. Forty
  // files over eight sizes use each size five times.
  const size_t sizes[] = {0, 1, 511, 4095, 4096, 4097, 70000, 300000};
  for (size_t i = 0; i < 40; ++i) {
    std::string data(sizes[i % std::size(sizes)], '\0');
    // The term i * 7 shifts the pattern from file to file, so files of equal size differ and
    // swapped CRCs are noticed: the single byte of f1 is 7 >> 2 = 1, that of f9 is 63 >> 2 = 15.
    for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<char>((j * 131 + i * 7) >> 2);
    const std::string name = "many/f" + std::to_string(i);
    contents[name] = data;
  }
  fsys::create_directories(tree_ / "many");
  for (const auto& [name, data] : contents) Write(name, data);
  Shell("tar -czf ../a many");
  // The same archive is read with hashing on the second thread and then on the reading thread;
  // both must give the same rows in the same order.
  for (const bool overlap : {true, false}) {
    ArchiveReadOptions options;
    options.BlockSize = 4096;
    options.OverlapCrc = overlap;
    std::vector<std::string> order;
    Result r;
    // ReadArchive is called directly because Read keeps the entries in a map, which sorts them by
    // name and loses the order of the callbacks.
    r.Status = ReadArchive(*fs_, Archive("a"), options, [&](const ArchiveEntry& e) {
      order.push_back(e.Name);
      r.Files[e.Name] = e;
    });
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    SCOPED_TRACE(overlap ? "second thread" : "reading thread");
    for (const auto& [name, data] : contents) ExpectFile(r, name, data);
    // tar lists the names in archive order, and grep drops the directories, whose names end in a
    // slash. That list is what the callbacks must follow, since the order in which tar walks the
    // folder is not the order of the numbers in the names.
    ASSERT_EQ(
        std::system(("tar -tzf '" + Archive("a") + "' | grep -v '/$' > '" + Archive("names") + "'").c_str()),
        0);
    std::ifstream names(Archive("names"));
    std::vector<std::string> expected;
    for (std::string line; std::getline(names, line);) expected.push_back(line);
    EXPECT_EQ(order, expected);
  }
}

TEST_F(ArchiveTree, HardLinksTakeTheDataOfTheirTarget) {
  // Both names share one file on disk. An archive may store the data under one of them and a mere
  // reference under the other, and which name comes first depends on how the folder is walked, so
  // both are checked.
  fsys::create_hard_link(tree_ / "top.txt", tree_ / "sub" / "hard.txt");
  for (const char* command :
       {"tar -cf ../a .", "find . | cpio -o -H newc > ../a", "find . | cpio -o -H odc > ../a"}) {
    // Passes over this command only; a GTEST_SKIP here would end the test for the remaining ones
    // too.
    if (std::string(command).find("cpio") != std::string::npos && !test::HaveTool("cpio")) continue;
    Shell(command);
    const Result r = Read(*fs_, Archive("a"));
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    SCOPED_TRACE(command);
    ExpectFile(r, "top.txt", top_);
    ExpectFile(r, "sub/hard.txt", top_);
  }
}

TEST_F(ArchiveTree, LinkChainsAndRelativeTargetsAreFollowed) {
  // A target counts from the folder of the link. From sub/deeper, "../../link-to-file" is
  // link-to-file at the top, itself a link to sub/inner.bin: two steps to the data.
  fsys::create_symlink("../../link-to-file", tree_ / "sub" / "deeper" / "chain");
  // Here the link lies in the middle of the path: sub/through-dir names link-to-dir/inner.bin, and
  // only after link-to-dir is replaced by sub does it match the entry sub/inner.bin. So links to
  // directories must be known to the reader although they get no row.
  fsys::create_symlink("../link-to-dir/inner.bin", tree_ / "sub" / "through-dir");
  fsys::create_symlink("loop-b", tree_ / "loop-a");
  fsys::create_symlink("loop-a", tree_ / "loop-b");
  fsys::create_symlink("/etc/passwd", tree_ / "absolute");
  Shell("tar -cf ../a .");
  const Result r = Read(*fs_, Archive("a"));
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  ExpectFile(r, "sub/deeper/chain", inner_);
  ExpectFile(r, "sub/through-dir", inner_);
  // Following these two would never end, so the reader has to notice the loop. Both rows stay,
  // marked unreadable like any link without a target.
  for (const char* name : {"loop-a", "loop-b"}) {
    ASSERT_TRUE(r.Files.count(name)) << name;
    EXPECT_TRUE(r.Files.at(name).Unreadable) << name << ": a loop is a broken link";
  }
  // A link out of the archive may name a file or a directory of the host that made it:
  // no row, and never the host's own file.
  EXPECT_FALSE(r.Files.count("absolute"));
}

TEST_F(ArchiveTree, LongUnicodeNamesAndNanosecondsArePreservedByPax) {
  // The name is 165 bytes long, more than the 100 bytes of the name field in a tar header, so it
  // needs the extensions of the pax and GNU formats. C3 A9 and E2 82 AC are the UTF-8 bytes of é
  // and €.
  const std::string longName = std::string(150, 'n') + "/" + "h\xC3\xA9llo-\xE2\x82\xAC.txt";
  fsys::create_directories(tree_ / std::string(150, 'n'));
  Write(longName, top_);
  Shell("touch -d @1700000000.123456789 '" + longName + "'");
  for (const char* format : {"pax", "gnu"}) {
    Shell(std::string("tar --format=") + format + " -cf ../a .");
    const Result r = Read(*fs_, Archive("a"));
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    SCOPED_TRACE(format);
    ExpectFile(r, longName, top_);
    EXPECT_EQ(r.Files.at(longName).Seconds, kTime);
    // Only the pax format keeps the fraction of a second; the GNU header stores whole seconds, so
    // just the seconds are compared there.
    if (std::string(format) == "pax") {
      EXPECT_EQ(r.Files.at(longName).Nanoseconds, 123456789);
    }
  }
}

TEST_F(ArchiveTree, SparseFileHolesCountAsZerosInTheCrc) {
  // 3 MiB of zeros with data at two places only: five bytes at offset 1048576 and the last four
  // bytes. The tail makes the length and the position after the last hole count as well.
  std::string sparse(3 << 20, '\0');
  sparse.replace(1 << 20, 5, "hole!");
  sparse.replace(sparse.size() - 4, 4, "tail");
  Write("sparse.img", sparse);
  // Digging holes depends on the file system under the temporary folder, so a failure of fallocate
  // is let pass.
  Shell("fallocate -d sparse.img || true");
  Shell("tar --sparse --format=pax -cf ../a sparse.img");
  // Without this check the test could pass on a tar that stores all the zeros, and would say
  // nothing about holes.
  ASSERT_LT(fsys::file_size(Archive("a")), sparse.size()) << "the tar holds the file sparse";
  const Result r = Read(*fs_, Archive("a"));
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  ExpectFile(r, "sparse.img", sparse);
}

TEST_F(ArchiveTree, StoredNamesAreMadeRelativeAndParentsRefused) {
  // The -P keeps tar from removing leading slashes and from refusing "..", so the three names are
  // stored just as given: one with "./", one absolute, one going through a parent.
  Shell("tar -cPf ../a ./top.txt '" + (tree_ / "sub" / "inner.bin").string() + "' sub/../top.txt");
  const Result r = Read(*fs_, Archive("a"));
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  ExpectFile(r, "top.txt", top_);
  // The expected name is the absolute path without its first slash.
  const std::string absolute = (tree_ / "sub" / "inner.bin").string().substr(1);
  ExpectFile(r, absolute, inner_);
  EXPECT_EQ(r.Files.size(), 2u);
  // A refused name costs one warning and its row, not the whole read: the status is still ok and
  // the other two entries are there.
  ASSERT_EQ(r.Status.Warnings.size(), 1u);
  EXPECT_NE(r.Status.Warnings[0].find("sub/../top.txt"), std::string::npos) << r.Status.Warnings[0];
}

// A ".." part refuses the name even where it would stay inside, as in "x/..", while "..a" and
// "b.." are ordinary names. "././" is accepted with an empty result, as it names the top folder
// itself.
TEST(ArchiveNames, NormalisedLikeTreePaths) {
  const struct {
    const char* Stored;
    const char* Name;
    bool Taken;
  } cases[] = {
      {"a.txt", "a.txt", true},   {"./a.txt", "a.txt", true}, {"/abs/a.txt", "abs/a.txt", true},
      {".//x/./y/", "x/y", true}, {"././", "", true},         {"../a.txt", "", false},
      {"x/../../a", "", false},   {"x/..", "", false},        {"..a/b..", "..a/b..", true},
  };
  for (const auto& c : cases) {
    // Starting from a filled string shows that the output is replaced in every case, and emptied
    // when the name is refused.
    std::string name = "stale";
    EXPECT_EQ(NormaliseArchiveName(c.Stored, name), c.Taken) << c.Stored;
    EXPECT_EQ(name, c.Name) << c.Stored;
  }
}

TEST_F(ArchiveTree, DebianPackageIsReadAsItsDataMember) {
  if (!test::HaveTool("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  fsys::create_directories(dir_ / "pkg" / "DEBIAN");
  fsys::create_directories(dir_ / "pkg" / "usr" / "share");
  std::ofstream(dir_ / "pkg" / "DEBIAN" / "control")
      << "Package: demo\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@b.c>\nDescription: demo\n";
  std::ofstream(dir_ / "pkg" / "usr" / "share" / "note.txt") << top_;
  // A Debian package is an ar file whose data member is itself a compressed tar. Each compression
  // therefore takes its own way through the nested read, and all must end in the same single file.
  for (const char* compression : {"xz", "gzip", "zstd"}) {
    Shell(std::string("dpkg-deb -Z") + compression + " --root-owner-group --build ../pkg ../a");
    const Result r = Read(*fs_, Archive("a"));
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    SCOPED_TRACE(compression);
    ExpectFile(r, "usr/share/note.txt", top_);
    EXPECT_EQ(r.Files.size(), 1u) << "control files are no part of the set";
  }
}

TEST_F(ArchiveTree, PlainArMembersAreFiles) {
  if (!test::HaveTool("ar")) GTEST_SKIP() << "ar is not installed";
  // An ar file that is no Debian package is a set of files in its own right, so its members become
  // the rows. The names must come back without the "/" that GNU ar puts after them.
  Shell("cp sub/inner.bin inner.bin && ar rc ../a top.txt inner.bin");
  const Result r = Read(*fs_, Archive("a"));
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  ExpectFile(r, "top.txt", top_);
  ExpectFile(r, "inner.bin", inner_);
}

// Formats without a tool on Linux to make them, built byte by byte: an LHA archive with
// a stored (-lh0-) member, and a cabinet with an uncompressed folder.
void PutLe(std::string& out, uint32_t value, int bytes) {
  // Low byte first: value 0x20 in 2 bytes gives 20 00. At most 4 bytes may be asked for, as a
  // shift by 32 is undefined for a 32-bit value.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The header has 22 fixed bytes plus the name, and its length is stored in one byte, so a name may
// have at most 233 bytes. For docs\note.txt (13 bytes) the length byte is 35.
std::string LhaStored(const std::string& name, const std::string& data) {
  std::string header = "-lh0-";
  PutLe(header, static_cast<uint32_t>(data.size()), 4);        // packed size
  PutLe(header, static_cast<uint32_t>(data.size()), 4);        // original size
  PutLe(header, (12u << 11) | (30u << 5), 2);                  // 12:30:00
  PutLe(header, ((2024u - 1980u) << 9) | (6u << 5) | 15u, 2);  // 2024-06-15
  header += '\x20';                                            // attribute
  header += '\0';                                              // header level 0
  header += static_cast<char>(name.size());
  header += name;
  // This CRC-16 covers the unpacked data, which for a stored member is the same as the packed
  // data.
  PutLe(header, Crc16Update(0, data.data(), data.size()), 2);
  uint8_t sum = 0;
  // The sum is taken modulo 256 over the finished header, so a field added after this loop would
  // make it wrong. The length and sum bytes go in front and are counted in neither value.
  for (char c : header) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  // The final zero byte stands where the next header's length would be and ends the archive.
  return std::string(1, static_cast<char>(header.size())) + static_cast<char>(sum) + header + data + '\0';
}

std::string CabinetStored(const std::string& name, const std::string& data) {
  // The offsets follow from the fixed record sizes and must agree with the bytes written below: 36
  // for the header and 8 for the folder put the file record at 44. With a 13-byte name and its
  // zero byte the data block starts at 44 + 16 + 14 = 74, and 19 bytes of data make a total of 74
  // + 8 + 19 = 101.
  const uint32_t filesAt = 36 + 8;
  const uint32_t dataAt = filesAt + 16 + static_cast<uint32_t>(name.size()) + 1;
  const uint32_t total = dataAt + 8 + static_cast<uint32_t>(data.size());
  std::string cab = "MSCF";
  PutLe(cab, 0, 4);
  PutLe(cab, total, 4);
  PutLe(cab, 0, 4);
  PutLe(cab, filesAt, 4);
  PutLe(cab, 0, 4);
  cab += '\x03';
  cab += '\x01';
  PutLe(cab, 1, 2);       // folders
  PutLe(cab, 1, 2);       // files
  PutLe(cab, 0, 2);       // flags
  PutLe(cab, 0, 2);       // set
  PutLe(cab, 0, 2);       // cabinet number
  PutLe(cab, dataAt, 4);  // the folder: its data block, one of them, not compressed
  PutLe(cab, 1, 2);
  PutLe(cab, 0, 2);
  PutLe(cab, static_cast<uint32_t>(data.size()), 4);  // the file
  // The file's offset in the unpacked folder and then the folder's index; both are 0 with one file
  // in one folder.
  PutLe(cab, 0, 4);
  PutLe(cab, 0, 2);
  // A cabinet stores the date before the time, the reverse of the LHA header above.
  PutLe(cab, ((2024u - 1980u) << 9) | (6u << 5) | 15u, 2);
  PutLe(cab, (12u << 11) | (30u << 5), 2);
  PutLe(cab, 0x20, 2);
  cab += name;
  cab += '\0';
  PutLe(cab, 0, 4);  // no checksum
  // Packed and unpacked size are equal without compression. Each has two bytes, so data of 65536
  // bytes or more would lose its upper bits here.
  PutLe(cab, static_cast<uint32_t>(data.size()), 2);
  PutLe(cab, static_cast<uint32_t>(data.size()), 2);
  return cab + data;
}

// Both images store the name with a backslash and the row must have a slash. The MemoryFileSystem
// serves the image, so this test needs neither a tool nor a folder on disk.
TEST(ArchiveByteBuilt, LhaAndCabinetMembersAreFiles) {
  const std::string data = "stored member data\n";
  const struct {
    const char* Label;
    std::string Image;
    const char* Name;
  } cases[] = {
      {"lha", LhaStored("docs\\note.txt", data), "docs/note.txt"},
      {"cab", CabinetStored("docs\\note.txt", data), "docs/note.txt"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    memory.AddFile("/m/archive", c.Image);
    const Result r = Read(memory, "/m/archive");
    ASSERT_TRUE(r.Status.ok()) << c.Label << ": " << r.Status.Message;
    // Exactly one row is required before begin() is dereferenced below.
    ASSERT_EQ(r.Files.size(), 1u) << c.Label << ": " << (r.Files.empty() ? "" : r.Files.begin()->first);
    const ArchiveEntry& e = r.Files.begin()->second;
    EXPECT_EQ(e.Name, c.Name) << c.Label;
    EXPECT_EQ(e.Size, static_cast<int64_t>(data.size())) << c.Label;
    EXPECT_EQ(e.Crc, CrcOf(data)) << c.Label;
  }
}

TEST_F(ArchiveTree, EncryptedEntriesAreUnreadableRows) {
  if (!test::HaveTool("7z")) GTEST_SKIP() << "7z is not installed";
  // With -p alone 7z encrypts the data but leaves the names readable. The rows can therefore be
  // listed, each with a Problem and a CRC of 0, and the read as a whole still succeeds.
  Shell("7z a -pSECRET ../a.7z top.txt sub && mv ../a.7z ../a");
  const Result r = Read(*fs_, Archive("a"));
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  for (const char* name : {"top.txt", "sub/inner.bin"}) {
    ASSERT_TRUE(r.Files.count(name)) << name;
    EXPECT_TRUE(r.Files.at(name).Unreadable) << name;
    EXPECT_FALSE(r.Files.at(name).Problem.empty());
    EXPECT_EQ(r.Files.at(name).Crc, 0u);
  }
  // With the names encrypted too there is nothing to list: one message, no rows.
  Shell("7z a -pSECRET -mhe=on ../b.7z top.txt && mv ../b.7z ../b");
  const Result hidden = Read(*fs_, Archive("b"));
  EXPECT_EQ(hidden.Status.Result, ArchiveReadStatus::Outcome::Failed);
  // rfind with position 0 can match only at the start, so this is a test for a prefix that leaves
  // the rest of the message open.
  EXPECT_EQ(hidden.Status.Message.rfind("Error reading archive " + Archive("b"), 0), 0u)
      << hidden.Status.Message;
}

TEST_F(ArchiveTree, TruncatedArchiveNamesTheEntryWhereReadingStopped) {
  Write("big.bin", std::string(3 << 20, 'b') + inner_);
  // The order on the command line is the order in the archive. top.txt is tiny and comes first, so
  // a cut at half the compressed length falls into the data of big.bin.
  Shell("tar -czf ../a top.txt big.bin");
  const std::string whole = test::ReadAll(Archive("a"));
  std::ofstream(Archive("cut"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  const Result r = Read(*fs_, Archive("cut"));
  ASSERT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed);
  EXPECT_EQ(r.Status.Message.rfind("Error reading archive " + Archive("cut") + " at entry big.bin :\r", 0),
            0u)
      << r.Status.Message;
  ExpectFile(r, "top.txt", top_);  // read before the break: handed on
  // The entry that was being read at the break is named in the message but gets no row, since its
  // size and CRC could not be confirmed.
  EXPECT_FALSE(r.Files.count("big.bin"));
}

TEST_F(ArchiveTree, UnknownAndMissingFilesFailWithOneMessage) {
  Write("junk", std::string(4096, 'j'));
  const struct { std::string Path; } cases[] = {{(tree_ / "junk").string()}, {Archive("absent.tar")}};
  for (const auto& c : cases) {
    const Result r = Read(*fs_, c.Path);
    EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed) << c.Path;
    EXPECT_EQ(r.Status.Message.rfind("Error reading archive " + c.Path + " :\r", 0), 0u) << r.Status.Message;
    // Some reason has to follow the prefix; its wording is left open because it differs between
    // the two cases.
    EXPECT_GT(r.Status.Message.size(), ("Error reading archive " + c.Path + " :\r").size());
    EXPECT_EQ(r.Calls, 0);
  }
}

// A compressed file that holds no archive (a compressed note, log or mtree manifest) is
// said to be one, on the decompression thread and on the reading thread alike; an mtree
// manifest is never taken for an archive of files.
TEST_F(ArchiveTree, CompressedFileWithoutArchiveSaysSo) {
  Write("note.txt", "hello\n");
  // If this were accepted as an archive, its lines would give rows for passwd and hostname, files
  // whose data the manifest doesn't hold.
  Write("manifest", "#mtree\n./passwd type=file size=1221\n./hostname type=file\n");
  const struct {
    const char* Tool;
    std::string Command;
    std::string Name;
    const char* Kind;
  } cases[] = {
      {"gzip", "gzip -c note.txt > ../note.gz", "note.gz", "gzip"},
      {"zstd", "zstd -q -c note.txt > ../note.zst", "note.zst", "zstd"},
      {"xz", "xz -c note.txt > ../note.xz", "note.xz", "xz"},
      {"gzip", "gzip -c manifest > ../manifest.gz", "manifest.gz", "gzip"},
  };
  for (const auto& c : cases) {
    if (!test::HaveTool(c.Tool)) continue;
    Shell(c.Command);
    // ReadAhead decides which thread unpacks the data. The full message is compared, so both ways
    // must report the failure in the same words.
    for (const bool ahead : {true, false}) {
      ArchiveReadOptions options;
      options.ReadAhead = ahead;
      const Result r = Read(*fs_, Archive(c.Name), options);
      EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed) << c.Name;
      EXPECT_EQ(r.Status.Message, "Error reading archive " + Archive(c.Name) + " :\rthe " + c.Kind +
                                      " data holds no archive (tar, cpio, ...) : a single compressed file is "
                                      "not a set of files")
          << c.Name << " ahead " << ahead;
      EXPECT_EQ(r.Calls, 0) << c.Name;
    }
  }
}

// The reader goes through the FileSystem: an archive held in the in-memory fake is read,
// a read that fails inside it ends the read with the system's text.
TEST_F(ArchiveTree, ReadsThroughTheFileSystem) {
  Shell("tar -cJf ../a .");
  MemoryFileSystem memory;
  const std::string image = test::ReadAll(Archive("a"));
  memory.AddFile("/m/a.tar.xz", image, kTime);
  ArchiveReadOptions small;
  // Blocks of 512 bytes split the image over many reads, so the decompressor has to carry on
  // across block borders.
  small.BlockSize = 512;
  const Result r = Read(memory, "/m/a.tar.xz", small);
  ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
  ExpectFile(r, "sub/inner.bin", inner_);

  // The image and the options are those of the successful read above, so the injected failure
  // alone makes the difference. The check below stops before the entry part of the message, as
  // that depends on how far the data got.
  memory.FailReadAt("/m/a.tar.xz", static_cast<int64_t>(image.size() / 2));
  const Result failed = Read(memory, "/m/a.tar.xz", small);
  EXPECT_EQ(failed.Status.Result, ArchiveReadStatus::Outcome::Failed);
  EXPECT_EQ(failed.Status.Message.rfind("Error reading archive /m/a.tar.xz", 0), 0u) << failed.Status.Message;
}

TEST_F(ArchiveTree, AbortEndsTheReadBetweenEntries) {
  Shell("tar -cf ../a .");
  int asked = 0;
  ArchiveReadOptions options;
  // Answers no twice and yes the third time. A count of exactly 3 shows that the reader asks no
  // more after a yes, and at most two entries can have been handed on by then; fewer if one of
  // them was a directory.
  options.AbortRequested = [&asked] { return ++asked > 2; };
  const Result r = Read(*fs_, Archive("a"), options);
  EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Aborted);
  EXPECT_EQ(asked, 3);
  EXPECT_LE(r.Calls, 2);
}

}  // namespace
}  // namespace vantorel
