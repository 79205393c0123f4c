// A desktop notification's body as the program means it: its text, names and paths in it
// included, read exactly as written. A server that renders markup in bodies (its "body-markup"
// capability, as GetCapabilities lists it) would take "<" and "&" in a path or a name for
// markup, so for it they go as entities; a server that shows bodies as they are gets the text
// as it is. Qt's own balloon (an XEmbed tray's) renders any text that looks like markup, so it
// gets the text as markup that shows it as it is.
#pragma once

#include <string_view>

#include <QString>
#include <QStringList>

namespace ombrisk {

QString NotificationBody(std::string_view text, const QStringList& capabilities);
QString BalloonBody(std::string_view text);

}  // namespace ombrisk
