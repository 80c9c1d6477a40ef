// The kind of a file by its bytes: byte-built starts of every format, look-alikes that
// are not, ZIPs behind a program, and files made by the real tools under misleading names.
#include "sources/content_kind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace vantorel {
namespace {

using namespace std::string_literals;

// Makes a zero-filled buffer with the magic at its offset. The size is only a minimum: At(257, an
// 8-byte magic, 512) gives 512 bytes, while At(32769, "CD001\x01") has no size and ends with the
// magic, at 32769 + 6 = 32775 bytes. Taking the larger of the two keeps the replace below inside
// the string.
std::string At(size_t offset, const std::string& magic, size_t size = 0) {
  std::string bytes(std::max(size, offset + magic.size()), '\0');
  bytes.replace(offset, magic.size(), magic);
  return bytes;
}

// A ZIP end record with a comment of the given length, as the last bytes of a file.
std::string ZipEndRecord(uint16_t commentLength) {
  // The fixed part is 4 signature bytes, 16 zero bytes and the 2-byte comment length, 22 bytes in
  // all. The zero counts and offsets describe an archive without entries.
  std::string record = "PK\x05\x06"s + std::string(16, '\0');
  // The length is stored low byte first: 300 is 0x012C, so 0x2C is written and then 0x01.
  record += static_cast<char>(commentLength & 0xFF);
  record += static_cast<char>(commentLength >> 8);
  return record + std::string(commentLength, 'c');
}

TEST(ContentKind, EveryFormatByItsFirstBytes) {
  // Heads with zero bytes inside need the s suffix, as a plain literal would end at the first
  // zero. Some literals are split to end an escape: "\0" followed directly by "00" would be read
  // as one octal escape, and "\xFD" followed by "7" as one longer hex escape.
  const struct {
    std::string Head;
    ContentKind Kind;
  } cases[] = {
      {"PK\x03\x04"s + std::string(30, '\0'), ContentKind::Zip},
      {ZipEndRecord(0), ContentKind::Zip},  // an empty ZIP
      {"[Plexo LIST]\r\nGenerated on 2026/12/24\r\n", ContentKind::List},
      {"\xEF\xBB\xBF[Plexo LIST]\r\n",
       ContentKind::List},  // saved by an editor that writes a byte-order mark
      {At(257,
          "ustar\0"s
          "00",
          512),
       ContentKind::Tar},
      {At(257, "ustar  \0"s, 512), ContentKind::Tar},
      {"\x1F\x8B\x08\x00"s + std::string(20, '\0'), ContentKind::Gzip},
      {"BZh91AY&SY", ContentKind::Bzip2},
      {"\xFD"
       "7zXZ\0\0\x04"s,
       ContentKind::Xz},
      {"\x5D\0\0\x80\0"s + std::string(8, '\xFF') + "data", ContentKind::Lzma},
      {"\x5D\0\0\x10\0"s + "\x10\x27\0\0\0\0\0\0"s + "data", ContentKind::Lzma},  // size 10000 stored
      {"\x28\xB5\x2F\xFD\x04\x58"s, ContentKind::Zstd},
      {"\x04\x22\x4D\x18\x64\x40"s, ContentKind::Lz4},
      {"\x02\x21\x4C\x18"s, ContentKind::Lz4},  // the legacy frame
      {"070707000000", ContentKind::Cpio},
      {"070701000000", ContentKind::Cpio},
      {"070702000000", ContentKind::Cpio},
      {"\xC7\x71\0\0"s, ContentKind::Cpio},
      {"\x71\xC7\0\0"s, ContentKind::Cpio},
      {At(32769, "CD001\x01"), ContentKind::Iso9660},
      {"7z\xBC\xAF\x27\x1C\0\x04"s, ContentKind::SevenZip},
      {"Rar!\x1A\x07\x00\xCF"s, ContentKind::Rar},
      {"Rar!\x1A\x07\x01\x00"s, ContentKind::Rar5},
      {"MSCF\0\0\0\0\x40\0\0\0"s, ContentKind::Cab},
      {"\x20\x7A-lh5-"s + std::string(20, '\0'), ContentKind::Lha},
      {"\x20\x7A-lz4-"s + std::string(20, '\0'), ContentKind::Lha},
      {"!<arch>\ndebian-binary   ", ContentKind::Ar},
  };
  for (const auto& c : cases) {
    // The kind must follow from the start alone, and passing the same bytes again as the end of
    // the file must not change the answer. That second form is what a file small enough to be its
    // own start and end looks like.
    EXPECT_EQ(DetectContentKind(c.Head), c.Kind) << ContentKindName(c.Kind);
    EXPECT_EQ(DetectContentKind(c.Head, c.Head), c.Kind) << ContentKindName(c.Kind);
  }
}

TEST(ContentKind, LookAlikesAndShortStartsAreUnknown) {
  // Each entry misses a known format by little: a magic cut short, moved by one byte, or followed
  // by a value the format does not use. A new format whose check is too loose would show here.
  const std::string cases[] = {
      "",
      "P",
      "PK\x03",
      "BZh0 not a level",
      "\x1F",
      "plain text file\n",
      "[Plexo LIS",
      At(256, "ustar", 400),                       // one byte early
      At(32768, "CD001", 33000),                   // one byte early
      "\x5D\0\0\x81\0"s + std::string(8, '\xFF'),  // no dictionary size lzma writes
      "\x5D\0\0\x80\0"s + std::string(8, '\x7F'),  // an impossible uncompressed size
      "Rar!\x1A\x07\x02"s,
      "MSCF\x01\0\0\0"s,
      "\x20\x7A-lx5-"s + std::string(20, '\0'),
      "!<arch>",
  };
  for (const std::string& head : cases) {
    EXPECT_EQ(DetectContentKind(head), ContentKind::Unknown) << head;
  }
}

TEST(ContentKind, ZipEndRecordAtTheEndMakesASelfExtractingZip) {
  // The literal is split because E is a hex digit and would otherwise be taken into the \x7F
  // escape. The program is 4 + 4000 = 4004 bytes, and its start alone matches no listed format.
  const std::string program =
      "\x7F"
      "ELF"s +
      std::string(4000, 'p');
  // The record lies in the last 22 bytes without a comment and starts 322 bytes before the end
  // with a comment of 300, so the search must go back further than the fixed part of the record.
  EXPECT_EQ(DetectContentKind(program, program + ZipEndRecord(0)), ContentKind::Zip);
  EXPECT_EQ(DetectContentKind(program, program + ZipEndRecord(300)), ContentKind::Zip);
  // A record whose comment does not reach the end exactly is some other data.
  EXPECT_EQ(DetectContentKind(program, program + ZipEndRecord(10) + "x"), ContentKind::Unknown);
  // The record with its comment takes 32 bytes, but only 25 are kept: the 22 fixed bytes and 3 of
  // the 10 comment bytes it declares. The comment would run past the end of the file, so the
  // record does not count.
  EXPECT_EQ(DetectContentKind(program, (program + ZipEndRecord(10)).substr(0, program.size() + 25)),
            ContentKind::Unknown);
  // A format found at the start wins over a ZIP at the end (a tarball holding a ZIP last).
  const std::string gzip = "\x1F\x8B\x08\x00"s;
  // The ZIP record at the end is complete here, so only the order of the two checks decides the
  // result.
  EXPECT_EQ(DetectContentKind(gzip, gzip + ZipEndRecord(0)), ContentKind::Gzip);
}

TEST(ContentKind, ArchiveReaderTakesEveryKnownKindButZipAndList) {
  EXPECT_FALSE(ReadByArchiveReader(ContentKind::Unknown));
  EXPECT_FALSE(ReadByArchiveReader(ContentKind::Zip));
  EXPECT_FALSE(ReadByArchiveReader(ContentKind::List));
  // A sample of the kinds, with compressed streams, a disk image and plain containers among them;
  // the three exceptions are listed in full above.
  for (ContentKind kind : {ContentKind::Tar, ContentKind::Gzip, ContentKind::Iso9660, ContentKind::Ar}) {
    EXPECT_TRUE(ReadByArchiveReader(kind)) << ContentKindName(kind);
  }
}

TEST(ContentKind, ReadThroughTheFileSystem) {
  MemoryFileSystem fs;
  // The file is 2 + 100000 + 22 + 40 = 100064 bytes long, and its end record starts at 100002. The
  // head says nothing about a ZIP, so the answer has to come from a read of the end.
  const std::string sfx = "MZ"s + std::string(100000, 'x') + ZipEndRecord(40);
  fs.AddFile("/a/setup.exe", sfx);
  // Only four bytes long: a file shorter than the places where other formats keep their magic is
  // still a successful read.
  fs.AddFile("/a/short", "BZh9");
  fs.AddFile("/a/iso", At(32769, "CD001", 40000));
  const struct {
    const char* Path;
    ContentKind Kind;
  } cases[] = {
      {"/a/setup.exe", ContentKind::Zip}, {"/a/short", ContentKind::Bzip2}, {"/a/iso", ContentKind::Iso9660}};
  for (const auto& c : cases) {
    ContentKind kind = ContentKind::Unknown;
    std::string error;
    EXPECT_TRUE(ReadContentKind(fs, c.Path, kind, error)) << c.Path;
    EXPECT_EQ(kind, c.Kind) << c.Path;
  }
  // Starts as Zip on purpose, so that Unknown after the failed read shows that the call itself
  // resets the result.
  ContentKind kind = ContentKind::Zip;
  std::string error;
  EXPECT_FALSE(ReadContentKind(fs, "/a/absent", kind, error));
  EXPECT_EQ(kind, ContentKind::Unknown);
  EXPECT_FALSE(error.empty());
  // Offset 100050 lies in the comment of the end record, which covers 100024 to 100063. The start
  // of the file stays readable, so the failure concerns the end, and it must be reported rather
  // than taken for an unknown kind.
  fs.FailReadAt("/a/setup.exe", 100050);
  EXPECT_FALSE(ReadContentKind(fs, "/a/setup.exe", kind, error));
}

// Files made by the tools, named so that the name would mislead.
TEST(ContentKind, FilesMadeByTheToolsUnderOtherNames) {
  namespace fsys = std::filesystem;
  // mkdtemp replaces the six X in place, so it needs a writable string; after the call the pattern
  // holds the real folder name.
  std::string pattern = (fsys::temp_directory_path() / "vantorel-kind-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fsys::path dir = pattern;
  std::ofstream(dir / "a.txt") << "some text\n";
  // Each command runs by itself in the shared folder and may use only a.txt and what it makes
  // itself. The last one therefore zips l.docx before it puts /bin/true in front of it.
  const struct {
    const char* Tool;
    const char* Command;  // run in dir
    const char* Name;
    ContentKind Kind;
  } cases[] = {
      {"tar", "tar -cf tarball.bin a.txt", "tarball.bin", ContentKind::Tar},
      {"gzip", "tar -czf archive.tgz a.txt", "archive.tgz", ContentKind::Gzip},
      {"gzip", "gzip -c a.txt > noext", "noext", ContentKind::Gzip},
      {"bzip2", "tar -cjf b.zip a.txt", "b.zip", ContentKind::Bzip2},
      {"xz", "xz -c a.txt > c.tar", "c.tar", ContentKind::Xz},
      {"lzma", "lzma -c a.txt > d.gz", "d.gz", ContentKind::Lzma},
      {"zstd", "zstd -q -c a.txt > e", "e", ContentKind::Zstd},
      {"lz4", "lz4 -q -c a.txt > f", "f", ContentKind::Lz4},
      {"cpio", "echo a.txt | cpio -o -H newc > g.tar", "g.tar", ContentKind::Cpio},
      {"xorriso", "xorriso -as mkisofs -o h.img a.txt", "h.img", ContentKind::Iso9660},
      {"7z", "7z a -t7z i.zip a.txt", "i.zip", ContentKind::SevenZip},
      {"ar", "ar rc j.deb a.txt", "j.deb", ContentKind::Ar},
      {"zip", "zip -q k.jar a.txt", "k.jar", ContentKind::Zip},
      {"zip", "zip -q l.docx a.txt && cat /bin/true l.docx > setup.exe", "setup.exe", ContentKind::Zip},
  };
  auto fs = CreateHostFileSystem();
  for (const auto& c : cases) {
    // A tool that is not installed drops its cases without failing the test.
    if (std::system(("command -v "s + c.Tool + " >/dev/null 2>&1").c_str()) != 0) continue;
    // The braces let the outer redirection silence the whole command, while a redirection inside
    // it, as in "gzip -c a.txt > noext", still writes its file. The cd happens in the shell that
    // system starts, so the folder of the test process stays as it was.
    const std::string line = "cd '" + dir.string() + "' && { " + c.Command + " ; } >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << c.Command;
    ContentKind kind = ContentKind::Unknown;
    std::string error;
    EXPECT_TRUE(ReadContentKind(*fs, (dir / c.Name).string(), kind, error)) << error;
    EXPECT_EQ(kind, c.Kind) << c.Command << " gave " << ContentKindName(kind);
  }
  fsys::remove_all(dir);
}

}  // namespace
}  // namespace vantorel
