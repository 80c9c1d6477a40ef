#include "reports/report_output.h"

namespace vantorel {

bool FileReportOutput::Open() {
  file_ = fs_.Create(path_, CreateMode::Truncate);
  if (!file_) {
    error_ = fs_.LastError();
    return false;
  }
  return true;
}

bool FileReportOutput::Fail() {
  if (error_.empty()) error_ = file_->LastError();
  if (error_.empty()) error_ = "Input/output error";
  return false;
}

bool FileReportOutput::Write(std::string_view piece, int /*styleStatus*/) {
  if (!file_ || !error_.empty()) return false;
  if (piece.empty()) return true;
  return file_->Write(piece.data(), piece.size()) || Fail();
}

bool FileReportOutput::EndLine() { return Write("\r\n"); }

bool FileReportOutput::Close() {
  if (!file_) return false;
  const bool ok = file_->Close();
  if (!ok) Fail();
  file_.reset();
  return ok && error_.empty();
}

}  // namespace vantorel
