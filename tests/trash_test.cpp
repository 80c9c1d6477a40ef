// The desktop trash: a deleted file and its .trashinfo land in the trash of a temporary
// XDG_DATA_HOME, names already there get a suffix, links on the way are refused; and the
// file operations' two deletes, to the trash and permanent, on real files.
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/file_operations.h"
#include "engine/filter.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class TrashTest : public ::testing::Test {
 protected:
  TrashTest() {
    char pattern[] = "/tmp/vantorel-trash-XXXXXX";
    base_ = ::mkdtemp(pattern);
    dataHome_ = base_ / "data";
    fs::create_directories(dataHome_);
    trash_ = CreateDesktopTrash({dataHome_.string(), "/nonexistent-home", static_cast<unsigned>(::getuid())});
  }
  ~TrashTest() override { fs::remove_all(base_); }

  fs::path TrashFiles() const { return dataHome_ / "Trash" / "files"; }
  fs::path TrashInfo() const { return dataHome_ / "Trash" / "info"; }

  fs::path base_, dataHome_;
  std::unique_ptr<Trash> trash_;
};

TEST_F(TrashTest, PutMovesTheFileAndWritesItsInfo) {
  Write(base_ / "tree" / "sub dir" / "ré port.txt", "contents");
  ASSERT_EQ(trash_->Put((base_ / "tree").string() + "/", "sub dir/ré port.txt"), TreeStatus::Ok);
  EXPECT_FALSE(fs::exists(base_ / "tree" / "sub dir" / "ré port.txt"));
  EXPECT_EQ(Slurp(TrashFiles() / "ré port.txt"), "contents");
  const std::string info = Slurp(TrashInfo() / "ré port.txt.trashinfo");
  const std::string path = TrashInfoPath((base_ / "tree" / "sub dir" / "ré port.txt").string());
  EXPECT_NE(path.find("sub%20dir/r%C3%A9%20port.txt"), std::string::npos);
  EXPECT_TRUE(std::regex_match(
      info, std::regex("\\[Trash Info\\]\nPath=" + std::regex_replace(path, std::regex("[.]"), "\\.") +
                       "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
}

TEST_F(TrashTest, NamesAlreadyInTheTrashGetASuffix) {
  for (const char* dir : {"a", "b", "c"}) Write(base_ / dir / "same.txt", dir);
  Write(base_ / "a" / "README", "no extension");
  Write(base_ / "b" / "README", "no extension either");
  for (const char* dir : {"a", "b", "c"})
    ASSERT_EQ(trash_->Put((base_ / dir).string(), "same.txt"), TreeStatus::Ok);
  for (const char* dir : {"a", "b"}) ASSERT_EQ(trash_->Put((base_ / dir).string(), "README"), TreeStatus::Ok);
  EXPECT_EQ(Slurp(TrashFiles() / "same.txt"), "a");
  EXPECT_EQ(Slurp(TrashFiles() / "same 2.txt"), "b");
  EXPECT_EQ(Slurp(TrashFiles() / "same 3.txt"), "c");
  EXPECT_EQ(Slurp(TrashFiles() / "README 2"), "no extension either");
  for (const char* name : {"same.txt", "same 2.txt", "same 3.txt", "README", "README 2"})
    EXPECT_TRUE(fs::exists(TrashInfo() / (std::string(name) + ".trashinfo"))) << name;
}

TEST_F(TrashTest, RefusesLinksOnTheWayDirectoriesAndMissingFiles) {
  Write(base_ / "outside" / "secret.txt", "keep");
  fs::create_directories(base_ / "tree");
  fs::create_directory_symlink(base_ / "outside", base_ / "tree" / "link");
  fs::create_directories(base_ / "tree" / "folder");
  EXPECT_EQ(trash_->Put((base_ / "tree").string(), "link/secret.txt"), TreeStatus::LinkOnPath);
  EXPECT_EQ(trash_->Put((base_ / "tree").string(), "../outside/secret.txt"), TreeStatus::LinkOnPath);
  EXPECT_EQ(trash_->Put((base_ / "tree").string(), "folder"), TreeStatus::Failed);
  EXPECT_EQ(trash_->Put((base_ / "tree").string(), "gone.txt"), TreeStatus::Missing);
  EXPECT_EQ(Slurp(base_ / "outside" / "secret.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(base_ / "tree" / "folder"));
  // Nothing half done is left in the trash.
  EXPECT_TRUE(!fs::exists(TrashInfo()) || fs::is_empty(TrashInfo()));
}

// The file operation's windows, answering the set-up dialog with the chosen action.
class ChosenAction : public FileOpWindows {
 public:
  explicit ChosenAction(FileAction action) : action_(action) {}
  bool RunSetup(FileOpSetup& setup) override {
    setup.Action = action_;
    Question = DeleteQuestion(setup);
    return true;
  }
  void ShowProgress(const std::string&, const std::string&, const std::string&) override {}
  void SetProgress(const std::string&, const std::string&) override {}
  void ShowReport(const std::string& status) override { Report = status; }
  std::string Question, Report;

 private:
  FileAction action_;
};

TEST_F(TrashTest, FileOperationDeletesToTheTrashOrPermanently) {
  test::TestEnv env;
  AppState& state = *env.State;
  const std::string root = (base_ / "new").string() + "/";
  state.NewSet.Kind = KindDirectory;
  state.NewSet.Source = root;
  state.OldSet.Kind = KindDirectory;
  state.OldSet.Source = (base_ / "old").string() + "/";
  Write(base_ / "new" / "one.txt", "first");
  Write(base_ / "new" / "two.txt", "second");
  fs::create_directories(base_ / "old");
  test::AddRow(state, Side::New, "one.txt", 1, 100, 5);
  test::AddRow(state, Side::New, "two.txt", 1, 100, 6);
  ApplyFilter(state);

  FileOpSetup setup;
  // Row 1 first to the trash, then row 2 permanently.
  ChosenAction toTrash(FileAction::Delete);
  EXPECT_EQ(RunFileOperations(state, toTrash, setup, trash_.get(), 1, 3, 1, 1), 1);
  EXPECT_EQ(toTrash.Question, "Delete 1 file of the New set");
  EXPECT_EQ(toTrash.Report, "1 files Deleted.");
  EXPECT_FALSE(fs::exists(base_ / "new" / "one.txt"));
  EXPECT_EQ(Slurp(TrashFiles() / "one.txt"), "first");
  EXPECT_NE(Slurp(TrashInfo() / "one.txt.trashinfo")
                .find("Path=" + TrashInfoPath((base_ / "new" / "one.txt").string()) + "\n"),
            std::string::npos);

  setup.Action = FileAction::DeletePermanently;
  ChosenAction permanently(FileAction::DeletePermanently);
  EXPECT_EQ(RunFileOperations(state, permanently, setup, trash_.get(), 1, 3, 2, 2), 1);
  EXPECT_EQ(permanently.Question, "Delete permanently 1 file of the New set");
  EXPECT_FALSE(fs::exists(base_ / "new" / "two.txt"));
  EXPECT_FALSE(fs::exists(TrashFiles() / "two.txt"));
  EXPECT_FALSE(fs::exists(TrashInfo() / "two.txt.trashinfo"));
  // A permanent delete is never the next run's action.
  EXPECT_EQ(setup.Action, FileAction::Delete);

  // Without a trash nothing is deleted: the file is reported.
  Write(base_ / "new" / "one.txt", "again");
  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  ChosenAction noTrash(FileAction::Delete);
  EXPECT_EQ(RunFileOperations(state, noTrash, setup, nullptr, 1, 3, 1, 1), 0);
  EXPECT_TRUE(fs::exists(base_ / "new" / "one.txt"));
  ASSERT_EQ(env.Ui.Asks.size(), 1u);
  EXPECT_EQ(env.Ui.Asks[0].Message, "Cannot move file to the trash : ");
}

TEST(TrashInfoPathTest, EncodesAllButThePlainCharacters) {
  EXPECT_EQ(TrashInfoPath("/home/u/a b/100%_x~.txt"), "/home/u/a%20b/100%25_x~.txt");
  EXPECT_EQ(TrashInfoPath("/r/\xC3\xA9#?"), "/r/%C3%A9%23%3F");
}

}  // namespace
}  // namespace vantorel
