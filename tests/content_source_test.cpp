/*
 * Checks that file contents come out byte for byte whichever way they are stored. The fixture
 * writes a small tree to a temporary folder, lets the zip tool make a stored and a deflated
 * archive of it, and describes one file at a time as a ContentSide. The tests open such a side as
 * a stream, through a ContentReader, as a byte range or as an extracted file, and compare it with
 * the bytes written at set-up. Others ask for sides without contents or damage an archive and
 * compare the exact error text. The last test builds its own archive and needs no zip tool.
 */
#include "sources/content_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sources/zip_entry_lookup.h"
#include "support/test_env.h"
#include "support/zip_builder.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;

// Bytes that deflate compresses but not to nothing, large enough to cross the reader's chunks.
std::string Payload(size_t size) {
  std::string s;
  s.reserve(size);
  // The fixed start value and unsigned arithmetic, which wraps modulo 2^32, give the same bytes on
  // every run.
  uint32_t x = 12345;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    s += "line " + std::to_string(x % 1000) + (x % 7 == 0 ? " changed\n" : "\n");
  }
  // The loop adds whole lines and may overshoot, so the last line is cut to reach the exact size.
  s.resize(size);
  return s;
}

std::string ReadAll(ContentStream& stream) {
  // Read gives a positive count, 0 at the end and a negative value on an error. An error is
  // recorded as a failure, and the bytes read so far are returned, so the loop ends either way.
  std::string out;
  char buffer[4096];
  for (;;) {
    const int64_t got = stream.Read(buffer, sizeof buffer);
    EXPECT_GE(got, 0) << stream.Error();
    if (got <= 0) return out;
    out.append(buffer, static_cast<size_t>(got));
  }
}

// A directory tree and ZIP archives of it made by the zip tool: one stored, one deflated.
class ContentSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp before dir_ is set; TearDown relies on the empty path to know
    // that there is nothing to remove.
    if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
    dir_ = fsys::temp_directory_path() / ("vantorel-content-" + std::to_string(::getpid()));
    // Process numbers are reused, so a folder left by an earlier run may carry the same name.
    fsys::remove_all(dir_);
    fsys::create_directories(dir_ / "tree" / "Sub");
    big_ = Payload(700 * 1024);
    std::ofstream(dir_ / "tree" / "Top.txt", std::ios::binary) << "hello\n";
    std::ofstream(dir_ / "tree" / "Sub" / "big.txt", std::ios::binary) << big_;
    std::ofstream(dir_ / "tree" / "empty.txt", std::ios::binary);
    const std::string tree = (dir_ / "tree").string();
    // zip runs inside the tree so that the entry names are relative to it, and writes one level up
    // so that neither archive picks up the other. -0 stores and -9 deflates; && makes a failure of
    // either run fail the set-up.
    ASSERT_EQ(std::system(("cd '" + tree +
                           "' && zip -q -r -X -0 ../stored.zip . && zip -q -r -X -9 ../deflated.zip .")
                              .c_str()),
              0);
  }
  void TearDown() override {
    if (!dir_.empty()) fsys::remove_all(dir_);
  }

  ContentSide Side(uint8_t kind, const std::string& source, const std::string& name) const {
    ContentSide side;
    side.Kind = kind;
    // A directory source carries a closing slash, since the file name is joined to it; an archive
    // source is the plain path of the file.
    side.Source = kind == KindDirectory ? (dir_ / source).string() + "/" : (dir_ / source).string();
    side.Name = name;
    side.Present = true;
    return side;
  }

  test::TestEnv env_;
  fsys::path dir_;
  std::string big_;
};

TEST_F(ContentSourceTest, EveryReadableSideGivesTheFileBytes) {
  const struct {
    uint8_t Kind;
    const char* Source;
    const char* Name;
    std::string Expected;
  } cases[] = {
      {KindDirectory, "tree", "Sub/big.txt", big_},   {KindZip, "stored.zip", "Sub/big.txt", big_},
      {KindZip, "deflated.zip", "Sub/big.txt", big_}, {KindZip, "deflated.zip", "Top.txt", "hello\n"},
      {KindZip, "deflated.zip", "empty.txt", ""},     {KindZip, "stored.zip", "empty.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + " " + c.Name);
    std::string error;
    auto stream = OpenContent(*env_.Fs, Side(c.Kind, c.Source, c.Name), error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(ReadAll(*stream), c.Expected);

    // Read in steps, as the view does: a first block, then more, then the rest replayed
    // from the start.
    ContentReader reader;
    ASSERT_TRUE(reader.Open(*env_.Fs, Side(c.Kind, c.Source, c.Name), error)) << error;
    // ReadPast loads enough to fill the prefix and to know whether more follows. For the 6 bytes
    // of "hello\n" the prefix is the whole file and cut is false; for big_ it is the first 1000
    // bytes and cut is true.
    ASSERT_TRUE(reader.ReadPast(1000, error)) << error;
    bool cut = true;
    EXPECT_EQ(reader.Prefix(1000, cut), c.Expected.substr(0, 1000));
    EXPECT_EQ(cut, c.Expected.size() > 1000);
    ASSERT_TRUE(reader.ReadPast(300 * 1024, error)) << error;
    EXPECT_EQ(reader.Prefix(300 * 1024, cut), c.Expected.substr(0, 300 * 1024));
    EXPECT_EQ(cut, c.Expected.size() > 300 * 1024);
    // The replay must give the file from byte 0, although the reader has already consumed a part
    // of it.
    auto replayed = reader.Replay();
    EXPECT_EQ(ReadAll(*replayed), c.Expected);

    std::string range;
    // 600 KiB is 614400, inside the 716800 bytes of big_, so 100 bytes come back. For the short
    // files the range starts past the end, which is an empty result and no error.
    ASSERT_TRUE(ReadContentRange(*env_.Fs, Side(c.Kind, c.Source, c.Name), 600 * 1024, 100, range, error));
    EXPECT_EQ(range, c.Expected.size() > 600 * 1024 ? c.Expected.substr(600 * 1024, 100) : "");
  }
}

TEST_F(ContentSourceTest, RowsWithoutPathsFindTheirEntryByLastName) {
  std::string error;
  // The entry is stored as Sub/big.txt, but the row knows only its last name.
  auto stream = OpenContent(*env_.Fs, Side(KindZip, "deflated.zip", "big.txt"), error);
  ASSERT_TRUE(stream) << error;
  EXPECT_EQ(ReadAll(*stream), big_);
}

TEST_F(ContentSourceTest, SidesWithoutContentsSayWhy) {
  const struct {
    // "Top" shows that a name must match as a whole and not as the start of Top.txt. The list and
    // ARJ sources do not exist on disk, so their message has to come from the kind alone. Top.txt
    // opened as a ZIP has 6 bytes, fewer than the 22 of an end record.
    ContentSide Side;
    const char* Error;
  } cases[] = {
      {Side(KindZip, "deflated.zip", "Sub/missing.txt"), "the archive holds no entry \"Sub/missing.txt\""},
      {Side(KindZip, "deflated.zip", "Top"), "the archive holds no entry \"Top\""},
      {Side(KindList, "old.lst", "Top.txt"), "only the size, date and CRC of this file are known"},
      {Side(KindArj, "old.arj", "Top.txt"), "only the size, date and CRC of this file are known"},
      {Side(KindZip, "tree/Top.txt", "Top.txt"), "not a ZIP archive (too short)"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenContent(*env_.Fs, c.Side, error));
    EXPECT_EQ(error, c.Error);
  }
  // This side would open if Present were left true, so the flag alone causes the refusal.
  ContentSide absent = Side(KindDirectory, "tree", "Top.txt");
  absent.Present = false;
  std::string error;
  EXPECT_FALSE(OpenContent(*env_.Fs, absent, error));
  EXPECT_EQ(error, "the file is not on this side");
}

TEST_F(ContentSourceTest, ExtractsAnEntryToAFile) {
  std::string error;
  const std::string target = (dir_ / "out.txt").string();
  ASSERT_TRUE(ExtractContent(*env_.Fs, Side(KindZip, "deflated.zip", "Sub/big.txt"), target, error)) << error;
  std::ifstream in(target, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, big_);
}

TEST_F(ContentSourceTest, DamagedDeflateDataIsAnError) {
  std::string bytes;
  {
    std::ifstream in(dir_ / "deflated.zip", std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  ZipEntryLocation entry;
  std::string error;
  {
    auto file = env_.Fs->OpenRead((dir_ / "deflated.zip").string());
    ASSERT_TRUE(FindZipEntry(*file, "Sub/big.txt", 0, entry, error)) << error;
  }
  // Method 8 is deflate. Were the entry stored, the changed bytes below would be read back without
  // a decoding error.
  EXPECT_EQ(entry.Method, 8);
  EXPECT_EQ(entry.Size, big_.size());
  // The damage begins 100 bytes into the compressed data and leaves the headers alone, so the
  // stream still opens and the error appears only while reading.
  for (size_t i = 0; i < 64; ++i) bytes[entry.DataOffset + 100 + i] = '\xFF';
  std::ofstream(dir_ / "damaged.zip", std::ios::binary) << bytes;
  auto stream = OpenContent(*env_.Fs, Side(KindZip, "damaged.zip", "Sub/big.txt"), error);
  ASSERT_TRUE(stream) << error;
  char buffer[65536];
  int64_t got = 0;
  // Good blocks may come before the damaged place; the loop stops at the first result that is not
  // positive, which has to be -1 and not the 0 of a normal end.
  while ((got = stream->Read(buffer, sizeof buffer)) > 0) {
  }
  EXPECT_EQ(got, -1);
  EXPECT_EQ(stream->Error(), "the compressed data is damaged");
}

TEST(ZipEntryLookup, Zip64EndRecordAndSelfExtractorPrefix) {
  test::ZipBuilder builder;
  // The 300 bytes in front stand for the program of a self-extractor, so the archive does not
  // begin at the start of the file.
  builder.Prefix = std::string(300, 'S');
  builder.Zip64End = true;
  builder.Add("dir\\Name.bin", 0x1234, 0);
  const std::string bytes = builder.Build();
  const fsys::path path =
      fsys::temp_directory_path() / ("vantorel-zip64-" + std::to_string(::getpid()) + ".zip");
  std::ofstream(path, std::ios::binary) << bytes;
  test::TestEnv env;
  auto file = env.Fs->OpenRead(path.string());
  ZipEntryLocation entry;
  std::string error;
  // The entry is asked for with a slash but stored with a backslash. Both forms must match, while
  // StoredName keeps the spelling of the archive.
  EXPECT_TRUE(FindZipEntry(*file, "dir/Name.bin", 0, entry, error)) << error;
  EXPECT_EQ(entry.Crc, 0x1234u);
  EXPECT_EQ(entry.StoredName, "dir\\Name.bin");
  fsys::remove(path);
  EXPECT_EQ(ZipRowName("//a\\b"), "a/b");
}

}  // namespace
}  // namespace vantorel
