#include "text/locale_qt.h"

#include <QLocale>
#include <QString>

namespace ombrisk {

Locale LocaleFromQt(const QLocale& qt_locale) {
  Locale locale;
  locale.decimal_separator = qt_locale.decimalPoint().toStdString();
  locale.short_date_format = qt_locale.dateFormat(QLocale::ShortFormat).toStdString();
  locale.group_separator = qt_locale.groupSeparator().toStdString();
  return locale;
}

Locale SystemLocaleQt() {
  // A default-constructed QLocale is the user's own: the program never sets another default.
  return LocaleFromQt(QLocale());
}

}  // namespace ombrisk
