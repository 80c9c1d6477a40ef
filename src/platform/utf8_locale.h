// A UTF-8 character type for the calling thread while an object lives: libraries that
// convert names through the C library's multibyte functions (libarchive turning the UTF-16
// names of 7z, rar and ISO Joliet into bytes) then produce UTF-8, whatever locale the
// process runs in (automode runs in the "C" locale, which cannot hold "é").
#pragma once

#include <locale.h>

namespace vantorel {

class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale();
  ~Utf8ThreadLocale();
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t utf8_ = nullptr;  // null when the host has no UTF-8 locale: nothing changes
  locale_t previous_ = nullptr;
};

}  // namespace vantorel
