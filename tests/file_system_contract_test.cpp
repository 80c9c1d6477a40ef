// One set of cases run against both the host's file system (in a temporary directory) and
// the in-memory file system the other tests use, so that the fake behaves as the host
// does wherever the code relies on it.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "support/memory_file_system.h"

namespace vantorel {
namespace {

// How a case reaches one kind of file system: the file system itself, a root directory
// to work under, and the few things the interface cannot make (entries other programs
// make: files with a given time, links).
class HostSubject {
 public:
  HostSubject() : fs_(CreateHostFileSystem()) {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // that ends in them. The directory it makes is new for each subject, so cases running at the
    // same time never see each other's entries.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-contract-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  // The error_code form keeps a failed cleanup from throwing out of the destructor, which would
  // end the whole test run. remove_all takes links as links, so the ones a case made are removed
  // without following them.
  ~HostSubject() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FileSystem& Fs() { return *fs_; }
  std::string Root() const { return root_; }
  // The standard library takes the target first and the link second, the reverse of this method,
  // so the arguments are swapped here and in the other link makers. These overloads throw on
  // failure, which stops a case whose link could not be made.
  void MakeDirectoryLink(const std::string& path, const std::string& target) {
    std::filesystem::create_directory_symlink(target, path);
  }
  // The link dangles because no case makes an entry called "nowhere" in the root. A new case that
  // used that name would turn this into a working link.
  void MakeBrokenLink(const std::string& path) { std::filesystem::create_symlink(root_ + "/nowhere", path); }
  void MakeFileLink(const std::string& path, const std::string& target) {
    std::filesystem::create_symlink(target, path);
  }
  void MakeHardLink(const std::string& path, const std::string& existing) {
    std::filesystem::create_hard_link(existing, path);
  }

 private:
  std::unique_ptr<FileSystem> fs_;
  std::string root_;
};

// It shares no base class with HostSubject. The cases are templates that call the same member
// names on both, so a helper added to one must be added to the other or the suite will not
// compile.
class MemorySubject {
 public:
  // The root has to exist before a case writes under it; mkdtemp gives the host subject the same
  // start.
  MemorySubject() { fs_.AddDirectory(Root()); }
  FileSystem& Fs() { return fs_; }
  std::string Root() const { return "/contract"; }
  // The fake is told only where the link is, not where it leads, so a case run on both subjects
  // cannot expect to find the target's entries through it.
  void MakeDirectoryLink(const std::string& path, const std::string& /*target*/) {
    fs_.AddDirectoryLink(path);
  }
  void MakeBrokenLink(const std::string& path) { fs_.AddBrokenLink(path); }
  void MakeFileLink(const std::string& path, const std::string& target) { fs_.AddFileLink(path, target); }
  void MakeHardLink(const std::string& path, const std::string& existing) { fs_.AddHardLink(path, existing); }

 private:
  MemoryFileSystem fs_;
};

// GoogleTest builds a new fixture for each case, and with it a new subject, so every case starts
// with an empty root and may reuse names such as "f" or "d".
template <typename Subject>
class FileSystemContract : public ::testing::Test {
 protected:
  FileSystem& fs() { return subject.Fs(); }
  // An empty name gives the root with a trailing slash, "/contract/" for the fake, and the cases
  // pass that as the root directory itself.
  std::string P(const std::string& rel) const { return subject.Root() + "/" + rel; }

  // True only if creating, writing and closing all succeed. Close must be part of the result
  // because an atomic file takes its name only then. If Write fails, Close is skipped and the
  // writer is dropped unclosed.
  bool Write(const std::string& rel, const std::string& contents, CreateMode mode = CreateMode::Atomic) {
    std::unique_ptr<OutputFile> out = fs().Create(P(rel), mode);
    if (!out) return false;
    return out->Write(contents) && out->Close();
  }

  // The whole contents of a file, or "<none>" when it cannot be opened.
  std::string Read(const std::string& rel) {
    std::unique_ptr<InputFile> in = fs().OpenRead(P(rel));
    if (!in) return "<none>";
    std::string data;
    char buffer[7];  // small, so that reads end in the middle of the data
    // Twenty bytes arrive as 7, 7 and 6 when the reads are full, then 0 ends the loop. A negative
    // result ends it too, so a read error shows up as contents that are too short.
    for (int64_t n; (n = in->Read(buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<size_t>(n));
    // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(in->Close());
    return data;
  }

  std::vector<std::string> Names(const std::string& rel) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(fs().ListDirectory(P(rel), entries)) << rel;
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.Name);
    // The order of a listing is not part of the contract, so names are sorted by byte before
    // comparing. Duplicates are kept, so an entry listed twice makes the comparison fail.
    std::sort(names.begin(), names.end());
    return names;
  }

  Subject subject;
};

using Subjects = ::testing::Types<HostSubject, MemorySubject>;
class SubjectNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, HostSubject> ? "Host" : "Memory";
  }
};
TYPED_TEST_SUITE(FileSystemContract, Subjects, SubjectNames);

TYPED_TEST(FileSystemContract, WrittenFilesReadBackWithSizeAndSeek) {
  const std::string data = "0123456789abcdefghij";
  ASSERT_TRUE(this->Write("a.txt", data));
  EXPECT_EQ(this->Read("a.txt"), data);

  std::unique_ptr<InputFile> in = this->fs().OpenRead(this->P("a.txt"));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->SizeAtOpen(), 20);
  EXPECT_EQ(in->Size(), 20);
  ASSERT_TRUE(in->Seek(15));
  char tail[16];
  // Seeking to 15 in a file of 20 bytes leaves 5, fewer than the 16 asked for. A short count is
  // the right answer here, not an error.
  EXPECT_EQ(in->Read(tail, sizeof tail), 5);
  EXPECT_EQ(std::string(tail, 5), "fghij");
  EXPECT_EQ(in->Read(tail, sizeof tail), 0);  // at the end

  ASSERT_TRUE(this->Write("empty", ""));
  EXPECT_EQ(this->Read("empty"), "");
}

TYPED_TEST(FileSystemContract, BothCreateModesReplaceAnExistingFileWhole) {
  ASSERT_TRUE(this->Write("f", "a long first version"));
  // The second text is shorter on purpose. If the old bytes were left in place, the file would
  // read "shortg first version".
  ASSERT_TRUE(this->Write("f", "short", CreateMode::Truncate));
  EXPECT_EQ(this->Read("f"), "short");
  ASSERT_TRUE(this->Write("f", "atomic", CreateMode::Atomic));
  EXPECT_EQ(this->Read("f"), "atomic");
  EXPECT_EQ(this->Names(""), std::vector<std::string>{"f"});  // no temporary left beside it
}

TYPED_TEST(FileSystemContract, DiscardedAtomicWriteLeavesTheOldFileAndNoTemporary) {
  ASSERT_TRUE(this->Write("keep", "old contents"));
  std::unique_ptr<OutputFile> out = this->fs().Create(this->P("keep"), CreateMode::Atomic);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write(std::string("new contents that are never kept")));
  EXPECT_EQ(this->Read("keep"), "old contents");  // nothing shows before Close
  out->Discard();
  // The writer is destroyed before the checks, so its destructor is covered as well and must not
  // bring back what Discard threw away.
  out.reset();
  EXPECT_EQ(this->Read("keep"), "old contents");
  EXPECT_EQ(this->Names(""), std::vector<std::string>{"keep"});

  // A writer dropped without Close or Discard keeps the old file too.
  std::unique_ptr<OutputFile> dropped = this->fs().Create(this->P("keep"), CreateMode::Atomic);
  ASSERT_NE(dropped, nullptr);
  ASSERT_TRUE(dropped->Write(std::string("lost")));
  dropped.reset();
  EXPECT_EQ(this->Read("keep"), "old contents");
  EXPECT_EQ(this->Names(""), std::vector<std::string>{"keep"});
}

TYPED_TEST(FileSystemContract, StatTellsKindSizeAndTime) {
  ASSERT_TRUE(this->Write("f", "12345"));
  ASSERT_TRUE(this->fs().MakeDirectory(this->P("d")));
  // Times before 1970 and after 2038 are kept whole.
  for (const int64_t when : {int64_t{1700000000}, int64_t{2345678901}, int64_t{-86400}}) {
    ASSERT_TRUE(this->fs().SetModifiedTime(this->P("f"), when)) << when;
    FileInfo info;
    ASSERT_TRUE(this->fs().Stat(this->P("f"), info));
    EXPECT_EQ(info.Type, EntryType::File);
    EXPECT_EQ(info.Size, 5);
    EXPECT_EQ(info.ModifiedSeconds, when);
  }
  FileInfo info;
  ASSERT_TRUE(this->fs().Stat(this->P("d"), info));
  EXPECT_EQ(info.Type, EntryType::Directory);
  EXPECT_FALSE(this->fs().Stat(this->P("missing"), info));
  EXPECT_FALSE(this->fs().LastError().empty());
  // A path that goes on below a regular file must fail like a missing one.
  EXPECT_FALSE(this->fs().Stat(this->P("f/below-a-file"), info));
}

TYPED_TEST(FileSystemContract, ListingShowsEveryEntryOnceWithItsKind) {
  ASSERT_TRUE(this->Write("b.txt", "bb"));
  ASSERT_TRUE(this->Write(".hidden", "h"));
  ASSERT_TRUE(this->fs().MakeDirectory(this->P("sub")));
  ASSERT_TRUE(this->Write("sub/inner", "i"));
  this->subject.MakeDirectoryLink(this->P("dirlink"), this->P("sub"));
  this->subject.MakeBrokenLink(this->P("gone"));

  std::vector<DirEntry> entries;
  ASSERT_TRUE(this->fs().ListDirectory(this->P(""), entries));
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  // ASSERT, because the loop below indexes the expected table by this count and a sixth entry
  // would read past its end. Five also means that "." and ".." are left out and that sub/inner is
  // not listed from the root.
  ASSERT_EQ(entries.size(), 5u);
  // Rows stand in byte order, where "." sorts before the letters, to match the sorted entries. The
  // broken link is expected as a File of size 0 and is told apart only by its flag.
  struct Expected {
    const char* Name;
    EntryType Type;
    int64_t Size;
    bool Broken;
  } expected[] = {
      {".hidden", EntryType::File, 1, false},          {"b.txt", EntryType::File, 2, false},
      {"dirlink", EntryType::DirectoryLink, 0, false}, {"gone", EntryType::File, 0, true},
      {"sub", EntryType::Directory, 0, false},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(entries[i].Name, expected[i].Name);
    EXPECT_EQ(entries[i].Info.Type, expected[i].Type);
    // The size of a directory depends on the host's file system, so only files are compared.
    if (expected[i].Type == EntryType::File) {
      EXPECT_EQ(entries[i].Info.Size, expected[i].Size);
    }
    EXPECT_EQ(entries[i].Info.BrokenLink, expected[i].Broken);
  }
  // A broken link cannot be opened; a linked directory is not entered by OpenRead.
  EXPECT_EQ(this->Read("gone"), "<none>");
  EXPECT_EQ(this->Names("sub"), std::vector<std::string>{"inner"});

  EXPECT_FALSE(this->fs().ListDirectory(this->P("b.txt"), entries));  // a file
  EXPECT_FALSE(this->fs().ListDirectory(this->P("missing"), entries));
}

TYPED_TEST(FileSystemContract, RemoveAndMakeDirectoryRefuseWhatTheHostRefuses) {
  ASSERT_TRUE(this->fs().MakeDirectory(this->P("d")));
  EXPECT_FALSE(this->fs().MakeDirectory(this->P("d")));  // exists
  // Only the last part of a path is made; a missing parent is an error.
  EXPECT_FALSE(this->fs().MakeDirectory(this->P("no/parent")));
  ASSERT_TRUE(this->Write("d/f", "x"));
  EXPECT_FALSE(this->fs().Remove(this->P("d")));  // not empty
  EXPECT_TRUE(this->fs().Remove(this->P("d/f")));
  EXPECT_FALSE(this->fs().Remove(this->P("d/f")));  // gone already
  EXPECT_TRUE(this->fs().Remove(this->P("d")));
  FileInfo info;
  EXPECT_FALSE(this->fs().Stat(this->P("d"), info));
  // In both modes a missing parent is reported by Create itself, so a caller learns of it before
  // writing anything.
  EXPECT_EQ(this->fs().Create(this->P("no/parent/f"), CreateMode::Atomic), nullptr);
  EXPECT_EQ(this->fs().Create(this->P("no/parent/f"), CreateMode::Truncate), nullptr);
}

TYPED_TEST(FileSystemContract, OnlyRegularFilesOpenForReading) {
  ASSERT_TRUE(this->fs().MakeDirectory(this->P("d")));
  EXPECT_EQ(this->fs().OpenRead(this->P("d")), nullptr);
  EXPECT_EQ(this->fs().OpenRead(this->P("missing")), nullptr);
  EXPECT_FALSE(this->fs().LastError().empty());
  EXPECT_EQ(this->fs().Create(this->P("d"), CreateMode::Atomic), nullptr);  // never over a directory
}

TYPED_TEST(FileSystemContract, NamesAreBytesUpToTheHostLimit) {
  // Names are plain bytes with no encoding check. The longest one is also written atomically, so a
  // temporary beside it could not be named by adding a suffix to the target's name.
  const std::vector<std::string> names = {
      "with space",        "line\nbreak", "tab\there",  "caf\xc3\xa9",
      "not-utf8-\xff\xfe", "--- dashes",  "semi;colon", std::string(NAME_MAX, 'n'),
  };
  for (const std::string& name : names) {
    // The trace shows the length because some names hold line breaks or bytes that do not print.
    SCOPED_TRACE(name.size());
    ASSERT_TRUE(this->Write(name, name)) << this->fs().LastError();
    EXPECT_EQ(this->Read(name), name);
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(this->Names(""), sorted);
  // One byte over the limit of a name is refused, not cut.
  EXPECT_FALSE(this->Write(std::string(NAME_MAX + 1, 'n'), "x"));
}

TYPED_TEST(FileSystemContract, LinksToFilesReadAsTheFileAndHardLinksShareAnIdentity) {
  ASSERT_TRUE(this->Write("target.txt", "pointed at"));
  this->subject.MakeFileLink(this->P("link.txt"), this->P("target.txt"));
  this->subject.MakeHardLink(this->P("second.txt"), this->P("target.txt"));
  EXPECT_EQ(this->Read("link.txt"), "pointed at");
  FileInfo info;
  ASSERT_TRUE(this->fs().Stat(this->P("link.txt"), info));
  EXPECT_EQ(info.Type, EntryType::File);
  // Ten is the length of "pointed at", so Stat follows the link; the link's own size would be that
  // of the path it holds.
  EXPECT_EQ(info.Size, 10);

  std::vector<DirEntry> entries;
  ASSERT_TRUE(this->fs().ListDirectory(this->P(""), entries));
  for (const DirEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(e.Info.Type, EntryType::File);
    // Only the symbolic link is marked. A hard link is an equal name for the same file, so its
    // entry looks like any other.
    EXPECT_EQ(e.Info.ThroughLink, e.Name == "link.txt");
  }

  FileFacts target, link, second;
  ASSERT_EQ(this->fs().StatBeneath(this->P(""), "target.txt", target), TreeStatus::Ok);
  ASSERT_EQ(this->fs().StatBeneath(this->P(""), "link.txt", link), TreeStatus::Ok);
  ASSERT_EQ(this->fs().StatBeneath(this->P(""), "second.txt", second), TreeStatus::Ok);
  EXPECT_FALSE(target.IsLink);
  EXPECT_TRUE(link.IsLink);  // the link itself is described, not followed
  EXPECT_EQ(second.Identity, target.Identity);
  EXPECT_FALSE(link.Identity == target.Identity);
}

TYPED_TEST(FileSystemContract, TreeOperationsRenameRemoveAndRefuseLinksOnTheWay) {
  ASSERT_TRUE(this->fs().MakeDirectory(this->P("d")));
  ASSERT_TRUE(this->Write("d/a.txt", "first"));
  ASSERT_TRUE(this->Write("b.txt", "second"));
  const std::string root = this->P("");

  // Rename over an existing entry replaces it whole.
  ASSERT_EQ(this->fs().RenameBeneath(root, "d/a.txt", root, "b.txt"), TreeStatus::Ok);
  EXPECT_EQ(this->Read("b.txt"), "first");
  EXPECT_EQ(this->Read("d/a.txt"), "<none>");
  // The source has already moved away, so a second rename finds nothing and says Missing.
  EXPECT_EQ(this->fs().RenameBeneath(root, "d/a.txt", root, "c.txt"), TreeStatus::Missing);

  // Remove takes a file, a link as the link, and never a directory.
  this->subject.MakeFileLink(this->P("link.txt"), this->P("b.txt"));
  ASSERT_EQ(this->fs().RemoveBeneath(root, "link.txt"), TreeStatus::Ok);
  EXPECT_EQ(this->Read("b.txt"), "first");
  // The directory is empty by now, as its only file was renamed out, so it is refused for being a
  // directory and not for having contents. The exact failure status is left open.
  EXPECT_NE(this->fs().RemoveBeneath(root, "d"), TreeStatus::Ok);
  EXPECT_EQ(this->fs().RemoveBeneath(root, "missing.txt"), TreeStatus::Missing);

  // A directory on the way that is a link is never entered.
  this->subject.MakeDirectoryLink(this->P("dlink"), this->P("d"));
  FileFacts facts;
  // Nothing called "anything" exists in d, so an implementation that followed the link would
  // answer Missing. LinkOnPath shows that the walk stopped at the link.
  EXPECT_EQ(this->fs().StatBeneath(root, "dlink/anything", facts), TreeStatus::LinkOnPath);
  EXPECT_EQ(this->fs().RemoveBeneath(root, "dlink/anything"), TreeStatus::LinkOnPath);
  EXPECT_EQ(this->fs().MakeDirectoryBeneath(root, "dlink/new"), TreeStatus::LinkOnPath);
  // Climbing out of the root with ".." gets the same status as a link on the way.
  EXPECT_EQ(this->fs().StatBeneath(root, "../outside", facts), TreeStatus::LinkOnPath);

  // Make a directory: made, or already one.
  EXPECT_EQ(this->fs().MakeDirectoryBeneath(root, "d/e"), TreeStatus::Ok);
  // Making it again is still Ok, unlike MakeDirectory, which fails when the directory exists.
  EXPECT_EQ(this->fs().MakeDirectoryBeneath(root, "d/e"), TreeStatus::Ok);
  ASSERT_EQ(this->fs().StatBeneath(root, "d/e", facts), TreeStatus::Ok);
  EXPECT_EQ(facts.Type, EntryType::Directory);
}

TYPED_TEST(FileSystemContract, CopiesMadeBeneathKeepModeAndTimeAndReplaceALink) {
  ASSERT_TRUE(this->Write("outside.txt", "must stay"));
  this->subject.MakeFileLink(this->P("target.txt"), this->P("outside.txt"));
  FileFacts keep;
  // The execute bits matter: a file created in the ordinary way would not have them, so finding
  // 0750 afterwards shows that the mode was really applied.
  keep.Mode = 0750;
  keep.ModifiedSeconds = 1700000000;
  std::unique_ptr<OutputFile> out;
  ASSERT_EQ(this->fs().CreateBeneath(this->P(""), "target.txt", keep, out), TreeStatus::Ok);
  ASSERT_TRUE(out->Write(std::string("copied")));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(this->Read("target.txt"), "copied");
  EXPECT_EQ(this->Read("outside.txt"), "must stay");  // replaced, not written through
  FileFacts made;
  ASSERT_EQ(this->fs().StatBeneath(this->P(""), "target.txt", made), TreeStatus::Ok);
  EXPECT_FALSE(made.IsLink);
  // The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
  // bits.
  EXPECT_EQ(made.Mode & 07777, 0750u);
  // Writing sets the time to now, so the wanted time can survive only if it is applied after the
  // last write.
  EXPECT_EQ(made.ModifiedSeconds, 1700000000);
  std::vector<std::string> names = this->Names("");
  EXPECT_EQ(names, (std::vector<std::string>{"outside.txt", "target.txt"}));  // no temporary left
}

}  // namespace
}  // namespace vantorel
