#include "ui/qt/notification_body.h"

#include <QTextDocument>

#include "text/escapes.h"
#include "ui/qt/qt_text.h"

namespace ombrisk {

QString NotificationBody(std::string_view text, const QStringList& capabilities) {
  if (!capabilities.contains(QStringLiteral("body-markup"))) return ToQString(text);
  return ToQString(MarkupEscaped(text));
}

QString BalloonBody(std::string_view text) {
  return Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpaceNormal);
}

}  // namespace ombrisk
