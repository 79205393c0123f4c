// The main window as it is drawn, at whatever scale the run gives it (this file runs at 100 %,
// 150 % and 200 %): every caption the program writes fits the box it is shown in, in
// the font really used, wrapped as its label wraps; and a dark palette on the desktop leaves
// every caption readable against the background the window really paints.

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "tests/qt/dark_palette.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/qt/front_end.h"
#include "ui/qt/qt_text.h"
#include "window/control_binding.h"
#include "window/display_texts.h"
#include "window/layout.h"

namespace ombrisk {
namespace {

using testing::DarkPalette;
using testing::Row;

// WCAG 2.1's relative luminance of an sRGB colour.
double Luminance(const QColor& color) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
         0.0722 * channel(color.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of the image's rectangle: a caption's background, since its
// glyphs' strokes cover far less than half of its box.
QColor CommonestColor(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb commonest = 0;
  int most = -1;
  for (const auto& [rgb, count] : counts) {
    if (count > most) {
      most = count;
      commonest = rgb;
    }
  }
  return QColor::fromRgb(commonest);
}

class WindowCaptionsTest : public ::testing::Test {
 protected:
  WindowCaptionsTest() { table.SetRows({Row("lo", 0, 0), Row("eth0", 1048576, 524288)}); }

  void Open() {
    front = std::make_unique<FrontEndQt>(
        PlatformServices{table, store, logon, facts, clock, Locale::Russian(), [] {}});
    front->Start();
    front->Window().ShowWindow();
    QApplication::processEvents();
  }

  // Writes a caption through the label's model, as the form does at a refresh.
  void SetCaption(const std::string& name, const std::string& caption) {
    Label* model = BindControl(front->Form(), name).label;
    ASSERT_NE(model, nullptr) << name;
    model->SetCaption(caption);
    QApplication::processEvents();
  }

  QLabel* LabelNamed(const std::string& name) {
    return qobject_cast<QLabel*>(front->Window().Control(name));
  }

  // Whether the label's caption, as its label lays it out in the font it really draws with,
  // fits its box; and whether the box stays inside the window and clear of every control that
  // is no label (a caption that runs under a button is cut by it).
  void ExpectFits(const QLabel* label) {
    SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
    const QRect box = label->contentsRect();
    const int flags =
        static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = QFontMetrics(label->font(), label).boundingRect(box, flags, label->text());
    EXPECT_LE(needed.width(), box.width());
    EXPECT_LE(needed.height(), box.height());
    EXPECT_TRUE(box.contains(needed))
        << "needs " << needed.width() << "x" << needed.height() << " at " << needed.x() << ","
        << needed.y() << ", has " << box.width() << "x" << box.height();
    const FormWindow& window = front->Window();
    EXPECT_TRUE(window.rect().contains(label->geometry()));
    for (const layout::Control& other : layout::Controls()) {
      if (other.kind == layout::Kind::kLabel || other.kind == layout::Kind::kLine) continue;
      const QWidget* widget = front->Window().Control(other.name);
      EXPECT_FALSE(widget->geometry().intersects(label->geometry())) << "runs under " << other.name;
    }
  }

  testing::SequencedIfTableQuery table;
  testing::MemorySettingsBackend memory;
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  std::unique_ptr<FrontEndQt> front;
};

struct CaptionCase {
  const char* control;
  std::string caption;
};

// The longest captions of each kind the program writes, under both decimal separators: costs
// in the millions and below zero (a negative price is taken as typed), the counters at their
// ends (the last byte, kilobyte and megabyte of each range, and the largest count there is).
std::vector<CaptionCase> LongestCaptions() {
  std::vector<CaptionCase> cases;
  const std::uint64_t kMostOctets = std::numeric_limits<std::uint64_t>::max();
  for (const Locale& locale : {Locale::Russian(), Locale::English()}) {
    for (const double cost :
         {0.0, 208.84, 409642.51, -409642.51, 9999999.99, -9999999.99, 12345678.91, -98765432.1}) {
      cases.push_back({"lblMoney1(0)", CostCaption(cost, locale)});
    }
    for (const std::uint64_t octets :
         {std::uint64_t{1024}, std::uint64_t{1048575}, std::uint64_t{4294967295},
          std::uint64_t{1} << 53, kMostOctets}) {
      cases.push_back({"Label3", ReceivedCaption(octets, locale)});
      cases.push_back({"Label4", SentCaption(octets, locale)});
    }
  }
  return cases;
}

TEST_F(WindowCaptionsTest, EveryCaptionFitsItsBox) {
  Open();
  // The captions the window keeps as the layout gives them.
  for (const layout::Control& spec : layout::Controls()) {
    if (spec.kind != layout::Kind::kLabel) continue;
    QLabel* label = LabelNamed(std::string(spec.name));
    ASSERT_NE(label, nullptr);
    ExpectFits(label);
  }
  for (const CaptionCase& one : LongestCaptions()) {
    SetCaption(one.control, one.caption);
    QLabel* label = LabelNamed(one.control);
    ASSERT_EQ(label->text(), ToQString(one.caption));  // shown whole, never cut short
    ExpectFits(label);
  }
}

// The buttons' and the check box's texts fit where their style draws text.
TEST_F(WindowCaptionsTest, ButtonTextsFitTheirButtons) {
  Open();
  for (const char* name : {"Command1", "cmdHide", "Check_autoStart"}) {
    SCOPED_TRACE(name);
    auto* button = qobject_cast<QAbstractButton*>(front->Window().Control(name));
    ASSERT_NE(button, nullptr);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
    const QRect room = button->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics(button->font(), button);
    EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width());
    EXPECT_LE(metrics.height(), room.height());
  }
}

// The cost is drawn in the face the layout names: where the system has no Tahoma, Wine's
// stand-in (fonts-wine) is used. A caption the box holds keeps the design's 9.75 pt; a longer
// one is drawn as large as still fits, and with Tahoma's widths the cost in the hundreds of
// thousands stays within half a point of the design (a wider face, DejaVu Sans Bold, needs
// more than a point less).
TEST_F(WindowCaptionsTest, TheCostIsDrawnInTahomaAsLargeAsFits) {
  Open();
  QLabel* cost = LabelNamed("lblMoney1(0)");
  ASSERT_NE(cost, nullptr);
  EXPECT_EQ(QFontInfo(cost->font()).family(), QStringLiteral("Tahoma"))
      << "no Tahoma: is fonts-wine installed (scripts/install-deps)?";
  EXPECT_DOUBLE_EQ(cost->font().pointSizeF(), 9.75);  // "Стоимость за сессию: 0 руб."
  const QRect box = cost->contentsRect();
  const int flags = static_cast<int>(cost->alignment()) | Qt::TextWordWrap;
  const auto fits_at = [&](double points) {
    QFont font = cost->font();
    font.setPointSizeF(points);
    return box.contains(QFontMetrics(font, cost).boundingRect(box, flags, cost->text()));
  };
  for (const double amount : {0.0, 208.84, 409642.51, -409642.51}) {
    SetCaption("lblMoney1(0)", CostCaption(amount, Locale::Russian()));
    SCOPED_TRACE(cost->text().toStdString());
    const double points = cost->font().pointSizeF();
    EXPECT_TRUE(cost->font().bold());
    EXPECT_LE(points, 9.75);
    EXPECT_GE(points, 9.25);
    EXPECT_TRUE(fits_at(points));
    if (points < 9.75) {
      EXPECT_FALSE(fits_at(points + 0.25)) << "drawn smaller than it needs at " << points;
    }
  }
}

// A caption longer than its box was made for is drawn smaller until it fits, never cut; when it
// is short again it is drawn at its design size again.
TEST_F(WindowCaptionsTest, ALongCaptionShrinksToItsBoxAndGrowsBack) {
  Open();
  QLabel* cost = LabelNamed("lblMoney1(0)");
  QLabel* received = LabelNamed("Label3");
  ASSERT_TRUE(cost != nullptr && received != nullptr);

  const std::string huge_cost = CostCaption(-123456789012345.67, Locale::Russian());
  SetCaption("lblMoney1(0)", huge_cost);
  EXPECT_EQ(cost->text(), ToQString(huge_cost));
  EXPECT_LT(cost->font().pointSizeF(), 9.75);
  EXPECT_EQ(cost->font().family(), QStringLiteral("Tahoma"));
  EXPECT_TRUE(cost->font().bold());
  ExpectFits(cost);

  const std::string most =
      ReceivedCaption(std::numeric_limits<std::uint64_t>::max(), Locale::Russian());
  SetCaption("Label3", most);
  ExpectFits(received);

  SetCaption("lblMoney1(0)", CostCaption(1.5, Locale::Russian()));
  SetCaption("Label3", ReceivedCaption(10, Locale::Russian()));
  EXPECT_DOUBLE_EQ(cost->font().pointSizeF(), 9.75);
  EXPECT_DOUBLE_EQ(received->font().pointSizeF(), 8.25);
  ExpectFits(cost);
  ExpectFits(received);
}

// Under a dark palette the window keeps the light ground its colours were chosen for: every
// caption, the navy link and the purple cost among them, stands out from what is painted
// behind it by at least 4.5 : 1.
TEST_F(WindowCaptionsTest, CaptionsStayReadableUnderADarkPalette) {
  const QPalette before = QApplication::palette();
  QApplication::setPalette(DarkPalette());
  Open();
  SetCaption("lblMoney1(0)", CostCaption(409642.51, Locale::Russian()));
  const qreal ratio = front->Window().devicePixelRatioF();
  const QImage shot = front->Window().grab().toImage();
  for (const layout::Control& spec : layout::Controls()) {
    if (spec.kind != layout::Kind::kLabel && spec.kind != layout::Kind::kCheckBox) continue;
    SCOPED_TRACE(std::string(spec.name));
    QWidget* widget = front->Window().Control(spec.name);
    ASSERT_NE(widget, nullptr);
    const QColor text = widget->palette().color(widget->foregroundRole());
    const QRect area(static_cast<int>(std::lround(widget->x() * ratio)),
                     static_cast<int>(std::lround(widget->y() * ratio)),
                     static_cast<int>(std::lround(widget->width() * ratio)),
                     static_cast<int>(std::lround(widget->height() * ratio)));
    const QColor ground = CommonestColor(shot, area);
    EXPECT_GE(ContrastRatio(text, ground), 4.5)
        << "text " << text.name().toStdString() << " on " << ground.name().toStdString();
  }
  front.reset();
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace ombrisk
