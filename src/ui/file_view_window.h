// The file view: what changed inside the file of one row, New on the left and Old on the
// right. Text files show a side-by-side line diff (changed lines and the changed words in
// them highlighted, line numbers, the two panes scrolling together, F7 / Shift+F7 to the
// next / previous change, a summary, whitespace and line-end differences optionally
// ignored). Binary files show the first differing offset, both sizes and CRCs and a hex
// view of both around each difference. A side whose contents cannot be read (a list, an
// archive kind that is not read) shows the facts the row holds side by side.
//
// Reading, decoding and diffing run on a worker thread, so the window stays responsive
// and can be closed at any time; while they run the window says "Comparing…" and offers
// Cancel. The binary compare shows the first difference as soon as it is found, and the
// sizes, CRCs and further differences as the pass goes on.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "engine/binary_diff.h"
#include "engine/row_facts.h"
#include "engine/text_decoding.h"
#include "engine/text_diff.h"
#include "platform/file_system.h"
#include "sources/captured_stream.h"
#include "sources/content_source.h"
#include "ui/text_diff_model.h"
#include "ui/worker_thread.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

namespace vantorel {

// The help topic of the window (F1).
inline constexpr const char* kFileViewHelpTopic = "File_view";

// The most of each file that the text diff loads; the rest is left out and the view says so.
inline constexpr size_t kTextViewLimit = 50u * 1024 * 1024;

class FileViewWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Empty, Text, Binary, Facts };

  FileViewWindow(FileSystem& fs, ContentSide newSide, ContentSide oldSide, RowFacts newFacts,
                 RowFacts oldFacts, QWidget* parent = nullptr);
  ~FileViewWindow() override;

  // Starts reading both sides; the view fills in as the worker gets on. Open shows the
  // window, loads it, and has it deleted when it is closed.
  void Load();
  void Open();

  // True while the worker reads or compares (the window says "Comparing…").
  bool Busy() const { return busy_; }
  // Ends the reading or compare early: a binary compare keeps what it has found.
  void CancelCompare();

  Mode ViewMode() const { return mode_; }
  TextDiffModel* TextModel() const { return model_; }
  const BinaryComparison& Binary() const { return binary_; }
  QString SummaryText() const;
  QString InfoText() const;  // the binary facts, or the note of a facts view / a cut text
  int64_t CurrentChange() const { return current_; }  // text: a row; binary: a difference index
  QString HexText(Side side) const;
  QTableView* Pane(Side side) const { return side == Side::New ? newPane_ : oldPane_; }
  void SetIgnoreWhitespace(bool on);
  void SetIgnoreLineEnds(bool on);

 public slots:
  void NextDifference();
  void PreviousDifference();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the binary compare has found by the time it posts.
  struct BinaryProgress {
    int64_t BytesDone = 0;
    int64_t FirstDifferenceAt = -1;
    int64_t DifferenceCount = 0;
    std::vector<ByteRange> NewDifferences;  // the runs ended since the last post
    int64_t NewSize = 0, OldSize = 0;
  };

  void BuildControls();
  void BeginWork();
  void EndWork();
  void WorkFailed(const std::string& message);  // the worker ended by an exception (out of memory)
  void ShowTextSides(std::shared_ptr<const DecodedText> newText, bool newCut,
                     std::shared_ptr<const DecodedText> oldText, bool oldCut);
  void StartTextDiff();
  // options: those the diff was made with.
  void ShowTextDiff(std::shared_ptr<const TextDiff> diff, const TextDiffOptions& options);
  void BeginBinary(const std::string& first);  // first: the first bytes the probe read
  void ShowBinaryProgress(const BinaryProgress& progress);
  void ShowBinaryResult(const BinaryComparison& result);
  void UpdateBinaryInfo();
  void ShowFacts(const QString& note);
  // These run on the worker thread: they read only their arguments (and the file system)
  // and hand every result to the window through context.Post.
  // captured: where the binary compare keeps the first bytes of each side it reads.
  struct Captures {
    std::shared_ptr<CapturedBytes> New, Old;
  };
  void LoadOnWorker(const WorkerThread::Context& context, const ContentSide& newSide,
                    const ContentSide& oldSide, const TextDiffOptions& options, const Captures& captured);
  // readers: the sides as the probe left them (null for a side the row does not have).
  void CompareBinaryOnWorker(const WorkerThread::Context& context, ContentReader* newReader,
                             ContentReader* oldReader, const Captures& captured);
  void DiffOnWorker(const WorkerThread::Context& context, const DecodedText& newText,
                    const DecodedText& oldText, bool single, const TextDiffOptions& options);
  void ShowError(const QString& message);
  void FitColumns();
  void GoToRow(int64_t row);
  void ShowBinaryDifference(int64_t index);
  // Bytes of a side for a hex pane: from what the binary compare kept when it holds them.
  void ReadHexBytes(const ContentSide& side, const std::shared_ptr<CapturedBytes>& captured, int64_t start,
                    size_t count, std::string& out);
  void UpdateTitle();

  FileSystem& fs_;
  ContentSide newSide_, oldSide_;
  RowFacts newFacts_, oldFacts_;
  Mode mode_ = Mode::Empty;
  bool deleteOnClose_ = false;
  bool busy_ = false;
  bool binaryDone_ = false;
  bool hexProvisional_ = false;  // the hex view shows a run whose end was not yet known
  Captures captured_;            // of the last load; sides read from a tree are not kept

  std::shared_ptr<const DecodedText> newText_, oldText_;
  TextDiffOptions options_;
  std::shared_ptr<const TextDiff> diff_;
  BinaryComparison binary_;
  int64_t current_ = -1;
  QString encodings_;
  int textWidth_ = 0;
  int numberWidth_ = 0;

  QStackedWidget* stack_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* info_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QCheckBox* ignoreWhitespace_ = nullptr;
  QCheckBox* ignoreLineEnds_ = nullptr;
  TextDiffModel* model_ = nullptr;
  QTableView* newPane_ = nullptr;
  QTableView* oldPane_ = nullptr;
  QPlainTextEdit* newHex_ = nullptr;
  QPlainTextEdit* oldHex_ = nullptr;
  QTableWidget* facts_ = nullptr;
  QPushButton* cancel_ = nullptr;

  WorkerThread worker_{this};  // last, so that it stops before the rest goes
};

}  // namespace vantorel
