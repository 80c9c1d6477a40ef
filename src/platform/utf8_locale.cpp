#include "platform/utf8_locale.h"

#include <initializer_list>

namespace vantorel {

Utf8ThreadLocale::Utf8ThreadLocale() {
  // C.UTF-8 is in every glibc since 2.35 and in Debian's for longer; the others are the
  // usual names of a UTF-8 locale where it is missing.
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    utf8_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (utf8_) break;
  }
  if (utf8_) previous_ = uselocale(utf8_);
}

Utf8ThreadLocale::~Utf8ThreadLocale() {
  if (!utf8_) return;
  uselocale(previous_);
  freelocale(utf8_);
}

}  // namespace vantorel
