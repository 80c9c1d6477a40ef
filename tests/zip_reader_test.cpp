/*
 * Checks how ZIP archives become comparison rows, from finding the end record to names, times,
 * attributes and link targets. Most tests describe an archive with ZipBuilder, place its bytes in
 * an in-memory file system and let ReadZipArchive hand the accepted entries to a sink: a
 * ComparisonSink when finished rows matter, a CollectingSink when only the reader's own output
 * does. Options, file sets and counters live in the State of one TestEnv, so options are set
 * before a read, and a test that reads unrelated archives in turn clears the comparison or builds
 * a new environment between them. Rows are looked at after SettleComparison. The last two tests
 * run the system's zip tool and read a real archive from disk.
 */
#include "sources/zip_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/masks.h"
#include "model/row_time.h"
#include "sources/crc.h"
#include "support/collecting_sink.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "support/zip_builder.h"

namespace vantorel {
namespace {

using test::DosDate;
using test::DosTime;
using test::ZipBuilder;
using test::ZipEntry;
using test::ZipLayout;

constexpr const char* kArchive = "/sets/archive.zip";

class ZipReaderTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the move, because the environment owns the file system from
  // then on. A test that replaces env must therefore point fs at the new file system as well, and
  // set Recurse again if it relies on it.
  ZipReaderTest() {
    auto memory = std::make_unique<MemoryFileSystem>();
    fs = memory.get();
    env = std::make_unique<test::TestEnv>(std::move(memory));
    Options().Recurse = true;
  }

  AppState& State() { return *env->State; }
  Settings& Options() { return env->State->Options; }
  ScriptedUi& Ui() { return env->Ui; }

  // Makes bytes the archive of side.
  void Place(const std::string& bytes, Side side = Side::New, uint8_t kind = KindZip) {
    // Both sides share this one path, so a test that needs an old and a new archive at the same
    // time has to give one of them a path of its own.
    fs->AddFile(kArchive, bytes);
    FileSet& set = SetOf(State(), side);
    set.Kind = kind;
    set.Source = kArchive;
  }

  // Reads side into the comparison, as a run does.
  void Read(Side side = Side::New) {
    // The sink only feeds the comparison; SettleComparison has to follow before rows are examined.
    // An aborted read also passes the check below, since an abort is an outcome of its own and not
    // a failure.
    ComparisonSink comparison(State());
    const ReadStatus status = ReadZipArchive(State(), side, comparison);
    EXPECT_FALSE(status.IsFailed()) << status.Message();
    SettleComparison(State());
  }

  // Names come back in row order, which is not the order of the archive: files without a directory
  // precede those inside one.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    const ComparisonList& rows = *State().Comparison;
    for (int32_t i = 0; i < rows.Count(); ++i) names.emplace_back(rows.ItemAt(i)->Name);
    return names;
  }

  // Reads expecting the archive to be refused; returns the message of the error box the
  // refusal asks for. The reader itself shows nothing and hands on no file.
  std::string FailureText() {
    test::CollectingSink sink;
    const ReadStatus status = ReadZipArchive(State(), Side::New, sink);
    EXPECT_TRUE(status.IsFailed());
    EXPECT_EQ(status.Box(), BoxType::Error);
    EXPECT_TRUE(Ui().Boxes.empty());
    EXPECT_TRUE(sink.Rows.empty());
    return status.Message();
  }

  // Not an owner: it points into env and is valid only as long as that environment lives.
  MemoryFileSystem* fs = nullptr;
  std::unique_ptr<test::TestEnv> env;
};

// The sizes 1234, 99 and 7 add up to 1340, the total that BytesRead is checked against. Only the
// first entry gets a chosen date and time, and only the second an attribute other than the
// builder's default, which the readme check expects to be 0x20.
ZipBuilder ThreeFiles() {
  ZipBuilder zip;
  ZipEntry& a = zip.Add("readme.txt", 0xCBF43926, 1234);
  a.Date = DosDate(1997, 3, 5);
  a.Time = DosTime(14, 7, 8);
  zip.Add("src/Main.c", 0x11111111, 99, 0x01);
  zip.Add("src/util/io.c", 0x22222222, 7);
  return zip;
}

TEST_F(ZipReaderTest, TakesEveryFileWithTheStoredFieldsWithAndWithoutComment) {
  // The end record sits before the comment, so its distance from the end of the file grows from 22
  // bytes to 35 and then 3022. The reader has to search for it instead of assuming a fixed place.
  for (const std::string& comment : std::vector<std::string>{"", "built by hand", std::string(3000, 'c')}) {
    SCOPED_TRACE("comment of " + std::to_string(comment.size()) + " bytes");
    ZipBuilder zip = ThreeFiles();
    zip.Comment = comment;
    Place(zip.Build());
    Read();
    EXPECT_EQ(Names(), (std::vector<std::string>{"readme.txt", "src/Main.c", "src/util/io.c"}));
    const FileEntry* readme = test::FindRow(State(), "readme.txt");
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(readme->NewCrc, 0xCBF43926u);
    EXPECT_EQ(readme->NewSize, 1234);
    // The date fills the upper 16 bits and the time the lower 16. For 1997-03-05 the date is 17<<9
    // | 3<<5 | 5 = 0x2265, and 14:07:08 is 14<<11 | 7<<5 | 4 = 0x70E4, which gives 0x226570E4. The
    // even second matters, because DOS times count in steps of two seconds.
    EXPECT_EQ(PackedLocalTime(readme->NewTime),
              static_cast<int32_t>((uint32_t{DosDate(1997, 3, 5)} << 16) | DosTime(14, 7, 8)));
    EXPECT_EQ(readme->NewAttr, 0x20);
    EXPECT_EQ(readme->Status, Inserted);
    EXPECT_EQ(test::FindRow(State(), "src/Main.c")->NewAttr, 0x01);
    EXPECT_EQ(State().BytesRead, 1234 + 99 + 7);
    EXPECT_EQ(State().FilesRead, 3);
    EXPECT_FALSE(State().PathsStripped);
    EXPECT_TRUE(Ui().Boxes.empty());
    // The next pass expects exactly three rows marked Inserted, so the rows of this one have to go
    // first.
    ClearComparison(State());
  }
}

TEST_F(ZipReaderTest, OldSideCompletesTheRowsOfTheNewSide) {
  ZipBuilder newer;
  newer.Add("same.txt", 5, 10);
  newer.Add("changed.txt", 6, 10);
  ZipBuilder older;
  older.Add("same.txt", 5, 10);
  older.Add("changed.txt", 7, 8);
  Place(newer.Build(), Side::New);
  Read(Side::New);
  // The old archive gets a second path so that the new one stays in place. There is no
  // ClearComparison between the two reads: the second has to find the rows of the first and fill
  // in their other half.
  fs->AddFile("/sets/old.zip", older.Build());
  State().OldSet.Kind = KindZip;
  State().OldSet.Source = "/sets/old.zip";
  Read(Side::Old);
  EXPECT_EQ(test::FindRow(State(), "same.txt")->Status, Identical);
  // The CRC is 6 on the new side and 7 on the old, and the new size 10 exceeds the old size 8, so
  // both flags are set on the one row.
  EXPECT_EQ(test::FindRow(State(), "changed.txt")->Status, CrcDiffers | Bigger);
}

TEST_F(ZipReaderTest, CommentHoldingTheEndSignatureDoesNotHideTheRealRecord) {
  ZipBuilder zip = ThreeFiles();
  // The length 14 takes in the literal's closing NUL. From the false signature to the end of the
  // file there are 40 bytes, enough for a 22-byte record, so lack of room cannot rule it out. Read
  // as a record, it would claim a comment of 0x7878 = 30840 bytes (two of the x characters), far
  // more than remains.
  zip.Comment = std::string("see PK\x05\x06 here", 14) + std::string(30, 'x');
  Place(zip.Build());
  Read();
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(ZipReaderTest, FilesReachTheSinkInArchiveOrderAndNoneReachTheComparison) {
  ZipBuilder zip;
  zip.Add("zeta.txt", 0x0000000A, 10);
  zip.Add("alpha.c", 0x0000000B, 20);  // left out by the mask
  zip.Add("mid/beta.TXT", 0x0000000C, 30, 0x01);
  zip.Add("hidden.txt", 0x0000000D, 40, 0x02);  // left out by its attribute
  zip.Add("alpha.txt", 0x0000000E, 50);
  Place(zip.Build(), Side::Old);
  ASSERT_FALSE(SetIncludeMask(State(), "*.txt"));
  test::CollectingSink sink;
  const ReadStatus status = ReadZipArchive(State(), Side::Old, sink);
  EXPECT_EQ(status.Result(), ReadStatus::Outcome::Complete);
  // The mask *.txt also takes mid/beta.TXT, so it ignores case and is not hindered by the
  // directory in front. The order is that of the archive, since sorting belongs to the comparison
  // and not to the reader.
  EXPECT_EQ(sink.Names(), (std::vector<std::string>{"zeta.txt", "mid/beta.TXT", "alpha.txt"}));
  ASSERT_EQ(sink.Rows.size(), 3u);
  EXPECT_EQ(sink.Rows[1].From, Side::Old);
  EXPECT_EQ(sink.Rows[1].Entry.Crc, 0x0000000Cu);
  EXPECT_EQ(sink.Rows[1].Entry.Size, 30);
  EXPECT_EQ(sink.Rows[1].Entry.Attr, 0x01);
  EXPECT_EQ(State().Comparison->Count(), 0);
  // FilesRead stays 0 with this sink although three files were handed on, while BytesRead has
  // grown: the reader adds up the bytes itself, but the files are counted further along. Only
  // accepted entries count, hence 10 + 30 + 50 without the 20 and 40 of the two left out.
  EXPECT_EQ(State().FilesRead, 0);
  EXPECT_EQ(State().BytesRead, 10 + 30 + 50);
}

TEST_F(ZipReaderTest, AnAbortStopsTheReadingAfterTheCurrentFile) {
  Place(ThreeFiles().Build());
  // Records the entry first and raises the flag afterwards, so the current file is complete when
  // the reader notices the request. State must be set before the read starts, because Add follows
  // it without a check.
  struct AbortingSink : test::CollectingSink {
    AppState* State = nullptr;
    void Add(ScratchEntry& entry, Side side) override {
      CollectingSink::Add(entry, side);
      State->AbortRequested = true;
    }
  } sink;
  sink.State = &State();
  const ReadStatus status = ReadZipArchive(State(), Side::New, sink);
  EXPECT_EQ(status.Result(), ReadStatus::Outcome::Aborted);
  EXPECT_EQ(sink.Names(), std::vector<std::string>{"readme.txt"});
}

TEST_F(ZipReaderTest, EndRecordIsFoundOnlyInTheLastBufferOfTheFile) {
  ZipBuilder zip = ThreeFiles();
  // 65535 is the longest comment the 16-bit length field can state. The record then starts 65535 +
  // 22 = 65557 bytes before the end of the file.
  zip.Comment = std::string(65535, 'c');  // pushes the record out of the searched window
  Place(zip.Build());
  EXPECT_EQ(FailureText(), "End_central_dir_signature not found at end of archive");
}

TEST_F(ZipReaderTest, EmptyArchiveGivesAnEmptySetAndNoMessage) {
  ZipBuilder zip;
  const std::string bytes = zip.Build();
  // 22 bytes is the end record alone, without entries or comment, and so the smallest archive
  // there can be. It must pass the size check that refuses 21 bytes.
  ASSERT_EQ(bytes.size(), 22u);
  Place(bytes);
  Read();
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(Ui().Boxes.empty());
  // Even with nothing to read the progress is brought to 100 once, so a caller sees the read
  // finish.
  EXPECT_EQ(Ui().Bars, std::vector<int>{100});
}

TEST_F(ZipReaderTest, FailuresOfTheWholeArchiveAreRefusedWithTheirMessage) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Text;
  };
  ZipBuilder spanned = ThreeFiles();
  spanned.ThisDisk = 1;
  ZipBuilder spanned64 = ThreeFiles();
  // Here the disk number that does not fit is the one of the central directory, and a ZIP64 end
  // record is present, so the check has to hold for both fields and both kinds of record.
  spanned64.Zip64End = true;
  spanned64.CentralDisk = 2;
  // The first two cases stop at the size check, 21 being one byte short of a record. The signature
  // case is 40 + 4 + 10 = 54 bytes long and passes that check, but a record starting at byte 40
  // would need 62 bytes, so the signature does not count as found.
  const std::vector<Case> cases = {
      {"21 bytes", std::string(21, '\0'), "Zip too small to contain EndOfCentralDir record"},
      {"empty file", "", "Zip too small to contain EndOfCentralDir record"},
      {"no signature", std::string(5000, 'z'), "End_central_dir_signature not found at end of archive"},
      {"signature without its whole record", std::string(40, 'z') + "PK\x05\x06" + std::string(10, 'z'),
       "End_central_dir_signature not found at end of archive"},
      {"spanned", spanned.Build(), "This disk is not the one with central dir inside"},
      {"spanned ZIP64", spanned64.Build(), "This disk is not the one with central dir inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new environment for each case keeps boxes and counters of one refusal out of the next. The
    // file system now belongs to env, so fs is fetched back from it before Place uses it.
    env = std::make_unique<test::TestEnv>(std::make_unique<MemoryFileSystem>());
    fs = static_cast<MemoryFileSystem*>(env->Fs.get());
    Place(c.Bytes);
    EXPECT_EQ(FailureText(), c.Text);
  }
}

TEST_F(ZipReaderTest, ArchiveThatCannotBeOpenedIsRefused) {
  // The set is filled in by hand because Place would also create the file.
  State().NewSet.Kind = KindZip;
  State().NewSet.Source = "/sets/missing.zip";
  EXPECT_EQ(FailureText(), "Error opening /sets/missing.zip");
}

TEST_F(ZipReaderTest, OtherArchiveKindsAreOpenedButNotRead) {
  Place(ThreeFiles().Build(), Side::New, KindArj);
  Read();
  EXPECT_TRUE(Names().empty());
  // The open is still made, so a missing archive of another kind can be noticed, but no entry and
  // no progress follow and the status is not a failure.
  EXPECT_EQ(fs->OpenCount(kArchive), 1);
  EXPECT_TRUE(Ui().Bars.empty());
}

TEST_F(ZipReaderTest, DirectoryRecordsAreNeverEntriesAndBackslashesSeparate) {
  // Names are relative (a leading "/" goes) and keep their trailing blanks and dots.
  ZipBuilder zip;
  zip.Add("SRC/", 0, 0, 0x10);
  zip.Add("SRC\\MAIN.C", 1, 10);
  zip.Add("Docs\\", 0, 0, 0x10);
  zip.Add("/abs/path.txt", 2, 20);
  zip.Add("trailing. . ", 3, 30);
  Place(zip.Build());
  Read();
  // The two directory records leave no trace, whichever separator ends them. The name without a
  // directory comes first although it was stored last.
  EXPECT_EQ(Names(), (std::vector<std::string>{"trailing. . ", "SRC/MAIN.C", "abs/path.txt"}));
}

TEST_F(ZipReaderTest, WithoutRecursionOnlyTheLastComponentIsKeptAndTheStripIsNoted) {
  for (const bool noPathInstead : {false, true}) {
    SCOPED_TRACE(noPathInstead ? "NoPath on" : "Recurse off");
    env = std::make_unique<test::TestEnv>(std::make_unique<MemoryFileSystem>());
    fs = static_cast<MemoryFileSystem*>(env->Fs.get());
    // The two passes switch opposite options: first Recurse off with NoPath off, then Recurse on
    // with NoPath on. Either one alone has to reduce SRC/MAIN.C to MAIN.C and set PathsStripped.
    Options().Recurse = noPathInstead;
    Options().NoPath = noPathInstead;
    ZipBuilder zip;
    zip.Add("SRC/", 0, 0, 0x10);
    zip.Add("SRC/MAIN.C", 1, 10);
    zip.Add("top.txt", 2, 20);
    Place(zip.Build());
    Read();
    EXPECT_EQ(Names(), (std::vector<std::string>{"MAIN.C", "top.txt"}));
    EXPECT_TRUE(State().PathsStripped);
  }
}

TEST_F(ZipReaderTest, DirectoryRecordAloneDoesNotCountAsAStrippedPath) {
  Options().Recurse = false;
  ZipBuilder zip;
  // This is the only name with a directory part, and it is no file. Noting a strip here would
  // report lost paths although top.txt, the one row, had none to lose.
  zip.Add("EMPTY/", 0, 0, 0x10);
  zip.Add("top.txt", 2, 20);
  Place(zip.Build());
  Read();
  EXPECT_EQ(Names(), std::vector<std::string>{"top.txt"});
  EXPECT_FALSE(State().PathsStripped);
}

TEST_F(ZipReaderTest, AttributeTestFollowsSpecialAttrOnlyWithAlsoArc) {
  struct Case {
    uint8_t Attr;
    bool AlsoArc;
    uint8_t Special;
    bool Taken;
  };
  // The bits 0x01 and 0x20 never keep a file out, as 0x23 with special 2 shows. Other bits are
  // refused while AlsoArc is off, whatever Special says, and otherwise each of them must be
  // present in Special: 0x06 fails against 2 because 0x04 is not covered, and passes against 6.
  // The values 0x10 and 0x40 fail against 0x0E for the same reason.
  const Case cases[] = {
      {0x00, false, 0, true},    {0x01, false, 0, true},    {0x20, false, 0, true}, {0x21, false, 0, true},
      {0x02, false, 2, false},   {0x02, true, 2, true},     {0x02, true, 4, false}, {0x04, true, 4, true},
      {0x06, true, 2, false},    {0x06, true, 6, true},     {0x08, true, 8, true},  {0x08, true, 0, false},
      {0x10, true, 0x0E, false}, {0x40, true, 0x0E, false}, {0x23, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.Attr) + (c.AlsoArc ? " also-arc" : "") + " special " +
                 std::to_string(c.Special));
    env = std::make_unique<test::TestEnv>(std::make_unique<MemoryFileSystem>());
    fs = static_cast<MemoryFileSystem*>(env->Fs.get());
    Options().SpecialAlsoArc = c.AlsoArc;
    Options().SpecialAttr = c.Special;
    ZipBuilder zip;
    zip.Add("file.txt", 1, 5, 0x81A40000u | c.Attr);  // Unix mode bits above the DOS byte
    Place(zip.Build());
    Read();
    EXPECT_EQ(Names().size(), c.Taken ? 1u : 0u);
    // A refused entry must not add its 5 bytes to the total either.
    EXPECT_EQ(State().BytesRead, c.Taken ? 5 : 0);
    if (c.Taken) {
      EXPECT_EQ(test::FindRow(State(), "file.txt")->NewAttr, c.Attr);
    }
  }
}

TEST_F(ZipReaderTest, MasksFilterTheEntries) {
  ASSERT_FALSE(SetIncludeMask(State(), "*.c"));
  // The include mask leaves src/Main.c and src/util/io.c, and the exclude mask then removes the
  // second. So io.* is matched against the last component and not the whole path.
  ASSERT_TRUE(SetExcludeMasks(State(), "io.*").empty());
  Place(ThreeFiles().Build());
  Read();
  EXPECT_EQ(Names(), std::vector<std::string>{"src/Main.c"});
  EXPECT_EQ(State().BytesRead, 99);
}

TEST_F(ZipReaderTest, NamesAreDecodedByTheirFlagOrAsCodePage437) {
  ZipBuilder zip;
  zip.Add("caf\xC3\xA9.txt").Flags = 0x0800;  // UTF-8 flag: kept as stored
  // The letters b and e are written as escapes because they are hex digits: directly after \x81
  // the compiler would read them as part of that escape. The expected text below is split into two
  // literals for the same reason.
  zip.Add("\x81\x62\x65r\xE1.txt");           // code page 437: u-umlaut ... sharp s
  zip.Add("\x9B\xC9\xCD\xBB");                // cent sign and box drawing
  ZipEntry& unicode = zip.Add(std::string("na\xEFve.txt"));
  // A Unicode path block carries a CRC of the stored name it was made for. This one is built from
  // the entry's own name, so it belongs and replaces the name; the next entry's block is built
  // from another name and has to be passed over in favour of code page 437.
  unicode.Extra = test::UnicodePathBlock(unicode.Name, "na\xC3\xAFve-utf8.txt");
  ZipEntry& stale = zip.Add(std::string("\x84old.txt"));
  stale.Extra = test::UnicodePathBlock("something else", "wrong.txt");  // belongs to another name
  Place(zip.Build());
  Read();
  for (const char* expected :
       {"caf\xC3\xA9.txt",
        "\xC3\xBC"
        "ber\xC3\x9F.txt",
        "\xC2\xA2\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "na\xC3\xAFve-utf8.txt", "\xC3\xA4old.txt"})
    EXPECT_NE(test::FindRow(State(), expected), nullptr) << expected;
  EXPECT_EQ(Names().size(), 5u);
}

// Which bytes a name is taken as: the stored bytes unless a DOS or Windows tool stored
// bytes that are not UTF-8 (then code page 437); the Unicode path block when it belongs.
TEST_F(ZipReaderTest, NamesFromUnixOrInValidUtf8AreTakenAsStored) {
  struct Case {
    const char* What;
    std::string Stored;
    uint16_t MadeBy;
    uint16_t Flags;
    std::string Extra;
    std::string Expected;
  };
  const std::string cafe = "caf\xC3\xA9.txt";
  // The high byte of MadeBy names the host, 3 for Unix and 0 for DOS. Malformed UTF-8 on a DOS
  // host must fall back byte by byte: C0 AF, an overlong form of a slash, becomes the two
  // characters of code page 437 for C0 and AF, so a loose decoder that made a separator of it
  // would be noticed. The cut sequence keeps "ab" and turns its lone C3 into a box drawing
  // character.
  const std::vector<Case> cases = {
      {"Unix host, UTF-8, no flag (Info-ZIP on Linux)", cafe, 0x031E, 0, "", cafe},
      {"Unix host, bytes not UTF-8: kept for the tree's own bytes", "caf\xE9.txt", 0x031E, 0, "",
       "caf\xE9.txt"},
      {"DOS host, valid UTF-8", cafe, 0x0014, 0, "", cafe},
      {"NTFS host, valid UTF-8", cafe, 0x0B14, 0, "", cafe},
      {"DOS host, not UTF-8: code page 437", "caf\x82.txt", 0x0014, 0, "", cafe},
      {"NTFS host, not UTF-8: code page 437", "caf\x82.txt", 0x0B14, 0, "", cafe},
      {"UTF-8 flag on a DOS host", cafe, 0x0014, 0x0800, "", cafe},
      {"overlong form is not UTF-8", "\xC0\xAF.txt", 0x0014, 0, "", "\xE2\x94\x94\xC2\xBB.txt"},
      {"surrogate is not UTF-8", "\xED\xA0\x80", 0x0014, 0, "", "\xCF\x86\xC3\xA1\xC3\x87"},
      {"cut sequence is not UTF-8", "ab\xC3", 0x0014, 0, "", "ab\xE2\x94\x9C"},
      {"Unicode path wins over a Unix name", "cafe.txt", 0x031E, 0, test::UnicodePathBlock("cafe.txt", cafe),
       cafe},
      {"Unicode path wins over the UTF-8 flag", "cafe.txt", 0x0014, 0x0800,
       test::UnicodePathBlock("cafe.txt", cafe), cafe},
      {"Unicode path of another name is ignored", "cafe.txt", 0x031E, 0,
       test::UnicodePathBlock("other.txt", cafe), "cafe.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case has its own environment, so exactly one row is expected and a name left from an
    // earlier case cannot satisfy the check.
    test::TestEnv fresh(std::make_unique<MemoryFileSystem>());
    auto& memory = static_cast<MemoryFileSystem&>(*fresh.Fs);
    ZipBuilder zip;
    ZipEntry& e = zip.Add(c.Stored);
    e.MadeBy = c.MadeBy;
    e.Flags = c.Flags;
    e.Extra = c.Extra;
    memory.AddFile(kArchive, zip.Build());
    fresh.State->NewSet.Kind = KindZip;
    fresh.State->NewSet.Source = kArchive;
    test::ReadZipIntoComparison(*fresh.State, Side::New);
    SettleComparison(*fresh.State);
    ASSERT_EQ(fresh.State->Comparison->Count(), 1);
    EXPECT_EQ(std::string(fresh.State->Comparison->ItemAt(0)->Name), c.Expected);
  }
}

// Builds the extended timestamp field: one flag byte and a 32-bit count of seconds since 1970,
// five bytes in all.
std::string UtBlock(uint32_t modified) {
  std::string data(1, '\x01');  // flags: modification time present
  test::Put32(data, modified);
  return test::ExtraBlock(0x5455, data);
}

// Builds the NTFS field: 4 reserved bytes, a tag, the length 24, and three 64-bit times. Only the
// first, the modification time, is set; the other two stay 0, so a row that took one of them would
// show a wrong time.
std::string NtfsBlock(uint64_t modifiedFileTime) {
  std::string data;
  test::Put32(data, 0);  // reserved
  test::Put16(data, 1);  // tag 1: the three times
  test::Put16(data, 24);
  test::Put64(data, modifiedFileTime);
  test::Put64(data, 0);
  test::Put64(data, 0);
  return test::ExtraBlock(0x000A, data);
}

// Windows file times count units of 100 nanoseconds from 1601, which lies 11644473600 seconds
// before 1970. Unix second 0 gives 116444736000000000, and second 1 gives 10000000 more. The shift
// comes before the multiplication, so dates before 1970 stay positive too.
uint64_t FileTimeOf(int64_t unixSeconds) {
  return static_cast<uint64_t>(unixSeconds + 11644473600) * 10000000u;
}

// The row time of an entry: an exact time field when there is one, else the DOS time,
// marked coarse; the coarse mark is set or cleared for every entry.
TEST_F(ZipReaderTest, ExactTimeFieldsWinOverTheDosTime) {
  // The even second can be held exactly by a DOS time, so dos + 1 in the cases below is a value
  // that only an exact field can have supplied.
  const uint16_t date = DosDate(2021, 6, 7), time = DosTime(8, 9, 10);
  const int64_t dos = test::LocalSeconds(2021, 6, 7, 8, 9, 10);
  const int64_t late = test::LocalSeconds(2044, 5, 6, 7, 8, 9);  // past 2038: above 2^31
  struct Case {
    const char* Name;
    std::string Extra;
    uint16_t Date;
    int64_t Expected;
    bool Coarse;
  };
  // The second DOS-only entry follows an exact one, so a coarse mark left cleared would show.
  // 9999999 extra units are just short of a second and must be cut, not rounded up. Flag byte 2
  // announces no modification time, and the short block has only 2 of the 4 time bytes, so both
  // fall back to DOS. Of two exact fields, the NTFS one standing first wins with dos + 7.
  const std::vector<Case> cases = {
      {"dos-only", "", date, dos, true},
      {"ut-odd-second", UtBlock(static_cast<uint32_t>(dos + 1)), date, dos + 1, false},
      {"dos-only-again", "", date, dos, true},
      {"ntfs", NtfsBlock(FileTimeOf(dos + 1) + 9999999), date, dos + 1, false},  // fractions cut
      {"ut-after-zip64-and-unknown",
       test::ExtraBlock(0xCAFE, "junk") + UtBlock(static_cast<uint32_t>(dos - 3)), date, dos - 3, false},
      {"ut-without-modification-time", test::ExtraBlock(0x5455, std::string("\x02\x01\x02\x03\x04", 5)), date,
       dos, true},
      {"ut-cut-short", test::ExtraBlock(0x5455, std::string("\x01\x01\x02", 3)), date, dos, true},
      {"ut-2044-unsigned", UtBlock(static_cast<uint32_t>(late)), DosDate(2044, 5, 6), late, false},
      {"ut-1960-signed", UtBlock(static_cast<uint32_t>(int32_t{-315619200})), DosDate(1980, 1, 1), -315619200,
       false},
      {"ntfs-before-ut", NtfsBlock(FileTimeOf(dos + 7)) + UtBlock(static_cast<uint32_t>(dos + 5)), date,
       dos + 7, false},
  };
  ZipBuilder zip;
  for (const Case& c : cases) {
    ZipEntry& e = zip.Add(c.Name);
    e.Date = c.Date;
    e.Time = c.Date == date ? time : 0;
    e.Extra = c.Extra;
  }
  // All cases share one archive and one read, so whatever the reader carries over from one entry
  // to the next becomes visible.
  Place(zip.Build());
  Read();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const FileEntry* row = test::FindRow(State(), c.Name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->NewTime, c.Expected);
    EXPECT_EQ((row->NewFlags & TimeCoarse) != 0, c.Coarse);
  }
}

TEST(Cp437, EveryHighByteBecomesItsCharacter) {
  // Spot checks across the table's rows, and that the result is valid UTF-8 of the right
  // length for every byte.
  EXPECT_EQ(Cp437ToUtf8("\x80\x9F\xA0\xB0\xDB\xE0\xE6\xFD\xFF"),
            "\xC3\x87\xC6\x92\xC3\xA1\xE2\x96\x91\xE2\x96\x88\xCE\xB1\xC2\xB5\xC2\xB2\xC2\xA0");
  // Bytes below 0x80 pass through, the backslash included: turning separators is not part of the
  // decoding.
  EXPECT_EQ(Cp437ToUtf8("plain ASCII/\\"), "plain ASCII/\\");
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string text = Cp437ToUtf8(std::string(1, static_cast<char>(b)));
    ASSERT_GE(text.size(), 2u);
    // The top two bits are 11 in the first byte of a multi-byte sequence, 10 in a continuation
    // byte and 00 or 01 in ASCII, so only a proper start gives 3.
    EXPECT_EQ(static_cast<unsigned char>(text[0]) >> 6, 3u) << b;  // a lead byte
  }
}

TEST_F(ZipReaderTest, Zip64EndRecordAndSizesAreRead) {
  ZipBuilder zip = ThreeFiles();
  zip.Zip64End = true;
  zip.Entries[0].Zip64Size = true;
  // More than a 32-bit field can hold (4,294,967,295), so the size has to come from the ZIP64
  // field. Cut to 32 bits it would read as 705,032,704.
  zip.Entries[0].Size = 5'000'000'000ULL;
  zip.Entries[1].Extra = test::ExtraBlock(0x5455, std::string(5, '\0'));  // a time stamp block: ignored
  Place(zip.Build());
  Read();
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_EQ(test::FindRow(State(), "readme.txt")->NewSize, 5'000'000'000LL);
  EXPECT_EQ(State().BytesRead, 5'000'000'000.0 + 99 + 7);
}

// WinZip AES entries (method 99): AE-1 keeps the data's CRC in the record, AE-2 stores 0
// in its place, so such an entry is a file that cannot be read (its CRC would need the
// password), and never "CRC differs". Without CRCs (-Q) its size and time are enough.
TEST_F(ZipReaderTest, AesEntriesWithoutAStoredCrcAreUnreadable) {
  // The parameter is the only part that differs between AE-1 and AE-2. The block holds 7 bytes:
  // version, the letters AE, the key strength and the real compression method.
  auto aesBlock = [](uint16_t vendorVersion) {
    std::string data;
    test::Put16(data, vendorVersion);
    data += "AE";
    data += '\x03';        // AES-256
    test::Put16(data, 8);  // deflated inside the encryption
    return test::ExtraBlock(0x9901, data);
  };
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "-Q" : "CRCs");
    // The error count and the rows of the first pass would otherwise spoil the second, which
    // expects ErrorFiles to be 0.
    auto memory = std::make_unique<MemoryFileSystem>();  // a fresh state for each pass
    fs = memory.get();
    env = std::make_unique<test::TestEnv>(std::move(memory));
    Options().Recurse = true;
    Options().Quick = quick;
    ZipBuilder zip;
    ZipEntry& ae1 = zip.Add("ae1.txt", 0x12345678, 10);
    ae1.Method = 99;
    ae1.Extra = aesBlock(1);
    ZipEntry& ae2 = zip.Add("ae2.txt", 0, 10);
    ae2.Method = 99;
    ae2.Extra = aesBlock(2);
    // Without the block nothing tells which AE version applies, so the zero CRC is treated as
    // missing and not as the CRC of the data.
    ZipEntry& bare = zip.Add("no-block.txt", 0, 10);  // method 99 without its block
    bare.Method = 99;
    zip.Add("plain.txt", 0xCAFEBABE, 3);
    Place(zip.Build());
    Read();
    const FileEntry* one = test::FindRow(State(), "ae1.txt");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->NewCrc, 0x12345678u);
    EXPECT_EQ(one->NewFlags & Unreadable, 0);
    for (const char* name : {"ae2.txt", "no-block.txt"}) {
      const FileEntry* row = test::FindRow(State(), name);
      ASSERT_NE(row, nullptr) << name;
      EXPECT_EQ(row->NewSize, 10) << name;
      EXPECT_EQ(row->NewFlags & Unreadable, quick ? 0 : Unreadable) << name;
    }
    EXPECT_EQ(test::FindRow(State(), "plain.txt")->NewFlags & Unreadable, 0);
    EXPECT_EQ(State().ErrorFiles, quick ? 0 : 2);
  }
}

TEST_F(ZipReaderTest, SelfExtractorStubBeforeTheArchiveIsSkipped) {
  for (const bool adjusted : {true, false}) {
    for (const bool zip64 : {false, true}) {
      SCOPED_TRACE(std::string(adjusted ? "offsets in the file" : "offsets in the archive") +
                   (zip64 ? ", ZIP64" : ""));
      ClearComparison(State());
      ZipBuilder zip = ThreeFiles();
      // The stub is 4002 bytes long. Offsets counted from the start of the archive are therefore
      // 4002 too small for the file, while adjusted ones fit as they are. The reader has to tell
      // the two apart and apply the shift only when it is needed, with the classic and the ZIP64
      // end record alike.
      zip.Prefix = "MZ" + std::string(4000, '\x90');
      zip.OffsetsInFile = adjusted;
      zip.Zip64End = zip64;
      Place(zip.Build());
      Read();
      EXPECT_EQ(Names().size(), 3u);
    }
  }
}

TEST_F(ZipReaderTest, LongNamesAreKeptWholeAndTheNextRecordIsFound) {
  // The name is 300 + 1 + 700 + 4 = 1005 bytes long. If only a part of it were skipped, the search
  // for the next record would start inside the name and after.txt would be lost.
  const std::string longName = std::string(300, 'd') + "/" + std::string(700, 'n') + ".txt";
  ZipBuilder zip;
  zip.Add(longName, 1, 1);
  zip.Add("after.txt", 2, 2);
  Place(zip.Build());
  Read();
  EXPECT_NE(test::FindRow(State(), longName), nullptr);
  EXPECT_NE(test::FindRow(State(), "after.txt"), nullptr);
}

TEST_F(ZipReaderTest, DamagedDirectoryKeepsTheEntriesBeforeTheDamage) {
  struct Case {
    const char* What;
    // A plain function pointer, so the lambdas below cannot capture anything and get all they need
    // from the bytes and the layout.
    void (*Damage)(std::string& bytes, const ZipLayout& layout);
    size_t Kept;
  };
  const Case cases[] = {
      {"bad signature of the second record",
       [](std::string& b, const ZipLayout& l) { b[l.RecordOffsets[1]] = 'X'; }, 1},
      {"name length of the second record past the end",
       [](std::string& b, const ZipLayout& l) {
         // Bytes 28 and 29 of a central record hold the name length, and 32 and 33 the comment
         // length. Setting both bytes to FF claims 65535 bytes, which runs past the directory. The
         // record making such a claim is dropped itself, so damage to the second leaves one entry
         // and damage to the third leaves two.
         b[l.RecordOffsets[1] + 28] = '\xFF';
         b[l.RecordOffsets[1] + 29] = '\xFF';
       },
       1},
      {"comment length of the last record past the end",
       [](std::string& b, const ZipLayout& l) {
         b[l.RecordOffsets[2] + 32] = '\xFF';
         b[l.RecordOffsets[2] + 33] = '\xFF';
       },
       2},
      {"file cut inside the central directory",
       [](std::string& b, const ZipLayout& l) {
         // The end record moves right after the first record and a half.
         std::string end = b.substr(l.EndOffset);
         // The copy of the end record has to be taken before this cut removes it. 20 bytes of the
         // second record remain, fewer than its 46-byte fixed part, while the end record still
         // claims three entries.
         b.resize(l.RecordOffsets[1] + 20);
         b += end;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ClearComparison(State());
    ZipLayout layout;
    std::string bytes = ThreeFiles().Build(&layout);
    c.Damage(bytes, layout);
    Place(bytes);
    Read();
    // Damage ends the reading quietly: Read has already checked that the status is no failure, and
    // no box may appear.
    EXPECT_EQ(Names().size(), c.Kept);
    EXPECT_TRUE(Ui().Boxes.empty());
  }
}

TEST_F(ZipReaderTest, OffsetsSizesAndCountsThatLie) {
  struct Case {
    const char* What;
    // An empty optional leaves the true value in the archive, so each case lies only in the fields
    // it fills.
    std::optional<uint64_t> Offset;
    std::optional<uint64_t> Size;
    std::optional<uint64_t> Entries;
    bool WithRecords;
    size_t Kept;
  };
  // A wrong offset is mended from the directory's size when the directory lies where
  // the size says it must; when both are wrong nothing is read.
  const Case cases[] = {
      {"offset past the end", 0x7FFFFFF0, std::nullopt, std::nullopt, true, 3},
      {"offset into the local headers", 4, std::nullopt, std::nullopt, true, 3},
      {"offset and size past the end", 0x7FFFFFF0, 0x7FFFFFF0, std::nullopt, true, 0},
      {"offset past the end, size too small", 0x7FFFFFF0, 10, std::nullopt, true, 0},
      {"65,535 entries claimed and none there", std::nullopt, std::nullopt, 65535, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ClearComparison(State());
    ZipBuilder zip;
    // This has to come before the claims are set, because the assignment replaces the whole
    // builder.
    if (c.WithRecords) zip = ThreeFiles();
    zip.ClaimedOffset = c.Offset;
    zip.ClaimedSize = c.Size;
    zip.ClaimedEntries = c.Entries;
    Place(zip.Build());
    Read();
    EXPECT_EQ(Names().size(), c.Kept);
    EXPECT_TRUE(Ui().Boxes.empty());
  }
}

TEST_F(ZipReaderTest, ListModeEntriesCarryNoCrc16) {
  State().ListMode = true;
  // A leftover value in the scratch entry makes the test meaningful: the reader has to write 0
  // itself, or 0xABCD would appear in the rows as if it were a CRC-16.
  State().Scratch->Status = 0xABCD;
  Place(ThreeFiles().Build());
  Read();
  for (const std::string& name : Names()) EXPECT_EQ(test::FindRow(State(), name)->Status, 0) << name;
}

TEST_F(ZipReaderTest, DiagnosticModeShowsTheEndRecord) {
  State().DiagnosticMode = true;
  ZipBuilder zip = ThreeFiles();
  zip.Comment = "hello";
  ZipLayout layout;
  Place(zip.Build(&layout));
  Read();
  ASSERT_EQ(Ui().Boxes.size(), 1u);
  EXPECT_EQ(Ui().Boxes[0].Type, BoxType::Custom);
  EXPECT_EQ(Ui().Boxes[0].ButtonSet, Buttons::Ok);
  // The directory reaches up to the end record, with no ZIP64 record in between here, so the
  // distance between the two offsets is its size.
  const size_t centralSize = layout.EndOffset - layout.CentralOffset;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(layout.CentralOffset));
  EXPECT_EQ(Ui().Boxes[0].Text,
            "Disk #                     : 0\r"
            "Disk w/ Start_central_dir : 0\r"
            "Entries this disk         : 3\r"
            "Total entries             : 3\r"
            "Size_central_dir          : " +
                std::to_string(centralSize) +
                "\r"
                "Offset Central_dir        : " +
                std::to_string(layout.CentralOffset) + " - 0x" + hex +
                "\r"
                "Comment_length            : 5");
  EXPECT_EQ(Names().size(), 3u);
}

// Spreads the files over seven directories and uses the index as both CRC and size, so the
// directory of a file can be worked out from its number.
ZipBuilder ManyFiles(int count) {
  ZipBuilder zip;
  for (int i = 0; i < count; ++i)
    zip.Add("dir" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat", i, i);
  return zip;
}

TEST_F(ZipReaderTest, ProgressIsReportedPerRecordOnlyAboveTenRecords) {
  Place(ManyFiles(10).Build());
  Read();
  // Ten records are still too few for single steps, so only the closing 100 is reported.
  EXPECT_EQ(Ui().Bars, std::vector<int>{100});

  ClearComparison(State());
  Ui().Bars.clear();
  State().LastProgressTick = 0;
  // Every pump moves the clock on so that each record refreshes the progress.
  Ui().OnPump = [this] { env->Clk.Tick += 400; };
  Place(ManyFiles(20).Build());
  Read();
  ASSERT_GE(Ui().Bars.size(), 20u);
  EXPECT_EQ(Ui().Bars.front(), 5);  // 1 of 20
  // Each of the 20 records is worth 5 percent, so the tenth report stands at 50.
  EXPECT_EQ(Ui().Bars[9], 50);
  EXPECT_EQ(Ui().Bars.back(), 100);
}

TEST_F(ZipReaderTest, AbortKeepsTheEntriesAlreadyAdded) {
  int pumps = 0;
  // The abort arrives from the message pump in the middle of reading, as a key press would. Moving
  // the clock on by 1000 at each call makes time pass for the reader while the test itself does
  // not wait.
  Ui().OnPump = [&] {
    env->Clk.Tick += 1000;
    if (++pumps == 40) State().AbortRequested = true;
  };
  Place(ManyFiles(500).Build());
  Read();
  const size_t kept = Names().size();
  // The exact number is left open, as it depends on how often the reader pumps. What counts is
  // that some rows stay, that reading stopped early, and that FilesRead agrees with the rows.
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 500u);
  EXPECT_EQ(static_cast<int32_t>(kept), State().FilesRead);
}

TEST_F(ZipReaderTest, LargeDirectoryIsReadWhole) {
  ZipBuilder zip = ManyFiles(100000);
  zip.Zip64End = true;  // more records than the classic end record can count
  Place(zip.Build());
  Read();
  EXPECT_EQ(State().Comparison->Count(), 100000);
  // 99999 modulo 7 is 4, hence dir4. Finding the last file shows that the count of 100,000, above
  // the 65,535 a 16-bit field can hold, was followed to the end.
  EXPECT_NE(test::FindRow(State(), "dir4/file99999.dat"), nullptr);
  // Read in large blocks, not field by field.
  EXPECT_LT(fs->ReadCount(kArchive), 100);
}

// An archive made by the system's zip tool, when it is installed, read like one of ours.
TEST(ZipReaderHostArchive, ArchiveMadeByZipToolIsRead) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  namespace fsys = std::filesystem;
  // The process id keeps test runs at the same time apart, and anything left under this name is
  // removed before the tree is made.
  const fsys::path dir = fsys::temp_directory_path() / ("vantorel-zip-" + std::to_string(::getpid()));
  fsys::remove_all(dir);
  fsys::create_directories(dir / "tree" / "Sub");
  const std::string content = "hello, archive\n";
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // zip runs.
  std::ofstream(dir / "tree" / "Top.txt") << content;
  std::ofstream(dir / "tree" / "Sub" / "inner.bin") << std::string(5000, 'x');
  // The archive is written next to the tree and not into it, so zip does not pack its own output.
  // The option -X leaves out extra file attributes.
  const std::string command =
      "cd '" + (dir / "tree").string() + "' && zip -q -r -X ../made.zip . 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  test::TestEnv env;
  env.State->Options.Recurse = true;
  env.State->NewSet.Kind = KindZip;
  env.State->NewSet.Source = (dir / "made.zip").string();
  test::ReadZipIntoComparison(*env.State, Side::New);
  SettleComparison(*env.State);
  const FileEntry* top = test::FindRow(*env.State, "Top.txt");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->NewSize, static_cast<int64_t>(content.size()));
  // Crc32Update works on the running register, so a whole CRC needs the start value 0xFFFFFFFF and
  // the inversion at the end to match the one stored in a ZIP record.
  EXPECT_EQ(top->NewCrc, ~Crc32Update(0xFFFFFFFF, content.data(), content.size()));
  const FileEntry* inner = test::FindRow(*env.State, "Sub/inner.bin");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->NewSize, 5000);
  EXPECT_EQ(env.State->Comparison->Count(), 2);  // the directory record of Sub/ is no entry
  fsys::remove_all(dir);
}

// Links stored as links (zip -y) are read as the tree reader reads them: a link to a file
// of the archive is that file under the link's name (through a chain of links too); a
// link to a directory and a link out of the archive are no rows; a dangling link and a
// loop are files that cannot be read.
TEST(ZipReaderHostArchive, StoredLinksReadLikeTheTreeReadsThem) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  namespace fsys = std::filesystem;
  const fsys::path dir = fsys::temp_directory_path() / ("vantorel-ziplinks-" + std::to_string(::getpid()));
  fsys::remove_all(dir);
  const fsys::path tree = dir / "tree";
  fsys::create_directories(tree / "d" / "deep");
  const std::string content = "the file the links lead to\n";
  std::ofstream(tree / "a.txt") << content;
  std::ofstream(tree / "d" / "f.txt") << "in d";
  fsys::create_symlink("a.txt", tree / "link.txt");
  fsys::create_symlink("link.txt", tree / "chain.txt");
  fsys::create_symlink("../../a.txt", tree / "d" / "deep" / "up.txt");
  fsys::create_directory_symlink("d", tree / "dirlink");
  fsys::create_symlink("dirlink/f.txt", tree / "via.txt");  // through the link to a directory
  fsys::create_symlink("missing.txt", tree / "dangling.txt");
  fsys::create_symlink("/etc/hostname", tree / "outside.txt");
  fsys::create_symlink("../../a.txt", tree / "escape.txt");
  fsys::create_symlink("loop2", tree / "loop1");
  fsys::create_symlink("loop1", tree / "loop2");
  // With -y the links are stored as links; without it zip would follow them and the reader would
  // have nothing to resolve.
  const std::string command = "cd '" + tree.string() + "' && zip -q -r -y ../made.zip . 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  test::TestEnv env;
  env.State->Options.Recurse = true;
  env.State->NewSet.Kind = KindZip;
  env.State->NewSet.Source = (dir / "made.zip").string();
  test::ReadZipIntoComparison(*env.State, Side::New);
  SettleComparison(*env.State);
  std::vector<std::string> names;
  for (int32_t i = 0; i < env.State->Comparison->Count(); ++i)
    names.emplace_back(env.State->Comparison->ItemAt(i)->Name);
  // Nine rows remain: dirlink, outside.txt and escape.txt are missing, while the dangling link and
  // both ends of the loop stay. Files at the root come before those in d, and these before those
  // in d/deep.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "chain.txt", "dangling.txt", "link.txt", "loop1",
                                             "loop2", "via.txt", "d/f.txt", "d/deep/up.txt"}));
  // A link to nothing the archive holds and a loop are files that cannot be read.
  for (const char* broken : {"dangling.txt", "loop1", "loop2"}) {
    const FileEntry* row = test::FindRow(*env.State, broken);
    ASSERT_NE(row, nullptr) << broken;
    EXPECT_EQ(row->NewFlags & Unreadable, Unreadable) << broken;
    EXPECT_EQ(row->NewCrc, 0u) << broken;
  }
  EXPECT_EQ(env.State->ErrorFiles, 3);
  const FileEntry* target = test::FindRow(*env.State, "a.txt");
  ASSERT_NE(target, nullptr);
  for (const char* link : {"link.txt", "chain.txt", "d/deep/up.txt"}) {
    SCOPED_TRACE(link);
    const FileEntry* row = test::FindRow(*env.State, link);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->NewSize, static_cast<int64_t>(content.size()));
    EXPECT_EQ(row->NewCrc, target->NewCrc);
    // The row shows the time of the target and not that of the link, just as size and CRC describe
    // the content reached.
    EXPECT_EQ(row->NewTime, target->NewTime);
  }
  const FileEntry* via = test::FindRow(*env.State, "via.txt");
  const FileEntry* inD = test::FindRow(*env.State, "d/f.txt");
  ASSERT_NE(via, nullptr);
  ASSERT_NE(inD, nullptr);
  // The path runs through dirlink, which has no row of its own but still has to be followed as a
  // directory. Size 4 is the length of "in d", where the link's own stored text would give 13.
  EXPECT_EQ(via->NewFlags & Unreadable, 0);
  EXPECT_EQ(via->NewSize, 4);
  EXPECT_EQ(via->NewCrc, inD->NewCrc);
  fsys::remove_all(dir);
}

}  // namespace
}  // namespace vantorel
