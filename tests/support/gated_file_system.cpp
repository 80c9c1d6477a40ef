/*
 * Makes reads of in-memory files wait at one shared gate. OpenRead wraps the file the base class
 * opens in a GatedFile, whose Read calls Pass before reading on; Open sets the flag and wakes all
 * the waiting readers.
 */
#include "support/gated_file_system.h"

#include <chrono>

namespace vantorel::test {

class GatedFileSystem::GatedFile : public InputFile {
 public:
  GatedFile(GatedFileSystem& fs, std::unique_ptr<InputFile> inner) : fs_(fs), inner_(std::move(inner)) {}
  int64_t Read(void* buffer, size_t count) override {
    fs_.Pass();
    return inner_->Read(buffer, count);
  }
  bool Seek(int64_t position) override { return inner_->Seek(position); }
  int64_t Size() override { return inner_->Size(); }
  bool Close() override { return inner_->Close(); }
  std::string LastError() const override { return inner_->LastError(); }

 private:
  GatedFileSystem& fs_;
  std::unique_ptr<InputFile> inner_;
};

void GatedFileSystem::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

int GatedFileSystem::ReadsWaiting() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::unique_ptr<InputFile> GatedFileSystem::OpenRead(const std::string& path) {
  std::unique_ptr<InputFile> inner = MemoryFileSystem::OpenRead(path);
  if (!inner) return nullptr;
  return std::make_unique<GatedFile>(*this, std::move(inner));
}

void GatedFileSystem::Pass() {
  std::unique_lock lock(mutex_);
  ++waiting_;
  // Waiting releases the mutex, so ReadsWaiting can see the count. After a time-out the read goes
  // ahead just as if the gate were open.
  changed_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; });
  --waiting_;
}

}  // namespace vantorel::test
