/*
 * Shows the two sides of a row next to each other, as a text diff, as hex dumps around binary
 * differences, or as a table of size, date and CRC when contents cannot be read. Load picks
 * between the table and a worker job; the job probes the first bytes, chooses text or binary, and
 * posts its results back to the window. Widgets and the window's state are changed in the posted
 * calls, not on the worker. BeginWork and EndWork frame each job, and mode_ decides what the
 * shared position current_ means: a diff row for text, the index of a difference for binary.
 */
#include "ui/file_view_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "ui/help_window.h"

namespace vantorel {

namespace {

// The side with the worker's cancel asked while an archive is read up to its entry.
ContentSide StoppedWith(ContentSide side, const WorkerThread::Context& context) {
  // The lambda keeps a reference to the context, so the returned side may only be used while the
  // worker's job is running.
  side.Stopped = [&context] { return context.Stopped(); };
  return side;
}

// Differing bytes in the hex view.
const QColor kHexDifference(0xFF, 0xB0, 0x6E);

// The hex view shows this many bytes before a difference, and at most this many of it.
constexpr int64_t kHexLead = 96;
constexpr int64_t kHexMostBytes = 1024;
// What the binary compare keeps of each side that can only be read from its start (an
// archive entry), for the hex panes; differences further in are read from the archive again.
constexpr size_t kCapturedBytes = size_t{64} << 20;
static_assert(kBinaryProbeBytes >= kHexMostBytes * 4, "a side alone is shown from the probe's bytes");
// The binary compare tells the window what it has found this often.
constexpr std::chrono::milliseconds kProgressInterval{100};

using Column = TextDiffModel::Column;
constexpr Column kNewNumber = TextDiffModel::kNewNumber, kNewText = TextDiffModel::kNewText,
                 kOldNumber = TextDiffModel::kOldNumber, kOldText = TextDiffModel::kOldText;

QString FromUtf8(const std::string& s) {
  // The length is passed along, so a zero byte inside the string does not end the text early.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString kComparing = QString::fromUtf8("Comparing\u2026");

QString Megabytes(int64_t bytes) { return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + " MB"; }

QString Offset(int64_t offset) {
  // Only the digits are made upper case, not the x: 255 becomes "255 (0xFF)".
  return QString("%1 (0x%2)").arg(offset).arg(QString::number(offset, 16).toUpper());
}

QTableView* MakePane(TextDiffModel* model, QWidget* parent, Column number, Column text) {
  auto* pane = new QTableView(parent);
  pane->setModel(model);
  pane->setItemDelegateForColumn(text, new DiffLineDelegate(pane));
  // Both panes look at the same four-column model, and each hides the two columns of the other
  // side. Row n is therefore the same diff row in both panes.
  for (int c = 0; c < 4; ++c) pane->setColumnHidden(c, c != number && c != text);
  pane->setShowGrid(false);
  pane->setSelectionBehavior(QAbstractItemView::SelectRows);
  pane->setSelectionMode(QAbstractItemView::SingleSelection);
  pane->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pane->setWordWrap(false);
  pane->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  pane->verticalHeader()->setVisible(false);
  pane->horizontalHeader()->setVisible(false);
  // Rows of one fixed height in both panes let a scroll value mean the same place on either side,
  // which SyncScrollBars relies on.
  pane->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  pane->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  pane->setFont(font);
  pane->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 2);
  return pane;
}

void SyncScrollBars(QScrollBar* a, QScrollBar* b) {
  // The two connections do not run in circles: setValue emits valueChanged only when the value
  // really changes, so the echo ends after one round.
  QObject::connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
  QObject::connect(b, &QScrollBar::valueChanged, a, &QScrollBar::setValue);
}

QPlainTextEdit* MakeHexPane(QWidget* parent) {
  auto* pane = new QPlainTextEdit(parent);
  pane->setReadOnly(true);
  // Without wrapping, one line of the dump stays one line on the screen, so both panes scroll in
  // step.
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return pane;
}

// A hex dump of bytes read from offset; differing marks, per byte, whether the other side
// differs there (or has no byte there).
QString HexDump(int64_t offset, const std::string& bytes) {
  QStringList lines;
  for (size_t at = 0; at < bytes.size(); at += 16) {
    // The last line takes what is left: 20 bytes give a line of 16 and a line of 4.
    // MarkHexDifferences depends on these 16 bytes to a line.
    const size_t n = std::min<size_t>(16, bytes.size() - at);
    lines << QString::fromStdString(
        HexLine(offset + static_cast<int64_t>(at), reinterpret_cast<const uint8_t*>(bytes.data()) + at, n));
  }
  return lines.join('\n');
}

// Marks the bytes of pane's dump (made by HexDump of mine) that differ from other.
void MarkHexDifferences(QPlainTextEdit* pane, const std::string& mine, const std::string& other) {
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat format;
  format.setBackground(kHexDifference);
  for (size_t i = 0; i < mine.size(); ++i) {
    // A byte past the end of the other side counts as different, so the tail of the longer side is
    // marked as well.
    if (i < other.size() && mine[i] == other[i]) continue;
    // Each dump line is one text block. Byte 25 is in block 1, column 9.
    const QTextBlock block = pane->document()->findBlockByNumber(static_cast<int>(i / 16));
    const int column = static_cast<int>(i % 16);
    // Three characters go to each byte, and one more is skipped from column 8 on. Column 0 starts
    // at 12, column 8 at 37 and column 9 at 40. A change in the layout of HexLine has to be made
    // here too.
    const int position = 10 + 1 + column * 3 + (column >= 8 ? 1 : 0) + 1;  // see HexLine
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(block);
    mark.cursor.setPosition(block.position() + position);
    // Moving on by two with the anchor kept selects just the two hex digits of the byte.
    mark.cursor.setPosition(block.position() + position + 2, QTextCursor::KeepAnchor);
    mark.format = format;
    marks << mark;
  }
  // This replaces the earlier marks, so an empty list clears them.
  pane->setExtraSelections(marks);
}

// A cut text ends at its last line end, so that no line (or UTF-8 character) is cut.
std::string_view WholeLines(const std::string& bytes, bool cut) {
  // The result is a view into bytes and not a copy; the caller has to keep the string until it has
  // used the view.
  if (!cut) return bytes;
  const size_t end = bytes.rfind('\n');
  // For "ab\ncd" the last line end is at 2 and the first three bytes stay. A cut text without a
  // line end is kept whole, as otherwise nothing would be left to show.
  return std::string_view(bytes).substr(0, end == std::string::npos ? bytes.size() : end + 1);
}

// A side the row does not have compares as an empty file.
struct NoBytes : ContentStream {
  int64_t Read(void*, size_t) override { return 0; }
  std::string Error() const override { return {}; }
};

}  // namespace

// --- FileViewWindow --------------------------------------------------------------------

FileViewWindow::FileViewWindow(FileSystem& fs, ContentSide newSide, ContentSide oldSide, RowFacts newFacts,
                               RowFacts oldFacts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      fs_(fs),
      newSide_(std::move(newSide)),
      oldSide_(std::move(oldSide)),
      newFacts_(std::move(newFacts)),
      oldFacts_(std::move(oldFacts)) {
  setObjectName("FileView");
  // The controls must exist before UpdateTitle and the later show methods. No contents are read
  // until Load.
  BuildControls();
  UpdateTitle();
  resize(1000, 640);
}

// Jobs reach the window through this, so the worker is stopped while the members still exist.
FileViewWindow::~FileViewWindow() { worker_.Stop(); }

void FileViewWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  previous_ = new QPushButton("&Previous difference", this);
  previous_->setObjectName("PreviousDifference");
  previous_->setToolTip("Shift+F7");
  next_ = new QPushButton("&Next difference", this);
  next_->setObjectName("NextDifference");
  next_->setToolTip("F7");
  ignoreWhitespace_ = new QCheckBox("Ignore &whitespace", this);
  ignoreWhitespace_->setObjectName("IgnoreWhitespace");
  ignoreLineEnds_ = new QCheckBox("Ignore &line ends", this);
  ignoreLineEnds_->setObjectName("IgnoreLineEnds");
  summary_ = new QLabel(this);
  summary_->setObjectName("Summary");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelCompare");
  cancel_->setVisible(false);
  bar->addWidget(previous_);
  bar->addWidget(next_);
  bar->addSpacing(12);
  bar->addWidget(ignoreWhitespace_);
  bar->addWidget(ignoreLineEnds_);
  bar->addStretch(1);
  bar->addWidget(summary_);
  bar->addWidget(cancel_);
  layout->addLayout(bar);

  info_ = new QLabel(this);
  info_->setObjectName("Info");
  // File names and error texts go into this label; plain text keeps a "<" in them from being taken
  // for markup.
  info_->setTextFormat(Qt::PlainText);
  info_->setWordWrap(true);
  info_->setVisible(false);
  layout->addWidget(info_);

  // The pages are chosen by index elsewhere: 0 is the text panes, 1 the hex panes, 2 the facts
  // table. The order of the addWidget calls below has to match.
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_, 1);

  model_ = new TextDiffModel(this);
  auto* textSplit = new QSplitter(Qt::Horizontal, stack_);
  newPane_ = MakePane(model_, textSplit, kNewNumber, kNewText);
  newPane_->setObjectName("NewPane");
  oldPane_ = MakePane(model_, textSplit, kOldNumber, kOldText);
  oldPane_->setObjectName("OldPane");
  // Only the vertical bars are tied together; each pane scrolls sideways by itself.
  SyncScrollBars(newPane_->verticalScrollBar(), oldPane_->verticalScrollBar());
  stack_->addWidget(textSplit);

  auto* hexSplit = new QSplitter(Qt::Horizontal, stack_);
  newHex_ = MakeHexPane(hexSplit);
  newHex_->setObjectName("NewHex");
  oldHex_ = MakeHexPane(hexSplit);
  oldHex_->setObjectName("OldHex");
  SyncScrollBars(newHex_->verticalScrollBar(), oldHex_->verticalScrollBar());
  stack_->addWidget(hexSplit);

  facts_ = new QTableWidget(3, 2, stack_);
  facts_->setObjectName("Facts");
  facts_->setHorizontalHeaderLabels({"New", "Old"});
  facts_->setVerticalHeaderLabels({"Size", "Date", "CRC"});
  facts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  facts_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  stack_->addWidget(facts_);

  connect(next_, &QPushButton::clicked, this, &FileViewWindow::NextDifference);
  connect(previous_, &QPushButton::clicked, this, &FileViewWindow::PreviousDifference);
  connect(cancel_, &QPushButton::clicked, this, &FileViewWindow::CancelCompare);
  connect(new QShortcut(QKeySequence(Qt::Key_F7), this), &QShortcut::activated, this,
          &FileViewWindow::NextDifference);
  connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7), this), &QShortcut::activated, this,
          &FileViewWindow::PreviousDifference);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [] { OpenHelpTopic(kFileViewHelpTopic); });
  connect(ignoreWhitespace_, &QCheckBox::toggled, this, &FileViewWindow::SetIgnoreWhitespace);
  connect(ignoreLineEnds_, &QCheckBox::toggled, this, &FileViewWindow::SetIgnoreLineEnds);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

void FileViewWindow::Open() {
  // A window opened this way deletes itself in closeEvent. When Load is called without Open, the
  // flag is not set here and the window stays with its owner.
  deleteOnClose_ = true;
  show();
  raise();
  activateWindow();
  Load();
}

void FileViewWindow::Load() {
  const bool newReadable = HasContents(newSide_), oldReadable = HasContents(oldSide_);
  // A side that the row does not have is no obstacle, as it compares as empty. Only a side that is
  // present but unreadable leads to the facts table, and then no job is started.
  if ((newSide_.Present && !newReadable) || (oldSide_.Present && !oldReadable)) {
    const bool both = (newSide_.Present && !newReadable) && (oldSide_.Present && !oldReadable);
    const QString which = both                                 ? "either file"
                          : (newSide_.Present && !newReadable) ? "the New file"
                                                               : "the Old file";
    ShowFacts(
        QString("The contents of %1 cannot be read here (it comes from a list or an archive of a kind that "
                "is not read): only the size, date and CRC are known.")
            .arg(which));
    return;
  }
  BeginWork();
  // A side that can only be read from its start keeps what the binary compare reads of it.
  auto capture = [](const ContentSide& side) {
    // Null means that nothing is captured; ReadHexBytes then reads the wanted range from the side
    // itself.
    return side.Present && side.Kind != KindDirectory ? std::make_shared<CapturedBytes>(kCapturedBytes)
                                                      : nullptr;
  };
  captured_ = Captures{capture(newSide_), capture(oldSide_)};
  // The job gets its own copies of the sides and options, and shares the captures with the window.
  // The options may change while it runs; ShowTextDiff compares the ones used with the present
  // ones.
  worker_.Start(
      [this, newSide = newSide_, oldSide = oldSide_, options = options_,
       captured = captured_](const WorkerThread::Context& context) {
        LoadOnWorker(context, StoppedWith(newSide, context), StoppedWith(oldSide, context), options,
                     captured);
      },
      [this](const std::string& message) { WorkFailed(message); });
}

void FileViewWindow::LoadOnWorker(const WorkerThread::Context& context, const ContentSide& newSide,
                                  const ContentSide& oldSide, const TextDiffOptions& options,
                                  const Captures& captured) {
  auto fail = [&](const QString& message) {
    // Errors are posted as well, because EndWork and ShowError touch widgets.
    context.Post([this, message] {
      EndWork();
      ShowError(message);
    });
  };
  // The first block of each side tells binary from text, before a text is read whole.
  ContentReader newReader, oldReader;
  std::string error;
  auto read = [&](const ContentSide& side, ContentReader& reader, size_t limit, const char* which) {
    // An absent side passes as read, and its reader is never opened.
    if (!side.Present) return true;
    // The reader is opened on the first call only. The later call with the larger limit goes on
    // with the same reader, so the side is not started again from the beginning.
    if ((reader.IsOpen() || reader.Open(fs_, side, error)) && reader.ReadPast(limit, error)) return true;
    // A cancel makes the reading fail too, through the side's Stopped; asking the context first
    // gives the user the real reason and not a read error.
    fail(context.Stopped() ? QString("The compare was cancelled.")
                           : QString("The %1 file cannot be read: ").arg(which) + FromUtf8(error));
    return false;
  };
  if (!read(newSide, newReader, kBinaryProbeBytes, "New") ||
      !read(oldSide, oldReader, kBinaryProbeBytes, "Old"))
    return;
  bool newCut = false, oldCut = false;
  std::string newBytes = newReader.Prefix(kBinaryProbeBytes, newCut);
  std::string oldBytes = oldReader.Prefix(kBinaryProbeBytes, oldCut);
  // One side that looks binary is enough to compare both as binary.
  if (LooksBinary(newBytes) || LooksBinary(oldBytes)) {
    // A side alone shows its first bytes, which the probe has read already.
    context.Post([this, first = newSide.Present ? newBytes : oldBytes] { BeginBinary(first); });
    // A null reader stands for an absent side. The readers live on this stack frame, so the
    // compare has to finish before the method returns.
    CompareBinaryOnWorker(context, newSide.Present ? &newReader : nullptr,
                          oldSide.Present ? &oldReader : nullptr, captured);
    return;
  }
  // Only a side that goes on after the probe is read further; the other one is complete already.
  if ((newCut && !read(newSide, newReader, kTextViewLimit, "New")) ||
      (oldCut && !read(oldSide, oldReader, kTextViewLimit, "Old")))
    return;
  // The cut flags are set anew here. From now on they tell whether the text limit, and not the
  // probe, cut the side, and ShowTextSides builds its notes from them.
  newBytes = newReader.Prefix(kTextViewLimit, newCut);
  oldBytes = oldReader.Prefix(kTextViewLimit, oldCut);
  // Fresh readers take the place of the used ones, so what those held is given up before the texts
  // are decoded.
  newReader = ContentReader();
  oldReader = ContentReader();
  // DecodeText gets no stop check, so a cancel is looked for before it starts.
  if (context.Stopped()) return fail("The compare was cancelled.");
  // The decoded texts are const and shared: the window keeps them for later diffs while the worker
  // is still reading them.
  auto newText = std::make_shared<const DecodedText>(DecodeText(WholeLines(newBytes, newCut)));
  auto oldText = std::make_shared<const DecodedText>(DecodeText(WholeLines(oldBytes, oldCut)));
  // The raw bytes can go only now, since WholeLines gave DecodeText a view into them.
  newBytes = std::string();
  oldBytes = std::string();
  // Posted before the diff starts, so that the encodings and the notes about cut or missing sides
  // can be seen while it is being made.
  context.Post([this, newText, newCut, oldText, oldCut] { ShowTextSides(newText, newCut, oldText, oldCut); });
  DiffOnWorker(context, *newText, *oldText, !newSide.Present || !oldSide.Present, options);
}

void FileViewWindow::DiffOnWorker(const WorkerThread::Context& context, const DecodedText& newText,
                                  const DecodedText& oldText, bool single, const TextDiffOptions& options) {
  // An absent side takes part as a text of its own, so the lines of the other would come out as
  // changes; the block below takes that back.
  auto diff = std::make_shared<TextDiff>(
      DiffTexts(newText.Utf8, oldText.Utf8, options, [&context] { return context.Stopped(); }));
  if (single) {
    // One file alone: its lines, none of them marked.
    diff->Changes.clear();
    for (DiffRow& row : diff->Rows) row.Kind = DiffRowKind::Same;
  }
  // The options travel with the diff, so that the window can tell whether it still fits the
  // present settings.
  context.Post(
      [this, diff = std::shared_ptr<const TextDiff>(diff), options] { ShowTextDiff(diff, options); });
}

void FileViewWindow::BeginWork() {
  busy_ = true;
  summary_->setText(kComparing);
  cancel_->setVisible(true);
  cancel_->setEnabled(true);
  // The difference buttons stay off until a result turns them on; EndWork does not do it.
  previous_->setEnabled(false);
  next_->setEnabled(false);
  ignoreWhitespace_->setEnabled(false);
  ignoreLineEnds_->setEnabled(false);
}

void FileViewWindow::EndWork() {
  busy_ = false;
  cancel_->setVisible(false);
  // The ignore options matter only for two texts. mode_ must be set before this call, which is why
  // ShowTextSides sets it ahead of the diff.
  const bool texts = mode_ == Mode::Text && newSide_.Present && oldSide_.Present;
  ignoreWhitespace_->setEnabled(texts);
  ignoreLineEnds_->setEnabled(texts);
}

void FileViewWindow::WorkFailed(const std::string& message) {
  EndWork();
  ShowError("The files cannot be compared: " + FromUtf8(message));
}

void FileViewWindow::CancelCompare() {
  if (!busy_) return;
  // This only asks the worker to stop. busy_ stays set until the job's last post arrives, and the
  // disabled button takes no second click meanwhile.
  cancel_->setEnabled(false);
  worker_.Cancel();
}

void FileViewWindow::ShowTextSides(std::shared_ptr<const DecodedText> newText, bool newCut,
                                   std::shared_ptr<const DecodedText> oldText, bool oldCut) {
  // Kept so that StartTextDiff can compare again with other options without reading the files.
  newText_ = std::move(newText);
  oldText_ = std::move(oldText);
  QStringList parts;
  if (newSide_.Present) parts << QString("New: %1").arg(EncodingName(newText_->Encoding));
  if (oldSide_.Present) parts << QString("Old: %1").arg(EncodingName(oldText_->Encoding));
  encodings_ = parts.join(", ");
  mode_ = Mode::Text;
  stack_->setCurrentIndex(0);
  // Hiding the pane of a missing side gives the whole width to the other.
  newPane_->setVisible(newSide_.Present);
  oldPane_->setVisible(oldSide_.Present);
  QStringList notes;
  const QString limit = Megabytes(static_cast<int64_t>(kTextViewLimit));
  if (newCut) notes << QString("Only the first %1 of the New file are shown and compared.").arg(limit);
  if (oldCut) notes << QString("Only the first %1 of the Old file are shown and compared.").arg(limit);
  if (!newSide_.Present) notes << "The file is only in the Old set.";
  if (!oldSide_.Present) notes << "The file is only in the New set.";
  info_->setText(notes.join(' '));
  info_->setVisible(!notes.isEmpty());
  UpdateTitle();
}

void FileViewWindow::StartTextDiff() {
  if (!newText_ || !oldText_) return;
  BeginWork();
  const bool single = !newSide_.Present || !oldSide_.Present;
  // The job holds its own pointers to the texts, so they stay alive even if the window takes new
  // ones.
  worker_.Start(
      [this, newText = newText_, oldText = oldText_, single,
       options = options_](const WorkerThread::Context& context) {
        DiffOnWorker(context, *newText, *oldText, single, options);
      },
      [this](const std::string& message) { WorkFailed(message); });
}

void FileViewWindow::ShowTextDiff(std::shared_ptr<const TextDiff> diff, const TextDiffOptions& options) {
  // Checked before anything else, so an outdated diff is dropped even when it was stopped or
  // failed. EndWork is not needed on this path, because StartTextDiff begins the next job at once.
  if (options.IgnoreWhitespace != options_.IgnoreWhitespace ||
      options.IgnoreLineEnds != options_.IgnoreLineEnds) {
    StartTextDiff();  // an ignore option changed while the diff was made
    return;
  }
  if (diff->Stopped) {
    EndWork();
    ShowError("The compare was cancelled.");
    return;
  }
  if (!diff->Error.empty()) {
    EndWork();
    ShowError("The files cannot be compared: " + FromUtf8(diff->Error));
    return;
  }
  const bool single = !newSide_.Present || !oldSide_.Present;
  diff_ = std::move(diff);
  model_->SetDiff(diff_);
  // Lengths are counted in bytes. A UTF-8 character takes one byte or more, so the count is at
  // least the number of characters.
  size_t longest = 1;
  for (const std::string& l : diff_->NewLines) longest = std::max(longest, l.size());
  for (const std::string& l : diff_->OldLines) longest = std::max(longest, l.size());
  const QFontMetrics metrics(newPane_->font());
  // The cap at 2000 keeps one huge line from making the column enormous. With a longest line of 80
  // bytes and an M 8 pixels wide, the column gets 80 * 8 + 16 = 656 pixels.
  textWidth_ = static_cast<int>(std::min<size_t>(longest, 2000)) * metrics.horizontalAdvance('M') + 16;
  // Wide enough for the row count plus one: 999 rows reserve the width of "1000".
  numberWidth_ = metrics.horizontalAdvance(QString::number(diff_->Rows.size() + 1)) + 12;
  FitColumns();
  // Comes before the summary and the buttons are set, as they show the finished state.
  EndWork();
  summary_->setText(single ? QString("%1 lines").arg(diff_->Rows.size()) : FromUtf8(DiffSummary(*diff_)));
  previous_->setEnabled(!diff_->Changes.empty());
  next_->setEnabled(!diff_->Changes.empty());
  // No position is held over from an earlier diff; the first change, if there is one, becomes the
  // current row.
  current_ = -1;
  if (!diff_->Changes.empty()) GoToRow(static_cast<int64_t>(diff_->Changes.front()));
}

void FileViewWindow::BeginBinary(const std::string& first) {
  mode_ = Mode::Binary;
  // Progress is appended to binary_, so it has to start out empty.
  binary_ = BinaryComparison{};
  binaryDone_ = false;
  hexProvisional_ = false;
  current_ = -1;
  stack_->setCurrentIndex(1);
  newHex_->setVisible(newSide_.Present);
  oldHex_->setVisible(oldSide_.Present);
  newHex_->clear();
  oldHex_->clear();
  // At most 4 * 1024 = 4096 bytes are shown, and the probe has read at least that many of a file
  // that long.
  if (!newSide_.Present || !oldSide_.Present) {
    // One file alone: its first bytes.
    (newSide_.Present ? newHex_ : oldHex_)->setPlainText(HexDump(0, first.substr(0, kHexMostBytes * 4)));
  }
  info_->setVisible(true);
  UpdateBinaryInfo();
  UpdateTitle();
}

void FileViewWindow::CompareBinaryOnWorker(const WorkerThread::Context& context, ContentReader* newReader,
                                           ContentReader* oldReader, const Captures& captured) {
  // Declared before the capturing streams, which refer to them: locals are destroyed in reverse
  // order, so the captures go first.
  std::unique_ptr<ContentStream> newStream, oldStream;
  if (newReader) newStream = newReader->Replay();
  if (oldReader) oldStream = oldReader->Replay();
  NoBytes none;
  // What the compare reads of a side that can only be read from its start is kept for the
  // hex panes.
  std::unique_ptr<CapturingStream> newCapture, oldCapture;
  if (newStream && captured.New) newCapture = std::make_unique<CapturingStream>(*newStream, *captured.New);
  if (oldStream && captured.Old) oldCapture = std::make_unique<CapturingStream>(*oldStream, *captured.Old);
  // The capturing stream goes first, as reading past it would leave the capture empty. Without one
  // the plain stream is used, and for an absent side the empty one.
  auto readFrom = [&none](std::unique_ptr<ContentStream>& stream,
                          std::unique_ptr<CapturingStream>& capture) -> ContentStream& {
    if (capture) return *capture;
    if (stream) return *stream;
    return none;
  };
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastPost = Clock::now();
  // Counts the runs already sent, so that each post carries only the new ones. With 3 sent and 5
  // found, the next post holds the runs at index 3 and 4.
  size_t runsPosted = 0;
  bool firstPosted = false;
  BinaryComparison result = CompareStreams(
      readFrom(newStream, newCapture), readFrom(oldStream, oldCapture), BinaryCompareOptions{},
      [&](const BinaryComparison& soFar, int64_t done) {
        // The first difference goes to the window as soon as it is found; the rest at intervals.
        const bool firstFound = !firstPosted && soFar.FirstDifferenceAt >= 0;
        if (firstFound || Clock::now() - lastPost >= kProgressInterval) {
          BinaryProgress progress;
          progress.BytesDone = done;
          progress.FirstDifferenceAt = soFar.FirstDifferenceAt;
          progress.DifferenceCount = soFar.DifferenceCount;
          progress.NewDifferences.assign(soFar.Differences.begin() + static_cast<std::ptrdiff_t>(runsPosted),
                                         soFar.Differences.end());
          progress.NewSize = soFar.NewSize;
          progress.OldSize = soFar.OldSize;
          runsPosted = soFar.Differences.size();
          firstPosted = firstPosted || firstFound;
          lastPost = Clock::now();
          context.Post([this, progress = std::move(progress)] { ShowBinaryProgress(progress); });
        }
        // Returning false ends the compare. The result is posted after a cancel too, so the window
        // leaves its busy state by ShowBinaryResult.
        return !context.Stopped();
      });
  context.Post([this, result = std::move(result)] { ShowBinaryResult(result); });
}

void FileViewWindow::ShowBinaryProgress(const BinaryProgress& progress) {
  binary_.NewSize = progress.NewSize;
  binary_.OldSize = progress.OldSize;
  binary_.FirstDifferenceAt = progress.FirstDifferenceAt;
  binary_.DifferenceCount = progress.DifferenceCount;
  binary_.Differences.insert(binary_.Differences.end(), progress.NewDifferences.begin(),
                             progress.NewDifferences.end());
  // The total comes from the facts of the row, not from the reading. When it is not above the
  // bytes done, the summary leaves out the "of" part.
  const int64_t total =
      std::max(newFacts_.Present ? newFacts_.Size : 0, oldFacts_.Present ? oldFacts_.Size : 0);
  summary_->setText(
      total > progress.BytesDone
          ? QString("%1 %2 of %3").arg(kComparing, Megabytes(progress.BytesDone), Megabytes(total))
          : QString("%1 %2").arg(kComparing, Megabytes(progress.BytesDone)));
  // Against an empty side the whole file counts as different, so stepping through differences
  // would mean nothing here.
  const bool single = !newSide_.Present || !oldSide_.Present;
  if (single) {
    UpdateBinaryInfo();
    return;
  }
  next_->setEnabled(binary_.FirstDifferenceAt >= 0);
  previous_->setEnabled(binary_.FirstDifferenceAt >= 0);
  // Only the first difference is shown unasked. Once the user has stepped on, later progress does
  // not move the view.
  if (current_ < 0 && binary_.FirstDifferenceAt >= 0)
    ShowBinaryDifference(0);
  else if (hexProvisional_ && !binary_.Differences.empty())
    ShowBinaryDifference(current_);  // the run has ended: its real length
  else
    UpdateBinaryInfo();
}

void FileViewWindow::ShowBinaryResult(const BinaryComparison& result) {
  // Done before the error check, so that a failed compare also ends the busy state.
  EndWork();
  if (!result.Error.empty()) {
    ShowError(FromUtf8(result.Error));
    return;
  }
  // The complete result takes the place of what the progress posts had gathered, so nothing is
  // counted twice.
  binary_ = result;
  binaryDone_ = true;
  const bool single = !newSide_.Present || !oldSide_.Present;
  if (single) {
    // The missing side was read as 0 bytes, so the larger size is that of the file.
    summary_->setText(QString("%1 bytes").arg(std::max(binary_.NewSize, binary_.OldSize)));
    binary_.Differences.clear();
    binary_.DifferenceCount = 0;
    binary_.FirstDifferenceAt = -1;
    current_ = -1;
    previous_->setEnabled(false);
    next_->setEnabled(false);
    UpdateBinaryInfo();
    return;
  }
  const int64_t count = binary_.DifferenceCount;
  QString counted = QString("%1 difference%2").arg(count).arg(count == 1 ? "" : "s");
  // A cancel is tested first: no difference found up to then does not make the files "Identical".
  if (binary_.Aborted)
    counted = QString("Cancelled after %1: %2 found")
                  .arg(Megabytes(std::max(binary_.NewSize, binary_.OldSize)), counted);
  else if (count == 0)
    counted = "Identical";
  else if (static_cast<size_t>(count) > binary_.Differences.size())
    counted += QString(" (the first %1 can be stepped through)").arg(binary_.Differences.size());
  summary_->setText(counted);
  previous_->setEnabled(count > 0);
  next_->setEnabled(count > 0);
  // A difference the user has stepped to stays in view. One is shown only if none was yet, or if
  // the present one was drawn with an unknown length.
  if (count > 0 && (current_ < 0 || hexProvisional_))
    ShowBinaryDifference(std::max<int64_t>(current_, 0));
  else
    UpdateBinaryInfo();
  UpdateTitle();
}

void FileViewWindow::UpdateBinaryInfo() {
  // Sizes and checksums hold for the whole files only when the compare has reached its end; before
  // that the sizes are just the bytes read.
  const bool complete = binaryDone_ && !binary_.Aborted;
  auto sideText = [&](const char* name, int64_t size, uint32_t crc) {
    // The checksum is filled up with zeros to eight digits: 0x1A2B is shown as 00001A2B.
    if (complete)
      return QString("%1: %2 bytes, CRC-32 %3")
          .arg(name)
          .arg(size)
          .arg(QString("%1").arg(crc, 8, 16, QChar('0')).toUpper());
    return QString("%1: %2 bytes read%3").arg(name).arg(size).arg(binaryDone_ ? "" : " so far");
  };
  QStringList lines;
  if (newSide_.Present) lines << sideText("New", binary_.NewSize, binary_.NewCrc);
  if (oldSide_.Present) lines << sideText("Old", binary_.OldSize, binary_.OldCrc);
  if (!newSide_.Present || !oldSide_.Present) {
    lines << QString("The file is only in the %1 set.").arg(newSide_.Present ? "New" : "Old");
  } else if (binary_.FirstDifferenceAt < 0) {
    lines << (complete ? "The files are identical." : "No difference so far.");
  } else {
    QString line = "First difference at offset " + Offset(binary_.FirstDifferenceAt);
    if (current_ >= 0) {
      // The first offset can be there while the count is still 0; the text then says 1 and not "1
      // of 0".
      const int64_t count = std::max<int64_t>(binary_.DifferenceCount, 1);
      const QString of = complete ? QString::number(count) : QString("%1 so far").arg(count);
      // Until the run is in the list, the first offset stands in for its start.
      const ByteRange d = current_ < static_cast<int64_t>(binary_.Differences.size())
                              ? binary_.Differences[static_cast<size_t>(current_)]
                              : ByteRange{binary_.FirstDifferenceAt, 0};
      line += QString("; difference %1 of %2 at offset %3").arg(current_ + 1).arg(of).arg(Offset(d.Start));
      line += hexProvisional_ ? QString(", its length not yet known") : QString(", %1 bytes").arg(d.Length);
    }
    lines << line;
  }
  info_->setText(lines.join('\n'));
}

void FileViewWindow::ReadHexBytes(const ContentSide& side, const std::shared_ptr<CapturedBytes>& captured,
                                  int64_t start, size_t count, std::string& out) {
  // A range held in the capture saves reading the side again; otherwise the range is read from the
  // source.
  if (captured && captured->Read(start, count, out)) return;
  std::string error;
  ReadContentRange(fs_, side, start, count, out, error);
}

void FileViewWindow::ShowBinaryDifference(int64_t index) {
  ByteRange d;
  // A finished run has its real length, so it is preferred to the provisional first difference,
  // and the flag is cleared.
  if (index >= 0 && index < static_cast<int64_t>(binary_.Differences.size())) {
    d = binary_.Differences[static_cast<size_t>(index)];
    hexProvisional_ = false;
  } else if (index == 0 && binary_.FirstDifferenceAt >= 0) {
    // Found while the compare goes on: where its run ends is not known yet.
    d = ByteRange{binary_.FirstDifferenceAt, 1};
    hexProvisional_ = true;
  } else {
    // An index without a difference, such as -1, leaves the panes and current_ untouched.
    return;
  }
  current_ = index;
  // Rounded down to a line of 16, then 96 bytes back, but not before the file's start. An offset
  // of 1000 gives 992 - 96 = 896, and one of 50 gives 0.
  const int64_t start = std::max<int64_t>(0, (d.Start & ~int64_t{15}) - kHexLead);
  // The end is rounded up to a full line and gets 96 bytes more. Five bytes at 1000 end at 1008 +
  // 96 = 1104, so 208 bytes or 13 lines are shown; a long run stops 1024 bytes after start.
  const int64_t end = std::min(((d.Start + d.Length + 15) & ~int64_t{15}) + kHexLead, start + kHexMostBytes);
  std::string newBytes, oldBytes;
  if (newSide_.Present)
    ReadHexBytes(newSide_, captured_.New, start, static_cast<size_t>(end - start), newBytes);
  if (oldSide_.Present)
    ReadHexBytes(oldSide_, captured_.Old, start, static_cast<size_t>(end - start), oldBytes);
  // Both dumps begin at the same offset, so equal line numbers mean equal offsets on either side.
  newHex_->setPlainText(HexDump(start, newBytes));
  oldHex_->setPlainText(HexDump(start, oldBytes));
  // The marks are cursors into the text just set, so they must come after setPlainText. Each pane
  // is compared in its own direction, which marks bytes that only one side has.
  MarkHexDifferences(newHex_, newBytes, oldBytes);
  MarkHexDifferences(oldHex_, oldBytes, newBytes);
  UpdateBinaryInfo();
}

void FileViewWindow::ShowFacts(const QString& note) {
  mode_ = Mode::Facts;
  stack_->setCurrentIndex(2);
  previous_->setEnabled(false);
  next_->setEnabled(false);
  ignoreWhitespace_->setEnabled(false);
  ignoreLineEnds_->setEnabled(false);
  auto put = [this](int column, const RowFacts& facts) {
    const QString texts[3] = {facts.Present ? FromUtf8(facts.SizeText) : "(none)", FromUtf8(facts.DateText),
                              FromUtf8(facts.CrcText)};
    // The table takes ownership of the items and deletes those it had in the same cells.
    for (int row = 0; row < 3; ++row) facts_->setItem(row, column, new QTableWidgetItem(texts[row]));
  };
  put(0, newFacts_);
  put(1, oldFacts_);
  // Two CRC texts of "-" are equal but prove nothing, so they do not count as a match.
  const bool same = newFacts_.Present && oldFacts_.Present && newFacts_.Size == oldFacts_.Size &&
                    newFacts_.CrcText == oldFacts_.CrcText && newFacts_.CrcText != "-";
  summary_->setText(same ? "Same size and CRC" : "");
  info_->setText(note);
  info_->setVisible(true);
  UpdateTitle();
}

void FileViewWindow::ShowError(const QString& message) {
  // In this mode the step methods do nothing, and a changed ignore option starts no diff. The page
  // of the stack stays as it was, with the message above it.
  mode_ = Mode::Empty;
  info_->setText(message);
  info_->setVisible(true);
  summary_->clear();
  previous_->setEnabled(false);
  next_->setEnabled(false);
}

void FileViewWindow::UpdateTitle() {
  const std::string& name = newSide_.Present ? newSide_.Name : oldSide_.Name;
  QString title = FromUtf8(name) + " - File view";
  if (mode_ == Mode::Text && !encodings_.isEmpty()) title += " (" + encodings_ + ")";
  if (mode_ == Mode::Binary) title += " (binary)";
  setWindowTitle(title);
}

void FileViewWindow::FitColumns() {
  // The text column is as wide as the longest line, and at least as wide as the pane, so
  // that the row colours reach across it.
  for (QTableView* pane : {newPane_, oldPane_}) {
    // Each pane shows only its own two columns, so only those get a width.
    const bool left = pane == newPane_;
    pane->setColumnWidth(left ? kNewNumber : kOldNumber, numberWidth_);
    pane->setColumnWidth(left ? kNewText : kOldText,
                         std::max(textWidth_, pane->viewport()->width() - numberWidth_));
  }
}

void FileViewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The text columns depend on the width of the viewport and have to be fitted again; the hex
  // panes need no such step.
  if (mode_ == Mode::Text) FitColumns();
}

void FileViewWindow::GoToRow(int64_t row) {
  // A row outside the model, such as -1 when there is no further change, leaves the position as it
  // is.
  if (row < 0 || row >= model_->rowCount()) return;
  current_ = row;
  for (QTableView* pane : {newPane_, oldPane_}) {
    const QModelIndex index = model_->index(static_cast<int>(row), pane == newPane_ ? kNewText : kOldText);
    // Each pane has its own selection model, so the row is selected and scrolled to in both.
    pane->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane->scrollTo(index, QAbstractItemView::PositionAtCenter);
  }
}

void FileViewWindow::NextDifference() {
  // diff_ is tested too, because text mode is set before the first diff arrives.
  if (mode_ == Mode::Text && diff_) GoToRow(NextChangeRow(*diff_, current_));
  // The namespace is needed: inside the class the plain name would find this method and not the
  // free function.
  if (mode_ == Mode::Binary) ShowBinaryDifference(vantorel::NextDifference(binary_, current_));
}

void FileViewWindow::PreviousDifference() {
  if (mode_ == Mode::Text && diff_) GoToRow(PreviousChangeRow(*diff_, current_));
  if (mode_ == Mode::Binary) ShowBinaryDifference(vantorel::PreviousDifference(binary_, current_));
}

void FileViewWindow::SetIgnoreWhitespace(bool on) {
  // setChecked emits toggled, which calls this method again. That inner call stores the option and
  // starts the diff; back here the next line finds the option equal to on and returns, so only one
  // diff is started.
  if (ignoreWhitespace_->isChecked() != on) ignoreWhitespace_->setChecked(on);  // comes back here
  if (options_.IgnoreWhitespace == on) return;
  options_.IgnoreWhitespace = on;
  // In other modes the value is only stored. If a load is still under way, ShowTextDiff notices
  // the change and compares again.
  if (mode_ == Mode::Text) StartTextDiff();
}

void FileViewWindow::SetIgnoreLineEnds(bool on) {
  // The same order as in SetIgnoreWhitespace: the call that comes back through the signal does the
  // work.
  if (ignoreLineEnds_->isChecked() != on) ignoreLineEnds_->setChecked(on);
  if (options_.IgnoreLineEnds == on) return;
  options_.IgnoreLineEnds = on;
  if (mode_ == Mode::Text) StartTextDiff();
}

QString FileViewWindow::SummaryText() const { return summary_->text(); }

QString FileViewWindow::InfoText() const { return info_->text(); }

QString FileViewWindow::HexText(Side side) const {
  return (side == Side::New ? newHex_ : oldHex_)->toPlainText();
}

void FileViewWindow::closeEvent(QCloseEvent* event) {
  worker_.Stop();  // what it would still post is dropped
  // The dropped posts include the one that would have ended the work, so the flag is cleared here.
  busy_ = false;
  event->accept();
  // Deletion waits for the event loop, as the window is still inside its own event handler.
  if (deleteOnClose_) deleteLater();
}

}  // namespace vantorel
