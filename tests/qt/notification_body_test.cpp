// A notification's body reads as the program wrote it, on every kind of server: entities for
// one that renders markup, the text as it is for one that does not, and markup that shows the
// text as it is for Qt's own balloon, which renders whatever looks like markup.
#include "ui/qt/notification_body.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QLabel>
#include <QTextDocument>

namespace ombrisk {
namespace {

const std::vector<std::string> kTexts = {
    "Не удалось записать журнал трафика /home/a&b/<x>/ledger.csv",
    "<b>bold</b> & <a href=\"https://example.com\">link</a>",
    "&amp; stays &amp;",
    "plain text, Кириллица",
};

TEST(NotificationBody, EscapesMarkupOnlyForAServerThatRendersIt) {
  const QStringList markup = {QStringLiteral("body"), QStringLiteral("body-markup"),
                              QStringLiteral("actions")};
  const QStringList plain = {QStringLiteral("body"), QStringLiteral("actions")};
  EXPECT_EQ(NotificationBody(kTexts[0], markup),
            QString::fromUtf8("Не удалось записать журнал трафика /home/a&amp;b/&lt;x&gt;/"
                              "ledger.csv"));
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(NotificationBody(text, plain), QString::fromStdString(text));
    EXPECT_EQ(NotificationBody(text, {}), QString::fromStdString(text));
    // What a markup server shows of the escaped body is the text.
    QTextDocument shown;
    shown.setHtml(NotificationBody(text, markup));
    EXPECT_EQ(shown.toPlainText(), QString::fromStdString(text));
  }
}

TEST(NotificationBody, TheBalloonShowsTheTextAsItIs) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    // The balloon's label takes its text as rich text when it looks like it.
    QLabel label;
    label.setText(BalloonBody(text));
    ASSERT_EQ(label.textFormat(), Qt::AutoText);
    ASSERT_TRUE(Qt::mightBeRichText(label.text()));
    QTextDocument shown;
    shown.setHtml(label.text());
    EXPECT_EQ(shown.toPlainText(), QString::fromStdString(text));
  }
}

}  // namespace
}  // namespace ombrisk
