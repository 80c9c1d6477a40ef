// The file view's work off the GUI thread: the binary view shows its first difference
// while the compare is still reading, Cancel ends a binary compare (keeping what it found)
// and a text load, the window can be closed or deleted at any moment of its work, and F1
// opens the view's help topic.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/memory_file_system.h"
#include "ui/file_view_window.h"
#include "ui/help_window.h"

using namespace vantorel;

namespace {

// An in-memory file system whose reads from HoldFrom on wait until Release (or 30 s pass,
// so that a failing test cannot hang).
class HeldFileSystem : public MemoryFileSystem {
 public:
  // Offsets count in bytes from the start of each file. The threshold is compared with the
  // position where a read starts, not where it ends.
  explicit HeldFileSystem(int64_t holdFrom) : holdFrom_(holdFrom) {}

  // Release is one-way: released_ is never set back, so the waiting reads wake and later ones pass
  // straight through.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Tests poll this count to know that a worker is stopped inside a read before they act on the
  // window.
  int ReadsWaiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  // A failed open stays null instead of being wrapped, so callers see the same result as from the
  // plain in-memory system.
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    std::unique_ptr<InputFile> inner = MemoryFileSystem::OpenRead(path);
    return inner ? std::make_unique<HeldFile>(*this, std::move(inner)) : nullptr;
  }

 private:
  class HeldFile : public InputFile {
   public:
    HeldFile(HeldFileSystem& fs, std::unique_ptr<InputFile> inner) : fs_(fs), inner_(std::move(inner)) {}
    int64_t Read(void* buffer, size_t count) override {
      // The check uses the start position, so a read that begins below holdFrom_ completes even if
      // it runs past it; the next one waits. The wait comes before the inner read, so no held
      // bytes leak out early.
      if (at_ >= fs_.holdFrom_) fs_.Wait();
      const int64_t got = inner_->Read(buffer, count);
      // End of file (0) or a negative result leaves the position alone.
      if (got > 0) at_ += got;
      return got;
    }
    bool Seek(int64_t position) override {
      at_ = position;
      return inner_->Seek(position);
    }
    int64_t Size() override { return inner_->Size(); }
    bool Close() override { return inner_->Close(); }
    std::string LastError() const override { return inner_->LastError(); }

   private:
    // A reference back to the file system for its lock and flag, so the file system must outlive
    // each file it opened.
    HeldFileSystem& fs_;
    std::unique_ptr<InputFile> inner_;
    int64_t at_ = 0;
  };

  void Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // The predicate is tested before sleeping, so a read arriving after Release does not wait, and
    // spurious wake-ups are ignored. After 30 s the read goes ahead although released_ is still
    // false.
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return released_; });
    --waiting_;
  }

  const int64_t holdFrom_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int waiting_ = 0;
};

// The root carries its trailing slash: "/n/" and "b.bin" stand for the file added as "/n/b.bin".
ContentSide DirectorySide(const std::string& root, const std::string& name) {
  ContentSide side;
  side.Kind = KindDirectory;
  side.Source = root;
  side.Name = name;
  side.Present = true;
  return side;
}

RowFacts Facts(int64_t size) {
  RowFacts facts;
  facts.Present = true;
  facts.Size = size;
  facts.SizeText = std::to_string(size) + " bytes";
  facts.CrcText = "-";
  return facts;
}

// Bytes with NULs in them, so that the view takes them as binary.
std::string BinaryBytes(size_t size) {
  std::string s(size, '\0');
  // Every seventh byte is NUL, the others are capitals: index 0 gives NUL, 1 gives 'B', 7 gives
  // NUL, 8 gives 'I'. A lowercase letter written anywhere is therefore sure to be a difference.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 7 == 0 ? 0 : 'A' + i % 26);
  return s;
}

std::string TextLines(int lines, const char* word) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::string(word) + " line " + std::to_string(i) + "\n";
  return text;
}

constexpr int64_t kMiB = 1 << 20;
const QString kComparing = QString::fromUtf8("Comparing\u2026");

// Two 6 MB binary files that differ at 0x1234 and at 5 MB, whose reads past 3 MB wait.
struct HeldBinaryPair {
  HeldFileSystem Fs{3 * kMiB};
  // Old copies New before the constructor body changes two bytes of New, so the declaration order
  // matters: exactly those two bytes differ.
  std::string New = BinaryBytes(6 * kMiB), Old = New;
  HeldBinaryPair() {
    New[0x1234] = 'x';
    New[5 * kMiB] = 'y';
    Fs.AddFile("/n/b.bin", New);
    Fs.AddFile("/o/b.bin", Old);
  }
  // The caller owns the window. Tests declare the pair first, so the window is destroyed before
  // the file system it was given.
  FileViewWindow* MakeView() {
    return new FileViewWindow(Fs, DirectorySide("/n/", "b.bin"), DirectorySide("/o/", "b.bin"),
                              Facts(6 * kMiB), Facts(6 * kMiB));
  }
  // Formats 16 bytes starting at offset, which must all lie inside bytes. Offset 0x1230 gives the
  // line that holds the difference at 0x1234.
  QString HexLineAt(const std::string& bytes, int64_t offset) const {
    return QString::fromStdString(
        HexLine(offset, reinterpret_cast<const uint8_t*>(bytes.data()) + offset, 16));
  }
};

QPushButton* CancelButton(FileViewWindow& view) { return view.findChild<QPushButton*>("CancelCompare"); }

}  // namespace

// Qt Test runs each private slot as one test. Each builds its own file system and window, so they
// do not depend on one another.
class FileViewWorkerTest : public QObject {
  Q_OBJECT
 private slots:
  void BinaryFirstDifferenceShowsWhileTheCompareReads();
  void CancelKeepsWhatTheBinaryCompareFound();
  void CancelEndsATextLoad();
  void IgnoreOptionSetDuringTheLoadIsUsed();
  void ClosingOrDeletingWhileItWorks();
  void F1OpensTheHelpTopic();
};

void FileViewWorkerTest::BinaryFirstDifferenceShowsWhileTheCompareReads() {
  HeldBinaryPair pair;
  std::unique_ptr<FileViewWindow> view(pair.MakeView());
  view->Load();
  // The QTRY macros run the event loop while they poll, which lets results from the worker reach
  // the window.
  QTRY_VERIFY2(view->InfoText().contains("First difference at offset 4660 (0x1234)"),
               qPrintable(view->InfoText()));
  // Shown while the compare still waits for the bytes past 3 MB.
  QVERIFY(view->Busy());
  QTRY_COMPARE(pair.Fs.ReadsWaiting(), 1);
  QVERIFY(view->Busy());
  QVERIFY2(view->SummaryText().startsWith(kComparing + " "), qPrintable(view->SummaryText()));
  QVERIFY2(view->SummaryText().endsWith(" of 6.0 MB"), qPrintable(view->SummaryText()));
  QVERIFY(view->InfoText().contains("New: "));
  QVERIFY(view->InfoText().contains(" bytes read so far"));
  QVERIFY(!view->InfoText().contains("CRC-32"));
  QVERIFY2(view->InfoText().contains("difference 1 of 1 so far at offset 4660 (0x1234), 1 bytes"),
           qPrintable(view->InfoText()));
  QVERIFY(CancelButton(*view)->isVisibleTo(view.get()));
  QVERIFY(view->HexText(Side::New).contains(pair.HexLineAt(pair.New, 0x1230)));
  QVERIFY(view->HexText(Side::Old).contains(pair.HexLineAt(pair.Old, 0x1230)));
  // The index counts from 0, while the info text shows the same difference as "1 of 1".
  QCOMPARE(view->CurrentChange(), int64_t{0});

  // The second difference lies at 5 MB, past the 3 MB hold, so it can only be found from here on.
  pair.Fs.Release();
  QTRY_VERIFY_WITH_TIMEOUT(!view->Busy(), 20000);
  QCOMPARE(view->SummaryText(), QString("2 differences"));
  // 6 * 1048576 = 6291456. The CRC appears only now, as it needs every byte of the file.
  QVERIFY(view->InfoText().contains("New: 6291456 bytes, CRC-32 "));
  QVERIFY(view->InfoText().contains("difference 1 of 2 at offset 4660 (0x1234), 1 bytes"));
  QVERIFY(!CancelButton(*view)->isVisibleTo(view.get()));
  view->NextDifference();
  QVERIFY2(view->InfoText().contains("difference 2 of 2 at offset 5242880 (0x500000), 1 bytes"),
           qPrintable(view->InfoText()));
  QVERIFY(view->HexText(Side::New).contains(pair.HexLineAt(pair.New, 5 * kMiB)));
}

void FileViewWorkerTest::CancelKeepsWhatTheBinaryCompareFound() {
  HeldBinaryPair pair;
  std::unique_ptr<FileViewWindow> view(pair.MakeView());
  view->Load();
  // Waiting for the held read makes the order certain: the first 3 MB are through and the compare
  // cannot finish before the click.
  QTRY_COMPARE(pair.Fs.ReadsWaiting(), 1);
  CancelButton(*view)->click();
  // The held read ends only by Release or after 30 s, longer than the 20 s allowed below, so the
  // click alone would not bring the compare to its end in time.
  pair.Fs.Release();
  QTRY_VERIFY_WITH_TIMEOUT(!view->Busy(), 20000);
  QVERIFY2(view->SummaryText().startsWith("Cancelled after "), qPrintable(view->SummaryText()));
  QVERIFY(view->SummaryText().endsWith(": 1 difference found"));
  QCOMPARE(view->Binary().FirstDifference(), int64_t{0x1234});
  QVERIFY(view->Binary().Aborted);
  QVERIFY(view->InfoText().contains("First difference at offset 4660 (0x1234)"));
  QVERIFY(!view->InfoText().contains("CRC-32"));
  QVERIFY(view->HexText(Side::New).contains(pair.HexLineAt(pair.New, 0x1230)));
}

void FileViewWorkerTest::CancelEndsATextLoad() {
  // Each text is 288890 bytes, well past 64 KB, so the load is sure to reach a held read.
  HeldFileSystem fs(64 * 1024);
  fs.AddFile("/n/t.txt", TextLines(20000, "new"));
  fs.AddFile("/o/t.txt", TextLines(20000, "old"));
  FileViewWindow view(fs, DirectorySide("/n/", "t.txt"), DirectorySide("/o/", "t.txt"), Facts(1), Facts(1));
  view.Load();
  QTRY_COMPARE(fs.ReadsWaiting(), 1);
  QVERIFY(view.Busy());
  QCOMPARE(view.SummaryText(), kComparing);
  CancelButton(view)->click();
  fs.Release();
  QTRY_VERIFY_WITH_TIMEOUT(!view.Busy(), 20000);
  QCOMPARE(view.InfoText(), QString("The compare was cancelled."));
  // Unlike the binary compare, a cancelled text load leaves no partial result: the model has no
  // rows.
  QCOMPARE(view.TextModel()->rowCount(), 0);
}

void FileViewWorkerTest::IgnoreOptionSetDuringTheLoadIsUsed() {
  // The texts are 53890 and 48890 bytes, so both go past the 16 KB hold and the option is set
  // before either is fully read.
  HeldFileSystem fs(16 * 1024);
  std::string newText, oldText;
  for (int i = 0; i < 5000; ++i) {
    newText += "line " + std::to_string(i) + "\r\n";
    oldText += "line " + std::to_string(i) + "\n";
  }
  fs.AddFile("/n/t.txt", newText);
  fs.AddFile("/o/t.txt", oldText);
  FileViewWindow view(fs, DirectorySide("/n/", "t.txt"), DirectorySide("/o/", "t.txt"), Facts(1), Facts(1));
  view.Load();
  QTRY_COMPARE(fs.ReadsWaiting(), 1);
  // The lines differ only in CRLF against LF. If the load kept the option's value from its start,
  // all 5000 lines would count as changed.
  view.SetIgnoreLineEnds(true);
  fs.Release();
  QTRY_VERIFY_WITH_TIMEOUT(!view.Busy(), 20000);
  QCOMPARE(view.SummaryText(), QString::fromUtf8("0 changes, +0 \u22120 lines"));
  QCOMPARE(view.TextModel()->rowCount(), 5000);
}

void FileViewWorkerTest::ClosingOrDeletingWhileItWorks() {
  // Big enough that the work is still going when the window goes.
  MemoryFileSystem fs;
  fs.AddFile("/n/t.txt", TextLines(200000, "new"));
  fs.AddFile("/o/t.txt", TextLines(200000, "old"));
  std::string bytes = BinaryBytes(64 * kMiB);
  fs.AddFile("/n/b.bin", bytes);
  bytes[12345] = 'x';
  fs.AddFile("/o/b.bin", bytes);
  bytes = std::string();
  for (const char* name : {"t.txt", "b.bin"}) {
    const ContentSide a = DirectorySide("/n/", name), b = DirectorySide("/o/", name);
    // Opened and closed at once, and closed once the work has got going.
    for (int wait : {0, 1}) {
      // No test code deletes this window: closing it must do so, and QPointer turns null when that
      // happens.
      QPointer<FileViewWindow> view = new FileViewWindow(fs, a, b, Facts(1), Facts(1));
      view->Open();
      if (wait) QTest::qWait(50);
      // Only the round without a wait demands Busy, since after 50 ms a fast machine may be done.
      QVERIFY2(wait || view->Busy(), name);
      view->close();
      // Deletion may come only after the event loop has run, hence the retry rather than a single
      // check.
      QTRY_VERIFY2(view.isNull(), name);
    }
    // Deleted without being closed.
    {
      // A window on the stack, destroyed at the end of the block while its worker is still busy
      // and with no close before it.
      FileViewWindow view(fs, a, b, Facts(1), Facts(1));
      view.Load();
      QVERIFY(view.Busy());
    }
    QTest::qWait(20);  // whatever the workers had posted is dropped with their windows
  }
}

void FileViewWorkerTest::F1OpensTheHelpTopic() {
  // The help text is read from the real disk; only the compared files live in memory.
  std::unique_ptr<FileSystem> host = CreateHostFileSystem();
  THelpWindow help;
  help.SetSource(host.get(), DefaultHelpFolders());
  SetProgramHelpWindow(&help);
  MemoryFileSystem fs;
  fs.AddFile("/n/a.txt", "one\n");
  fs.AddFile("/o/a.txt", "two\n");
  FileViewWindow view(fs, DirectorySide("/n/", "a.txt"), DirectorySide("/o/", "a.txt"), Facts(1), Facts(1));
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  view.activateWindow();
  QTest::keyClick(&view, Qt::Key_F1);
  // Cleared before the checks below, since a failing one returns from the test and destroys help,
  // which the program-wide pointer would still name.
  SetProgramHelpWindow(nullptr);
  QCOMPARE(help.CurrentTopic(), std::string(kFileViewHelpTopic));
  const QString text = help.Browser()->toPlainText();
  QVERIFY(!text.contains("could not be found"));
  // Sample words from across the topic, so that an empty or different page fails.
  for (const char* words : {"Ctrl+D", "Shift+F7", "Ignore whitespace", "ZIP", "list file", "meld %1 %2"})
    QVERIFY2(text.contains(words), words);
}

QTEST_MAIN(FileViewWorkerTest)
#include "file_view_worker_test.moc"
