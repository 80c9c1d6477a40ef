// The bytes of one side of a row as the file view reads them: a file, or an archive entry
// being inflated. Read returns the bytes read, 0 at the end, -1 on failure (Error says why).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorel {

class ContentStream {
 public:
  virtual ~ContentStream() = default;
  virtual int64_t Read(void* buffer, size_t count) = 0;
  virtual std::string Error() const = 0;
};

}  // namespace vantorel
