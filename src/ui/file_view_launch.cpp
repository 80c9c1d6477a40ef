#include "ui/file_view_launch.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <vector>

#include "engine/external_compare.h"
#include "engine/row_facts.h"
#include "platform/private_temp_directory.h"
#include "platform/process_status.h"
#include "sources/content_source.h"
#include "ui/file_view_window.h"

namespace vantorel {

namespace {

// How often the program looks whether an outside compare program has ended.
constexpr int kWatchMs = 2000;

// The directories of extracted entries handed to outside programs, each with the process
// it was made for. The programs run detached; a directory goes when its program has
// ended (looked at every kWatchMs), and those left go when Vantorel ends.
struct Extraction {
  std::unique_ptr<PrivateTempDirectory> Folder;
  int64_t Pid = 0;
};

std::vector<Extraction>& Extractions() {
  static std::vector<Extraction> extractions;
  return extractions;
}

void WatchExtractions() {
  static QTimer* timer = nullptr;
  if (timer) return;
  timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [] {
    auto& all = Extractions();
    std::erase_if(all, [](const Extraction& e) { return !ProcessRunning(e.Pid); });
    if (all.empty()) {
      timer->deleteLater();
      timer = nullptr;
    }
  });
  timer->start(kWatchMs);
}

std::string LastComponent(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The path an outside program can open for side: the file itself, or the entry extracted
// to folder/<tag>/<name>. Empty with a message when it cannot be made.
std::string PathForProgram(FileSystem& fs, const ContentSide& side, PrivateTempDirectory& folder,
                           const char* tag, std::string& error) {
  if (side.Kind == KindDirectory) return side.Source + side.Name;
  if (!folder.Create(error)) return {};
  const std::string directory = folder.Path() + "/" + tag;
  if (!fs.MakeDirectory(directory)) {
    error = fs.LastError();
    return {};
  }
  const std::string path = directory + "/" + LastComponent(side.Name);
  if (!ExtractContent(fs, side, path, error)) return {};
  return path;
}

// Runs the outside compare program; false (after telling the user) when it cannot start.
void RunExternalCompare(AppState& state, const ContentSide& newSide, const ContentSide& oldSide,
                        QWidget* parent) {
  // A command edited into the settings file by hand is checked here too.
  if (const std::string problem = ExternalCommandProblem(state.Options.ExternalCompare); !problem.empty()) {
    QMessageBox::warning(parent, "File view",
                         QString::fromStdString(problem + "\nSet it on the User page of the options."));
    return;
  }
  auto folder = std::make_unique<PrivateTempDirectory>();
  std::string error;
  const std::string newPath = PathForProgram(state.Fs, newSide, *folder, "New", error);
  const std::string oldPath =
      newPath.empty() ? std::string() : PathForProgram(state.Fs, oldSide, *folder, "Old", error);
  if (newPath.empty() || oldPath.empty()) {
    QMessageBox::warning(
        parent, "File view",
        QString::fromStdString("The files cannot be handed to the compare program: " + error));
    return;
  }
  const auto command = BuildExternalCommand(state.Options.ExternalCompare, newPath, oldPath);
  if (!command) {
    QMessageBox::warning(parent, "File view",
                         "The external compare command is empty or has an unclosed quote.");
    return;
  }
  QStringList arguments;
  for (const std::string& a : command->Arguments) arguments << QString::fromStdString(a);
  qint64 pid = 0;
  if (!QProcess::startDetached(QString::fromStdString(command->Program), arguments, QString(), &pid)) {
    QMessageBox::warning(
        parent, "File view",
        QString::fromStdString("The compare program \"" + command->Program + "\" cannot be started."));
    return;
  }
  if (folder->Path().empty()) return;
  Extractions().push_back({std::move(folder), pid});
  WatchExtractions();
}

}  // namespace

void CompareRowContents(AppState& state, const FileEntry& row, QWidget* parent) {
  const ContentSide newSide = SideOfRow(state, row, Side::New);
  const ContentSide oldSide = SideOfRow(state, row, Side::Old);
  if (!state.Options.ExternalCompare.empty() && HasContents(newSide) && HasContents(oldSide)) {
    RunExternalCompare(state, newSide, oldSide, parent);
    return;
  }
  auto* window =
      new FileViewWindow(state.Fs, newSide, oldSide, RowFactsOf(state, row, Side::New, newSide.Present),
                         RowFactsOf(state, row, Side::Old, oldSide.Present), parent);
  window->Open();
}

}  // namespace vantorel
