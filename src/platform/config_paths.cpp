/*
 * Builds the settings folder path from environment values and reads the order of day, month and
 * year out of a strftime format. An absolute XDG value wins, then an absolute home, then the
 * password database's home, put through the same rules. For dates, the user's locale supplies the
 * format and a parser that asks the system nothing turns it into an order. No folder is created or
 * checked here.
 */
#include "platform/config_paths.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vantorel {

namespace {

bool Given(const char* value) { return value != nullptr && value[0] != '\0'; }

// Stops at one character so that "/" survives; "/home/u//" becomes "/home/u".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FolderUnder(const std::string& base) {
  const std::string trimmed = WithoutTrailingSlashes(base);
  return (trimmed == "/" ? "" : trimmed) + "/vantorel/";
}

std::string PasswordHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 when there is no fixed limit, so a size is chosen here.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return "";
  // pw_dir points into buffer; the returned std::string copies it before the buffer goes.
  return Given(found->pw_dir) ? found->pw_dir : "";
}

}  // namespace

std::string SettingsFolderFrom(const char* xdgConfigHome, const char* home) {
  // XDG base directories must be absolute: a relative value is ignored.
  if (Given(xdgConfigHome) && xdgConfigHome[0] == '/') return FolderUnder(xdgConfigHome);
  if (Given(home) && home[0] == '/') return FolderUnder(WithoutTrailingSlashes(home) + "/.config");
  return "";
}

std::string SettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string folder = SettingsFolderFrom(xdg, home);
  if (folder.empty()) {
    // Reached also when HOME is relative. XDG is then passed as null, as it has already been
    // turned down.
    const std::string fallback = PasswordHome();
    folder = SettingsFolderFrom(nullptr, fallback.c_str());
  }
  return folder;
}

DateOrder DateOrderFromFormat(std::string_view format) {
  int day = -1, month = -1, year = -1;
  int position = 0;
  // Keeps the first position of a field but counts each one found: "%d.%m.%Y" gives day 0, month
  // 1, year 2, thus Europe.
  auto note = [&position](int& field) {
    if (field < 0) field = position;
    ++position;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    // Flags, field width and the E / O modifiers of glibc.
    while (i < format.size() && std::string_view("_-0^#").find(format[i]) != std::string_view::npos) ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) break;
    switch (format[i]) {
      case 'd':
      case 'e': note(day); break;
      case 'm':
      case 'b':
      case 'B':
      case 'h': note(month); break;
      case 'y':
      case 'Y':
      case 'C':
      case 'G':
      case 'g': note(year); break;
      case 'D':  // %m/%d/%y
        note(month);
        note(day);
        note(year);
        break;
      case 'F':  // %Y-%m-%d
        note(year);
        note(month);
        note(day);
        break;
      default: break;
    }
  }
  // An absent field (-1) does not stop a leading year, so "%Y" alone gives Japan.
  if (year >= 0 && (day < 0 || year < day) && (month < 0 || year < month)) return DateOrder::Japan;
  if (day >= 0 && month >= 0 && day < month) return DateOrder::Europe;
  return DateOrder::USA;
}

DateOrder LocaleDateOrder() {
  // A locale object of its own leaves the process locale (number formats) untouched.
  locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return DateOrder::USA;
  const char* format = ::nl_langinfo_l(D_FMT, locale);
  // The format text belongs to the locale object, so it is parsed before freelocale.
  const DateOrder order = format != nullptr ? DateOrderFromFormat(format) : DateOrder::USA;
  ::freelocale(locale);
  return order;
}

}  // namespace vantorel
