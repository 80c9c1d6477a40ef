/*
 * Sends report text to one OutputFile between Open and Close or Abandon; a null file_ means
 * nothing is open, and a non-empty error_ makes Write and Close fail.
 */
#include "reports/report_output.h"

#include "sources/list_file.h"

namespace vantorel {

bool FileReportOutput::Open() {
  file_ = CreateSavedFile(fs_, path_, error_);
  return file_ != nullptr;
}

bool FileReportOutput::Fail() {
  // The fallback text below matters: an empty error_ would let later writes go on after a failure.
  if (error_.empty()) error_ = file_->LastError();
  if (error_.empty()) error_ = "Input/output error";
  return false;
}

bool FileReportOutput::Write(std::string_view piece, int /*styleStatus*/) {
  if (!file_ || !error_.empty()) return false;
  if (piece.empty()) return true;
  return file_->Write(piece.data(), piece.size()) || Fail();
}

bool FileReportOutput::EndLine() { return Write(kReportLineEnd); }

bool FileReportOutput::Close() {
  if (!file_) return false;
  if (!error_.empty()) {
    file_->Discard();  // the old file stays; the temporary file goes
    file_.reset();
    return false;
  }
  const bool ok = file_->Close();  // a failing Close removes the temporary file itself
  // Must run before the reset, since Fail reads the reason from file_.
  if (!ok) Fail();
  file_.reset();
  return ok;
}

void FileReportOutput::Abandon() {
  if (!file_) return;
  file_->Discard();
  file_.reset();
}

}  // namespace vantorel
