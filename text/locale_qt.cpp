#include "text/locale_qt.h"

#include <QLocale>
#include <QString>

namespace ombrisk {

Locale SystemLocaleQt() {
  const QLocale system = QLocale::system();
  Locale locale;
  locale.decimal_separator = system.decimalPoint().toStdString();
  locale.short_date_format = system.dateFormat(QLocale::ShortFormat).toStdString();
  return locale;
}

}  // namespace ombrisk
