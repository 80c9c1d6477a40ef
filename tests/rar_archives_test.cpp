// RAR archives read as sets. No RAR writer is packaged for Debian, so the archives are
// built byte by byte here: RAR 5 and RAR 4.x, stored (no compression), a folder holding
// two files, with the header CRCs each format asks for and the CRC-32 of each file's data
// (which libarchive checks as it reads stored data). The reader must give each file's
// name, size, time and the CRC of its contents; an entry flagged as encrypted is a row
// marked unreadable. A header whose CRC does not match, or headers encrypted, end the read
// with a message.
//
// With VANTOREL_RAR_SEEDS=DIR set, the archives are also written to DIR behind the fuzz
// target's option byte (fuzz/make_archive_seeds.sh uses this for the RAR seeds).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "sources/archive_reader.h"
#include "sources/crc.h"
#include "support/memory_file_system.h"

using namespace vantorel;

namespace {

uint32_t Crc32(const std::string& bytes) { return ~Crc32Update(0xFFFFFFFF, bytes.data(), bytes.size()); }

void Le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// RAR 5's variable-length integer: 7 bits a byte, low bits first, high bit = more.
void Vint(std::string& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out += static_cast<char>(byte);
  } while (value != 0);
}

struct StoredFile {
  std::string Name;  // "/" between folders
  std::string Data;
  bool Directory = false;
  bool Encrypted = false;  // RAR 4 only
};

constexpr uint32_t kUnixFile = 0100644;
constexpr uint32_t kUnixDirectory = 040755;

// ---- RAR 5 ----

// One block: CRC-32 of everything from the size field on, the size of what follows it.
std::string Rar5Block(const std::string& body) {
  std::string sized;
  Vint(sized, body.size());
  sized += body;
  std::string block;
  Le(block, Crc32(sized), 4);
  return block + sized;
}

std::string Rar5(const std::vector<StoredFile>& files, int64_t mtime) {
  std::string out("Rar!\x1A\x07\x01\x00", 8);
  std::string main;
  Vint(main, 1);  // main archive header
  Vint(main, 0);  // header flags
  Vint(main, 0);  // archive flags
  out += Rar5Block(main);
  for (const StoredFile& f : files) {
    std::string body;
    Vint(body, 2);                                       // file header
    Vint(body, 0x02);                                    // a data area follows
    Vint(body, f.Data.size());                           // data size
    Vint(body, (f.Directory ? 0x01 : 0) | 0x02 | 0x04);  // directory, Unix time, CRC-32
    Vint(body, f.Data.size());                           // unpacked size
    Vint(body, f.Directory ? kUnixDirectory : kUnixFile);
    Le(body, static_cast<uint64_t>(mtime), 4);
    Le(body, Crc32(f.Data), 4);
    Vint(body, 0);  // compression: version 0, stored, smallest dictionary
    Vint(body, 1);  // host: Unix
    Vint(body, f.Name.size());
    body += f.Name;
    out += Rar5Block(body) + f.Data;
  }
  std::string end;
  Vint(end, 5);  // end of archive
  Vint(end, 0);
  Vint(end, 0);
  return out + Rar5Block(end);
}

// ---- RAR 4.x ----

// A block after its CRC: the low 16 bits of the CRC-32 of the rest of the header.
std::string Rar4Block(const std::string& header, const std::string& data = {}) {
  std::string out;
  Le(out, Crc32(header) & 0xFFFF, 2);
  return out + header + data;
}

uint32_t DosTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&t, &local);
  return static_cast<uint32_t>(((local.tm_year - 80) << 25) | ((local.tm_mon + 1) << 21) |
                               (local.tm_mday << 16) | (local.tm_hour << 11) | (local.tm_min << 5) |
                               (local.tm_sec / 2));
}

std::string Rar4(const std::vector<StoredFile>& files, int64_t mtime) {
  std::string out("Rar!\x1A\x07\x00", 7);
  std::string main;
  main += static_cast<char>(0x73);  // archive header
  Le(main, 0, 2);                   // flags
  Le(main, 13, 2);                  // size of the whole block
  Le(main, 0, 2);                   // reserved
  Le(main, 0, 4);
  out += Rar4Block(main);
  for (const StoredFile& f : files) {
    uint16_t flags = 0x8000;           // the block is followed by data
    if (f.Directory) flags |= 0x00E0;  // dictionary bits all set: a directory
    if (f.Encrypted) flags |= 0x0004;  // encrypted with a password
    std::string header;
    header += static_cast<char>(0x74);  // file header
    Le(header, flags, 2);
    Le(header, 32 + f.Name.size(), 2);  // size of the whole header with its name
    Le(header, f.Data.size(), 4);       // packed size
    Le(header, f.Data.size(), 4);       // unpacked size
    header += static_cast<char>(3);     // host: Unix
    Le(header, Crc32(f.Data), 4);
    Le(header, DosTime(mtime), 4);
    header += static_cast<char>(29);    // version needed: 2.9
    header += static_cast<char>(0x30);  // method: storing
    Le(header, f.Name.size(), 2);
    Le(header, f.Directory ? kUnixDirectory : kUnixFile, 4);
    header += f.Name;
    out += Rar4Block(header, f.Data);
  }
  std::string end;
  end += static_cast<char>(0x7B);  // end of archive
  Le(end, 0x4000, 2);
  Le(end, 7, 2);
  return out + Rar4Block(end);
}

// ---- reading ----

struct Result {
  ArchiveReadStatus Status;
  std::map<std::string, ArchiveEntry> Files;
};

Result ReadImage(const std::string& image, const std::string& name) {
  MemoryFileSystem fs;
  const std::string path = "/m/" + name;
  fs.AddFile(path, image, 0);
  Result r;
  r.Status = ReadArchive(fs, path, {}, [&r](const ArchiveEntry& e) { r.Files[e.Name] = e; });
  return r;
}

void WriteSeed(const std::string& name, const std::string& image) {
  const char* dir = std::getenv("VANTOREL_RAR_SEEDS");
  if (!dir || !*dir) return;
  std::ofstream(std::string(dir) + "/" + name + ".bin", std::ios::binary) << '\x01' << image;
}

constexpr int64_t kTime = 1700000000;  // an even second: the DOS time of RAR 4 holds it
const std::string kFirst = "first file of the archive\n";
const std::string kSecond(3000, 'x');

const std::vector<StoredFile> kFolder = {
    {"docs", "", true, false}, {"docs/first.txt", kFirst}, {"docs/second.bin", kSecond}};

struct Format {
  const char* Name;
  std::string (*Build)(const std::vector<StoredFile>&, int64_t);
};
const Format kFormats[] = {{"rar5", Rar5}, {"rar4", Rar4}};

}  // namespace

TEST(RarArchives, StoredFilesInAFolderGiveTheirRows) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.Name);
    const std::string image = format.Build(kFolder, kTime);
    WriteSeed(format.Name, image);
    const Result r = ReadImage(image, std::string("a.") + format.Name);
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    EXPECT_TRUE(r.Status.Warnings.empty()) << r.Status.Warnings.front();
    ASSERT_EQ(r.Files.size(), 2u);  // the folder is no row
    const struct {
      const char* Name;
      const std::string& Data;
    } expected[] = {{"docs/first.txt", kFirst}, {"docs/second.bin", kSecond}};
    for (const auto& e : expected) {
      ASSERT_TRUE(r.Files.count(e.Name)) << e.Name;
      const ArchiveEntry& row = r.Files.at(e.Name);
      EXPECT_EQ(row.Size, static_cast<int64_t>(e.Data.size())) << e.Name;
      EXPECT_EQ(row.Seconds, kTime) << e.Name;
      EXPECT_EQ(row.Crc, Crc32(e.Data)) << e.Name;
      EXPECT_FALSE(row.Unreadable) << row.Problem;
    }
  }
}

// RAR 4 flags an encrypted file in its header, and libarchive passes the flag on. (Its
// RAR 5 reader, as of 3.6, passes over the encryption record of a file and reads the
// data as it is; an archive whose headers are encrypted it refuses, below.)
TEST(RarArchives, EncryptedEntryIsAnUnreadableRow) {
  const std::vector<StoredFile> files = {{"plain.txt", kFirst}, {"secret.txt", kSecond, false, true}};
  const std::string image = Rar4(files, kTime);
  WriteSeed("rar4_encrypted", image);
  const Result r = ReadImage(image, "e.rar");
  ASSERT_TRUE(r.Files.count("plain.txt")) << r.Status.Message;
  EXPECT_EQ(r.Files.at("plain.txt").Crc, Crc32(kFirst));
  ASSERT_TRUE(r.Files.count("secret.txt")) << r.Status.Message;
  const ArchiveEntry& secret = r.Files.at("secret.txt");
  EXPECT_TRUE(secret.Unreadable);
  EXPECT_FALSE(secret.Problem.empty());
  EXPECT_EQ(secret.Crc, 0u);
  EXPECT_EQ(secret.Size, static_cast<int64_t>(kSecond.size()));
}

TEST(RarArchives, Rar5WithEncryptedHeadersFailsWithAMessage) {
  std::string crypt;
  Vint(crypt, 4);  // archive encryption header
  Vint(crypt, 0);  // header flags
  Vint(crypt, 0);  // version: AES-256
  Vint(crypt, 0);  // flags
  crypt += static_cast<char>(15);
  crypt += std::string(16, 's');
  const std::string plain = Rar5(kFolder, kTime);
  const std::string image = plain.substr(0, 8) + Rar5Block(crypt) + std::string(64, '\x5A');
  const Result r = ReadImage(image, "h.rar");
  EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed);
  EXPECT_EQ(r.Status.Message.rfind("Error reading archive /m/h.rar", 0), 0u) << r.Status.Message;
  EXPECT_TRUE(r.Files.empty());
}

TEST(RarArchives, HeaderWithAWrongCrcEndsTheReadWithAMessage) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.Name);
    std::string image = format.Build(kFolder, kTime);
    const size_t name = image.find("docs/second.bin");
    ASSERT_NE(name, std::string::npos);
    image[name] = 'D';  // the header's CRC no longer matches
    const std::string file = std::string("bad.") + format.Name;
    const Result r = ReadImage(image, file);
    EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed);
    EXPECT_EQ(r.Status.Message.rfind("Error reading archive /m/" + file, 0), 0u) << r.Status.Message;
    EXPECT_FALSE(r.Files.count("Docs/second.bin"));
  }
}
