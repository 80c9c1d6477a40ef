// zstd-compressed archives decompressed by libzstd straight into the decompression
// thread's blocks. The decompressor alone, on streams made by the zstd tool and built
// byte by byte (frames in a row, skippable frames, a stream cut short, garbage after the
// last frame, a damaged frame), gives exactly what zstd -dc gives, or a clear failure;
// the archive reader gives the same rows and CRCs as through libarchive, and a damaged
// .tar.zst one message naming the archive and the entry where reading stopped.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zstd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "platform/usable_cpus.h"
#include "sources/archive_file_source.h"
#include "sources/archive_reader.h"
#include "sources/zstd_decompressor.h"
#include "support/file_contents.h"
#include "support/memory_file_system.h"

using namespace vantorel;

namespace {

namespace fsys = std::filesystem;

// Text that does compress, so that the frame holds compressed blocks.
std::string Text(size_t size) {
  std::string s;
  for (int line = 0; s.size() < size; ++line)
    s += "line " + std::to_string(line * 7 % 1000) + " of the text\n";
  s.resize(size);
  return s;
}

// One zstd frame of data, with the content checksum when asked for.
std::string Frame(const std::string& data, bool checksum = false) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  std::string out(ZSTD_compressBound(data.size()), '\0');
  const size_t n = ZSTD_compress2(cctx, out.data(), out.size(), data.data(), data.size());
  ZSTD_freeCCtx(cctx);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(ZSTD_isError(n) ? 0 : n);
  return out;
}

void PutLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A skippable frame (magic 0x184D2A50 + variant) holding payload, which is not data.
std::string Skippable(const std::string& payload, uint32_t variant = 0) {
  std::string out;
  PutLe32(out, 0x184D2A50u + variant);
  PutLe32(out, static_cast<uint32_t>(payload.size()));
  return out + payload;
}

// A frame built byte by byte: a header with a window of 2^windowLog bytes and no content
// size, and one raw block holding data (under 128 KiB).
std::string RawFrame(const std::string& data, int windowLog) {
  std::string out;
  PutLe32(out, 0xFD2FB528u);
  out += '\0';                                      // no checksum, no dictionary, no size
  out += static_cast<char>((windowLog - 10) << 3);  // window descriptor: exponent, no mantissa
  const uint32_t header = 1u | (static_cast<uint32_t>(data.size()) << 3);  // last block, raw
  for (int i = 0; i < 3; ++i) out += static_cast<char>((header >> (8 * i)) & 0xFF);
  return out + data;
}

// A frame as the zstd tool writes it (with its checksum), or "" without the tool.
std::string ToolFrame(const fsys::path& dir, const std::string& data, const std::string& flags) {
  std::ofstream(dir / "in", std::ios::binary) << data;
  const std::string command =
      "zstd -q -f " + flags + " '" + (dir / "in").string() + "' -o '" + (dir / "in.zst").string() + "'";
  if (std::system(command.c_str()) != 0) return "";
  return test::ReadAll(dir / "in.zst");
}

struct Decompressed {
  std::string Data;
  bool Failed = false;
  std::string Error;
};

// Everything the decompressor gives for image, asked for chunk bytes at a time and read
// from the file blockSize bytes at a time.
Decompressed Decompress(const std::string& image, size_t chunk, size_t blockSize, bool readAhead) {
  MemoryFileSystem memory;
  memory.AddFile("/m/a.zst", image);
  std::unique_ptr<InputFile> file = memory.OpenRead("/m/a.zst");
  Decompressed d;
  if (!file) {
    d.Failed = true;
    return d;
  }
  ArchiveFileSource source(*file, blockSize, readAhead);
  ZstdDecompressor decompressor(source);
  std::vector<char> buffer(chunk);
  for (;;) {
    const int64_t n = decompressor.Fill(buffer.data(), buffer.size(), d.Error);
    if (n < 0) {
      d.Failed = true;
      // A failure stays: the next call fails alike, it never turns into an end.
      std::string again;
      EXPECT_EQ(decompressor.Fill(buffer.data(), buffer.size(), again), -1);
      EXPECT_EQ(again, d.Error);
      break;
    }
    if (n == 0) break;
    d.Data.append(buffer.data(), static_cast<size_t>(n));
  }
  return d;
}

class ZstdStream : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fsys::temp_directory_path() / "vantorel-zstd-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fsys::remove_all(dir_); }
  fsys::path dir_;
};

TEST(ZstdMagic, FramesAndSkippableFramesAreRecognised) {
  const struct {
    std::string Bytes;
    bool Zstd;
  } cases[] = {
      {std::string("\x28\xB5\x2F\xFD", 4), true},  {std::string("\x50\x2A\x4D\x18", 4), true},
      {std::string("\x5F\x2A\x4D\x18", 4), true},  {std::string("\x60\x2A\x4D\x18", 4), false},
      {std::string("\x28\xB5\x2F", 3), false},     {std::string("\x1F\x8B\x08\x00", 4), false},
      {std::string("\x28\xB5\x2F\xFC", 4), false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartsZstdStream(c.Bytes.data(), c.Bytes.size()), c.Zstd) << testing::PrintToString(c.Bytes);
  }
}

TEST_F(ZstdStream, DecompressesWhatZstdDecompressesAndFailsClearlyOnDamage) {
  const std::string noise = test::IncompressibleBytes(700 * 1024, 1);  // several raw blocks of 128 KiB
  const std::string text = Text(300 * 1024);
  const std::string checked = Frame(noise, true);
  std::string flipped = checked;
  flipped[flipped.size() / 2] ^= 0x40;  // inside a raw block: only the checksum sees it
  std::string damagedText = Frame(text);
  damagedText[damagedText.size() / 2] ^= 0x5A;
  const std::string tool = test::HaveTool("zstd") ? ToolFrame(dir_, text + noise, "--check -19") : "";
  const struct {
    const char* Label;
    std::string Image;
    std::string Expected;  // the data, when it decompresses
    const char* Failure;   // a part of the failure's text, or null
  } cases[] = {
      {"one frame of raw blocks", Frame(noise), noise, nullptr},
      {"one frame of compressed blocks", Frame(text, true), text, nullptr},
      {"frames in a row", Frame(text) + Frame(noise) + Frame("x"), text + noise + "x", nullptr},
      {"an empty frame", Frame(""), "", nullptr},
      {"a frame built by hand", RawFrame("by hand", 20), "by hand", nullptr},
      {"a window of 128 MiB", RawFrame("wide", 27), "wide", nullptr},
      {"a window over 128 MiB", RawFrame("wider", 28), "", "more than 128 MiB"},
      {"a skippable frame first", Skippable("made by a test") + Frame(text), text, nullptr},
      {"skippable frames between and last",
       Frame(noise) + Skippable("", 15) + Frame(text) + Skippable("tail", 3), noise + text, nullptr},
      {"cut inside a frame", checked.substr(0, checked.size() - 100), "", "ends inside a frame"},
      {"cut inside the frame header", checked.substr(0, 5), "", "ends inside a frame"},
      {"cut at a frame boundary", Frame(text) + Frame(noise).substr(0, 4), text, "ends inside a frame"},
      {"garbage after the last frame", Frame(text) + "garbage!", text, "not a zstd frame"},
      {"checksum mismatch", flipped, "", "checksum"},
      {"damaged compressed block", damagedText, "", "damaged"},
  };
  for (const auto& c : cases) {
    for (const auto& [chunk, blockSize, ahead] : {std::tuple<size_t, size_t, bool>{256 * 1024, 1 << 20, true},
                                                  {1000, 512, true},
                                                  {256 * 1024, 4096, false}}) {
      SCOPED_TRACE(std::string(c.Label) + ", chunk " + std::to_string(chunk) + ", block " +
                   std::to_string(blockSize));
      const Decompressed d = Decompress(c.Image, chunk, blockSize, ahead);
      if (!c.Failure) {
        EXPECT_FALSE(d.Failed) << d.Error;
        EXPECT_TRUE(d.Data == c.Expected) << d.Data.size() << " bytes, not " << c.Expected.size();
        continue;
      }
      EXPECT_TRUE(d.Failed);
      EXPECT_NE(d.Error.find(c.Failure), std::string::npos) << d.Error;
      // What came before the damage is handed on: all of it before a frame that is not
      // there, at most what the frame holds otherwise.
      EXPECT_EQ(d.Data.compare(0, c.Expected.size(), c.Expected), 0);
    }
  }
  if (!tool.empty()) {
    const Decompressed d = Decompress(tool, 256 * 1024, 1 << 20, true);
    EXPECT_FALSE(d.Failed) << d.Error;
    EXPECT_TRUE(d.Data == text + noise);
  }
}

TEST_F(ZstdStream, AFailedReadOfTheFileIsTheFailure) {
  const std::string image = Frame(test::IncompressibleBytes(600 * 1024, 2));
  MemoryFileSystem memory;
  memory.AddFile("/m/a.zst", image);
  memory.FailReadAt("/m/a.zst", static_cast<int64_t>(image.size() / 2));
  std::unique_ptr<InputFile> file = memory.OpenRead("/m/a.zst");
  ASSERT_TRUE(file);
  ArchiveFileSource source(*file, 64 * 1024, true);
  ZstdDecompressor decompressor(source);
  std::vector<char> buffer(256 * 1024);
  std::string error;
  int64_t n = 0;
  int64_t total = 0;
  while ((n = decompressor.Fill(buffer.data(), buffer.size(), error)) > 0) total += n;
  EXPECT_EQ(n, -1);
  EXPECT_FALSE(error.empty());
  EXPECT_LT(total, 600 * 1024);
}

struct Row {
  std::string Name;
  int64_t Size;
  uint32_t Crc;
  bool operator==(const Row& o) const { return Name == o.Name && Size == o.Size && Crc == o.Crc; }
};

struct Read {
  ArchiveReadStatus Status;
  std::vector<Row> Rows;
};

Read ReadWith(FileSystem& fs, const std::string& path, ArchiveReadOptions options = {}) {
  Read r;
  r.Status = ReadArchive(fs, path, options, [&r](const ArchiveEntry& e) {
    r.Rows.push_back({e.Name, e.Size, e.Crc});
  });
  return r;
}

ArchiveReadOptions OnTheReadingThread() {  // no helper threads, as with one processor
  ArchiveReadOptions o;
  o.ReadAhead = false;
  o.OverlapCrc = false;
  return o;
}

// A tree of small files and one of 3 MB, as a plain tar, a .tar.gz and a .tar.zst made by
// tar, held in the in-memory file system.
class ZstdArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveTool("zstd") || !test::HaveTool("gzip")) GTEST_SKIP() << "zstd or gzip is not installed";
    if (UsableCpus() < 2) GTEST_SKIP() << "one processor: no decompression thread";
    std::string pattern = (fsys::temp_directory_path() / "vantorel-zstd-tar-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fsys::create_directories(dir_ / "tree" / "small");
    for (int i = 0; i < 120; ++i)
      std::ofstream(dir_ / "tree" / "small" / ("f" + std::to_string(i)), std::ios::binary)
          << (i % 2
                  ? test::IncompressibleBytes(static_cast<size_t>(i * 613 % 40000), static_cast<uint32_t>(i))
                  : Text(i * 97));
    std::ofstream(dir_ / "tree" / "big.bin", std::ios::binary) << test::IncompressibleBytes(3 << 20, 9);
    const std::string tree = "'" + (dir_ / "tree").string() + "'";
    const std::string out = "'" + dir_.string() + "/";
    const std::string command = "cd " + tree + " && tar --sort=name -cf " + out +
                                "a.tar' . && tar --sort=name -czf " + out +
                                "a.tar.gz' . && tar --sort=name --zstd -cf " + out + "a.tar.zst' .";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    tar_ = test::ReadAll(dir_ / "a.tar");
    Add("a.tar.gz", test::ReadAll(dir_ / "a.tar.gz"));
    Add("a.tar.zst", test::ReadAll(dir_ / "a.tar.zst"));
  }
  void TearDown() override {
    if (!dir_.empty()) fsys::remove_all(dir_);
  }
  std::string Add(const std::string& name, const std::string& image) {
    fs_.AddFile("/m/" + name, image, 1700000000);
    return "/m/" + name;
  }
  // The offset in the tar of the data of member name.
  size_t DataOffset(const std::string& name) const {
    for (size_t at = 0; at + 512 <= tar_.size();) {
      const std::string stored(tar_.c_str() + at);
      const int64_t size = std::strtoll(tar_.substr(at + 124, 12).c_str(), nullptr, 8);
      if (stored == name) return at + 512;
      at += 512 + static_cast<size_t>((size + 511) / 512 * 512);
    }
    ADD_FAILURE() << name << " is not in the tar";
    return 0;
  }

  fsys::path dir_;
  std::string tar_;
  MemoryFileSystem fs_;
};

TEST_F(ZstdArchive, SameRowsAndCrcsWithAndWithoutHelperThreadsAndAsTheGzipOfTheSameTar) {
  const Read gz = ReadWith(fs_, "/m/a.tar.gz");
  ASSERT_TRUE(gz.Status.ok()) << gz.Status.Message;
  ASSERT_EQ(gz.Rows.size(), 121u);
  // The same tar as several frames (as pzstd or zstd --rsyncable and appending make),
  // with skippable frames between them and first: libarchive's own filter reads none of
  // these, libzstd all of them, with helper threads or without.
  const size_t third = tar_.size() / 3;
  const std::string frames = Skippable("index") + Frame(tar_.substr(0, third)) + Skippable("", 9) +
                             Frame(tar_.substr(third, third), true) + Frame(tar_.substr(2 * third));
  const std::string framed = Add("framed.tar.zst", frames);
  ArchiveReadOptions small;
  small.BlockSize = 512;
  const struct {
    const char* Label;
    std::string Path;
    ArchiveReadOptions Options;
  } cases[] = {
      {"tar --zstd", "/m/a.tar.zst", {}},
      {"tar --zstd, small reads", "/m/a.tar.zst", small},
      {"tar --zstd on the reading thread", "/m/a.tar.zst", OnTheReadingThread()},
      {"frames and skippable frames", framed, {}},
      {"frames and skippable frames on the reading thread", framed, OnTheReadingThread()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const Read r = ReadWith(fs_, c.Path, c.Options);
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    EXPECT_TRUE(r.Rows == gz.Rows);
  }
}

// Every case with every set of options.
template <typename Case, size_t N>
std::vector<std::pair<Case, ArchiveReadOptions>> Cross(const Case (&cases)[N],
                                                       std::initializer_list<ArchiveReadOptions> options) {
  std::vector<std::pair<Case, ArchiveReadOptions>> all;
  for (const Case& c : cases)
    for (const ArchiveReadOptions& o : options) all.emplace_back(c, o);
  return all;
}

TEST_F(ZstdArchive, DamageGivesOneMessageNamingTheArchiveAndTheEntry) {
  const std::string whole = test::ReadAll(dir_ / "a.tar.zst");
  const size_t bigData = DataOffset("./big.bin");
  // The tar in two frames, the second beginning inside big.bin's data: cut there, the
  // zstd stream is whole but the tar is not.
  const std::string split = Frame(tar_.substr(0, bigData + 1000));
  std::string garbage = Frame(tar_) + "not zstd at all";
  std::string checked = Frame(tar_, true);
  checked[checked.size() - 2] ^= 0x01;  // the checksum itself
  const struct {
    const char* Label;
    std::string Image;
    const char* Where;  // what follows the archive's name in the message, if known
    const char* Why;    // a part of the reason
  } cases[] = {
      {"cut inside a frame, in big.bin", whole.substr(0, whole.size() / 2), " at entry ./big.bin :\r",
       "ends inside a frame"},
      {"cut at a frame boundary, in big.bin", split, " at entry ./big.bin :\r", "Truncated tar archive"},
      // Past the tar's end marker: found by decompressing to the end once the entries are read.
      {"garbage after the last frame", garbage, " :\r", "not a zstd frame"},
      // Known only at the end of the frame, when the reading thread may be at any entry.
      {"checksum mismatch", checked, nullptr, "checksum"},
  };
  // With the helper threads, and on the reading thread alone (one processor).
  for (const auto& [c, options] : Cross(cases, {ArchiveReadOptions{}, OnTheReadingThread()})) {
    SCOPED_TRACE(std::string(c.Label) + (options.ReadAhead ? "" : ", on the reading thread"));
    const std::string path = Add("damaged.tar.zst", c.Image);
    const Read r = ReadWith(fs_, path, options);
    ASSERT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed);
    const std::string start = "Error reading archive " + path + (c.Where ? c.Where : "");
    EXPECT_EQ(r.Status.Message.rfind(start, 0), 0u) << r.Status.Message;
    EXPECT_NE(r.Status.Message.find(c.Why), std::string::npos) << r.Status.Message;
    EXPECT_GT(r.Status.Message.size(), start.size()) << r.Status.Message;
  }
}

TEST_F(ZstdArchive, AnEmptyArchiveHasNoRows) {
  ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && tar --zstd -cf empty.tar.zst -T /dev/null").c_str()),
            0);
  const std::string path = Add("empty.tar.zst", test::ReadAll(dir_ / "empty.tar.zst"));
  for (const ArchiveReadOptions& options : {ArchiveReadOptions{}, OnTheReadingThread()}) {
    const Read r = ReadWith(fs_, path, options);
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    EXPECT_TRUE(r.Rows.empty());
  }
  // A zstd stream of nothing at all holds no archive: both ways say so alike.
  const std::string nothing = Add("nothing.zst", Frame(""));
  const Read direct = ReadWith(fs_, nothing);
  const Read through = ReadWith(fs_, nothing, OnTheReadingThread());
  EXPECT_EQ(direct.Status.Result, through.Status.Result)
      << direct.Status.Message << " / " << through.Status.Message;
  EXPECT_TRUE(direct.Rows.empty());
}

}  // namespace
