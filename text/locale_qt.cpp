#include "text/locale_qt.h"

#include <QLocale>
#include <QString>

namespace ombrisk {

Locale SystemLocaleQt() {
  // A default-constructed QLocale is the user's own: the program never sets another default.
  const QLocale user;
  Locale locale;
  locale.decimal_separator = user.decimalPoint().toStdString();
  locale.short_date_format = user.dateFormat(QLocale::ShortFormat).toStdString();
  return locale;
}

}  // namespace ombrisk
