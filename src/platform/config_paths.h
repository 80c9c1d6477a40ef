// Where the program keeps its settings on this host, and the date order of the user's
// locale (used when no WIN.INI date setting says otherwise).
#pragma once

#include <string>
#include <string_view>

#include "platform/date_order.h"

namespace vantorel {

// The settings folder, ending with "/": "$XDG_CONFIG_HOME/vantorel/" when that variable
// holds an absolute path, else "$HOME/.config/vantorel/"; "" when neither gives a folder.
// Null or empty arguments count as unset.
std::string SettingsFolderFrom(const char* xdgConfigHome, const char* home);

// The settings folder from the environment; without HOME, the home directory of the
// password database is used.
std::string SettingsFolder();

// The date order a strftime date format (nl_langinfo(D_FMT)) shows: year first gives
// Japan, day before month Europe, anything else USA.
DateOrder DateOrderFromFormat(std::string_view format);

// The date order of the user's LC_TIME locale (from the environment), without changing
// the locale of the process.
DateOrder LocaleDateOrder();

}  // namespace vantorel
