#include "sources/file_checksum.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/pump.h"
#include "sources/crc.h"

namespace vantorel {

namespace {

enum class ErrorOutcome { Retry, Skip, Abort };

// The file error prompt for one failure, or a silent skip under SkipAllFiles.
ErrorOutcome AskAboutFile(AppState& state, const char* what, const std::string& fullPath,
                          const std::string& name) {
  if (state.Options.SkipAllFiles) return ErrorOutcome::Skip;
  switch (state.Ui.Ask(std::string(what) + name, state.Fs.NetworkPath(fullPath))) {
    case FileErrorAnswer::Abort: state.AbortRequested = true; return ErrorOutcome::Abort;
    case FileErrorAnswer::Skip: return ErrorOutcome::Skip;
    case FileErrorAnswer::SkipAll: state.Options.SkipAllFiles = true; return ErrorOutcome::Skip;
    default: return ErrorOutcome::Retry;  // Retry, or the prompt closed by its frame
  }
}

int Percentage(int64_t position, int64_t size) {
  if (size <= 0) return 0;
  const long percent = std::lround(static_cast<double>(position) * 100.0 / static_cast<double>(size));
  return percent > 100 ? 100 : static_cast<int>(percent);
}

}  // namespace

ChecksumKinds RunChecksumKinds(const AppState& state) {
  ChecksumKinds kinds;
  kinds.Crc32 = state.ListMode || state.RunCrcKind == Crc32;
  kinds.Crc16 = state.ListMode || state.RunCrcKind == Crc16;
  return kinds;
}

void ShowWorkerReadProgress(AppState& state, WorkerRead& read, const std::string& name, int64_t size,
                            Side side) {
  if (size <= kLargeFileSize) return;
  if (!read.LabelShown) {
    state.Ui.SetProgressText(ProgressText::FileLabel, name);
    read.LabelShown = true;
  }
  const int64_t done = read.Reading->BytesDone();
  state.BytesRead += static_cast<double>(done - read.CountedBytes);
  read.CountedBytes = done;
  UpdateProgress(state, true, side, Percentage(done, size));
}

void UndoWorkerRead(AppState& state, WorkerRead& read) {
  state.BytesRead -= static_cast<double>(read.CountedBytes);
  read.CountedBytes = 0;
}

bool TakeWorkerChecksum(AppState& state, WorkerRead& read, const std::string& name, int64_t size, Side side,
                        uint32_t& crc32, uint16_t& crc16) {
  const FileReading& reading = *read.Reading;
  const bool large = size > kLargeFileSize;
  if (large && !read.LabelShown) state.Ui.SetProgressText(ProgressText::FileLabel, name);
  state.BytesRead += static_cast<double>(reading.BytesRead() - read.CountedBytes);
  read.CountedBytes = reading.BytesRead();
  if (large) UpdateProgress(state, true, side, Percentage(reading.BytesRead(), size));
  PumpIfDue(state);
  if (large) {
    state.Ui.SetProgressText(ProgressText::FileLabel, "");
    ResetProgressTimer(state);
    UpdateProgress(state, true, side, 0);
  }
  crc16 = 0;
  crc32 = 0;
  if (state.ListMode) {
    crc32 = reading.Crc32();
    crc16 = reading.Crc16();
  } else if (state.RunCrcKind == Crc32) {
    crc32 = reading.Crc32();
  } else if (state.RunCrcKind == Crc16) {
    crc32 = reading.Crc16();
  }
  UpdateProgress(state, false, side, 0);
  return !state.AbortRequested;
}

bool EmptyFileChecksum(AppState& state, Side side, uint32_t& crc32, uint16_t& crc16) {
  crc32 = 0;  // CRC-32 of no bytes: the complement of its start value; CRC-16/ARC: 0
  crc16 = 0;
  UpdateProgress(state, false, side, 0);
  return !state.AbortRequested;
}

bool ReadFileChecksum(AppState& state, const std::string& fullPath, const std::string& name, int64_t size,
                      Side side, uint32_t& crc32, uint16_t& crc16, bool listedPlain,
                      DirectoryHandle* directory) {
  const bool both = state.ListMode;
  const bool wide = state.RunCrcKind == Crc32;
  crc16 = 0;
  crc32 = both || wide ? 0xFFFFFFFFu : 0;

  if (state.Options.Quick) {
    crc32 = 0;
    state.BytesRead += static_cast<double>(size);
    UpdateProgress(state, false, side, 0);
    return !state.AbortRequested;
  }

  const bool large = size > kLargeFileSize;
  if (large) state.Ui.SetProgressText(ProgressText::FileLabel, name);

  bool skipped = false;
  std::unique_ptr<InputFile> file;
  // A file opened as listed is not examined; one listed with bytes that then gives none
  // may be something else put in its place (a FIFO reads so): it is opened again the
  // careful way.
  bool asListed = listedPlain;
  for (bool again = true; again;) {
    again = false;
    while (!file && !skipped && !state.AbortRequested) {
      if (asListed) {
        file = directory ? directory->OpenListedFile(name) : state.Fs.OpenListedFile(fullPath);
      } else {
        file = state.Fs.OpenRead(fullPath);
      }
      if (file) break;
      asListed = false;
      if (AskAboutFile(state, "Error opening : ", fullPath, name) != ErrorOutcome::Retry) skipped = true;
    }
    if (!file || state.AbortRequested) break;

    uint8_t* buffer = state.ReadBuffer.get();
    // The limit for a file that grows while it is read. A file whose size at the open
    // is unknown (opened as listed) is asked for it once it passes the limit.
    const int64_t block = static_cast<int64_t>(kReadBufferSize);
    int64_t readLimit = ReadLimit(*file, size, block);
    bool limitChecked = file->SizeAtOpen() >= 0;
    int64_t position = 0;
    bool resume = false;  // a retried read starts again where the checksum stands
    for (;;) {
      const int64_t count = resume && !file->Seek(position) ? -1 : file->Read(buffer, kReadBufferSize);
      resume = false;
      if (count < 0) {
        if (AskAboutFile(state, "Error reading : ", fullPath, name) != ErrorOutcome::Retry) {
          skipped = true;
          break;
        }
        resume = true;
        continue;
      }
      if (count == 0 && asListed && position == 0 && size > 0) {
        state.BytesRead -= static_cast<double>(position);
        crc16 = 0;
        crc32 = both || wide ? 0xFFFFFFFFu : 0;
        file.reset();
        asListed = false;
        again = true;
        break;
      }
      state.BytesRead += static_cast<double>(count);
      const size_t n = static_cast<size_t>(count);
      if (both) {
        crc32 = Crc32Update(crc32, buffer, n);
        crc16 = Crc16Update(crc16, buffer, n);
      } else if (wide) {
        crc32 = Crc32Update(crc32, buffer, n);
      } else if (state.RunCrcKind == Crc16) {
        crc32 = Crc16Update(static_cast<uint16_t>(crc32), buffer, n);
      }
      position += count;
      if (large) UpdateProgress(state, true, side, Percentage(position, size));
      PumpIfDue(state);
      if (state.AbortRequested) break;
      // A short block ends the file; a short block before the listed size that is not
      // the end (a network file system may return one) is followed by another read.
      if (count < static_cast<int64_t>(kReadBufferSize) && (count == 0 || position >= size)) break;
      if (position > readLimit) {
        if (limitChecked) break;
        readLimit = std::max(size, file->Size()) + block;
        limitChecked = true;
        if (position > readLimit) break;
      }
    }
  }

  if (large) {
    state.Ui.SetProgressText(ProgressText::FileLabel, "");
    ResetProgressTimer(state);
    UpdateProgress(state, true, side, 0);
  }

  if (both || wide) crc32 = ~crc32;

  if (file && !file->Close()) {
    state.Ui.MessageBox(BoxType::Warning, "Error Closing : " + name + "\r" + state.Fs.NetworkPath(fullPath),
                        Buttons::Ok);
  }

  UpdateProgress(state, false, side, 0);
  return !state.AbortRequested && !skipped;
}

}  // namespace vantorel
