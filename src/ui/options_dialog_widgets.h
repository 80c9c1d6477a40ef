// Small helpers shared by the units of the options dialog: text conversion, named
// controls with their hints, font lists, colour values and the texts of the filter boxes.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <cstdint>
#include <string>

#include "ui/hints.h"

namespace vantorel::options_widgets {

inline constexpr int kFiltersPage = 6;
inline const char* const kFontSizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                         "18", "20", "22", "24", "26", "28", "36", "48", "72"};

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(const char* s) { return QString::fromUtf8(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

inline QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

template <typename W>
W* Named(W* widget, const char* name, const char* hint = nullptr) {
  widget->setObjectName(QString::fromLatin1(name));
  if (hint) SetHint(widget, hint);
  return widget;
}

inline QCheckBox* Box(const char* name, const char* caption, const char* hint, QWidget* parent) {
  return Named(new QCheckBox(Q(caption), parent), name, hint);
}

inline void FillFontNames(QComboBox* combo, const std::string& wanted) {
  combo->clear();
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  combo->addItems(families);
  int at = combo->findText(Q(wanted));
  // A name the system does not have (the default "Courier", "Arial") is shown as the
  // font that the system puts in its place, which is what prints and displays.
  if (at < 0) at = combo->findText(QFontInfo(QFont(Q(wanted))).family());
  combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

inline void FillFontSizes(QComboBox* combo, int size) {
  combo->clear();
  for (const char* s : kFontSizes) combo->addItem(Q(s));
  combo->setEditText(QString::number(size));
}

// The exclude-view and include-view hints of the nine filter boxes.
struct FilterHint {
  const char* Exclude;
  const char* Include;
};
inline constexpr FilterHint kIdenticalHint{"Exclude files that are identical - show only differences",
                                           "Include files that are identical"};
inline constexpr FilterHint kDifferentHint{
    "Exclude files that have any difference - show only identical files", "Include files that are different"};
inline constexpr FilterHint kStatusHints[7] = {
    {"Exclude files that have different CRCs", "Include files that have different CRCs"},
    {"Exclude files that are INSERTED in new set", "Include files that are INSERTED in new set"},
    {"Exclude files that are DELETED in new set", "Include files that are DELETED in new set"},
    {"Exclude files that are NEWER in new set", "Include files that are NEWER in new set"},
    {"Exclude files that are OLDER in new set", "Include files that are OLDER in new set"},
    {"Exclude files that are BIGGER in new set", "Include files that are BIGGER in new set"},
    {"Exclude files that are SMALLER in new set", "Include files that are SMALLER in new set"},
};

}  // namespace vantorel::options_widgets
