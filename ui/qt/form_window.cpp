#include "ui/qt/form_window.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include "ui/qt/program_icon.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/x11_window.h"
#include "window/control_binding.h"
#include "window/frm_interfaces.h"
#include "window/layout.h"

namespace ombrisk {

// Controls without a font of their own use the dialog font: 8 pt, Arial's metrics (Liberation
// Sans through fontconfig), which the layout's sizes were made for.
QFont DialogFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.0);
  return font;
}

namespace {

// Faces the layout names that a Linux system often lacks, with the files of a stand-in drawn to
// the face's widths that a package puts where fontconfig does not look: Wine's Tahoma
// (fonts-wine). fontconfig's own substitute for Tahoma, DejaVu Sans, is far wider than the
// face the layout was measured for.
struct StandIn {
  const char* face = nullptr;
  std::initializer_list<const char*> files;
};

const StandIn kStandIns[] = {
    {"Tahoma", {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}},
};

// Makes the face known to Qt from its stand-in's files when the system has no font of that
// name; once per face and run.
void ProvideFace(const QString& face) {
  static QStringList asked;
  if (asked.contains(face)) return;
  asked.append(face);
  if (QFontDatabase::hasFamily(face)) return;
  for (const StandIn& stand_in : kStandIns) {
    if (face != QLatin1String(stand_in.face)) continue;
    for (const char* file : stand_in.files) {
      if (QFile::exists(QLatin1String(file)))
        QFontDatabase::addApplicationFont(QLatin1String(file));
    }
  }
}

}  // namespace

QFont ToQFont(const layout::Font& layout_font) {
  const QString face = ToQString(layout_font.face);
  ProvideFace(face);
  QFont font(face);
  font.setPointSizeF(layout_font.points);
  font.setBold(layout_font.bold);
  return font;
}

namespace {

// A label that takes the mouse: a click on it is its own, and a drag over it does not reach
// the window.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> on_click;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        on_click) {
      on_click();
    }
  }
};

Qt::CheckState ToCheckState(int value) {
  switch (value) {
    case CheckBox::kChecked:
      return Qt::Checked;
    case CheckBox::kGrayed:
      return Qt::PartiallyChecked;
    default:
      return Qt::Unchecked;
  }
}

// The smallest step a caption's font shrinks by, and the least it shrinks to.
constexpr double kShrinkStepPoints = 0.25;
constexpr double kSmallestPoints = 1.0;

// Whether the caption, in that font, fits the room as the label lays it out: on one line for a
// label that sizes itself, wrapped at its words within the box for one that wraps.
bool CaptionFits(const QLabel& label, const QFont& font, const QRect& room, bool auto_size) {
  const QFontMetrics metrics(font, &label);
  const int align = static_cast<int>(label.alignment());
  if (auto_size) {
    return metrics.boundingRect(QRect(0, 0, room.width(), room.height()), align, label.text())
               .width() <= room.width();
  }
  const int flags = align | (label.wordWrap() ? Qt::TextWordWrap : 0);
  const QRect box(0, 0, room.width(), room.height());
  return box.contains(metrics.boundingRect(box, flags, label.text()));
}

// A caption is measured when its window is shown: measuring the text is the dearest part of a
// caption, and no one sees a hidden window's label.
constexpr char kFitWhenShown[] = "ombriskFitWhenShown";

// Draws the caption in the layout's font, or as much smaller as it needs to fit its room (a
// face the system lacks is drawn wider than the layout measured it, and the cost and the
// counters grow with no bound); never cut. A label that sizes itself then takes its caption's
// size.
void FitCaption(QLabel* widget, const layout::Control& spec, const QRect& room) {
  if (!widget->isVisible()) {
    widget->setProperty(kFitWhenShown, true);
    return;
  }
  QFont font = spec.font ? ToQFont(*spec.font) : widget->parentWidget()->font();
  while (font.pointSizeF() - kShrinkStepPoints >= kSmallestPoints &&
         !CaptionFits(*widget, font, room, spec.auto_size)) {
    font.setPointSizeF(font.pointSizeF() - kShrinkStepPoints);
  }
  if (widget->font() != font) widget->setFont(font);
  if (spec.auto_size) widget->adjustSize();
}

// The room of a label's caption in the window's pixels.
QRect RoomOf(const FormWindow& window, const layout::Control& spec) {
  const layout::Rect room = layout::CaptionRoom(spec);
  return {window.ToPixelsX(room.left), window.ToPixelsY(room.top), window.ToPixelsX(room.width),
          window.ToPixelsY(room.height)};
}

void MirrorLabel(QLabel* widget, const Label& model, const layout::Control& spec,
                 const QRect& room) {
  const QString caption = ToQString(model.Caption());
  if (widget->text() == caption) return;
  widget->setText(caption);
  FitCaption(widget, spec, room);
}

void MirrorTextBox(QLineEdit* widget, const TextBox& model) {
  // Setting the same text again would move the cursor of a user who is typing.
  const QString text = ToQString(model.Text());
  if (widget->text() != text) widget->setText(text);
}

// Runs `left` when the focus leaves the watched widget, whatever took it (a click elsewhere,
// the tab key, another window).
class FocusOutWatch : public QObject {
 public:
  FocusOutWatch(QObject* parent, std::function<void()> left)
      : QObject(parent), left_(std::move(left)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) left_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> left_;
};

void MirrorComboBox(QComboBox* widget, ListMirror& list, const ComboBox& model) {
  list.Update(
      model.List(), [widget] { widget->clear(); },
      [widget](const std::string& entry) { widget->addItem(ToQString(entry)); });

  QLineEdit* edit = widget->lineEdit();
  const QString text = ToQString(model.Text());
  const bool typed_here = edit->text() == text;
  const int cursor = edit->cursorPosition();
  if (widget->currentIndex() != model.ListIndex()) widget->setCurrentIndex(model.ListIndex());
  if (edit->text() != text) edit->setText(text);
  if (typed_here) edit->setCursorPosition(cursor);
}

void MirrorCheckBox(QCheckBox* widget, const CheckBox& model) {
  const Qt::CheckState state = ToCheckState(model.GetValue());
  if (state == Qt::PartiallyChecked) widget->setTristate(true);
  if (widget->checkState() != state) widget->setCheckState(state);
}

}  // namespace

namespace {

int& ForwardDepth() {
  static int depth = 0;  // everything runs on the one GUI thread
  return depth;
}

struct DepthCount {
  DepthCount() { ++ForwardDepth(); }
  ~DepthCount() { --ForwardDepth(); }
  DepthCount(const DepthCount&) = delete;
  DepthCount& operator=(const DepthCount&) = delete;
  DepthCount(DepthCount&&) = delete;
  DepthCount& operator=(DepthCount&&) = delete;
};

}  // namespace

void Forward(const std::function<void()>& call) {
  const DepthCount depth;
  try {
    call();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "ombrisk: %s\n", failure.what());
  }
}

bool InForwardedCall() { return ForwardDepth() > 0; }

namespace {

// The window's colours as its design took them for granted: dark text on a light dialog face.
// The navy link and the purple cost were chosen against that face, so the window keeps it
// under a dark palette or a dark desktop theme, where they would be all but unreadable.
QPalette DesignPalette() {
  // Every role derived from the face: black text on it, white boxes, grey when disabled.
  return {QColor(240, 240, 240)};
}

}  // namespace

FormWindow::FormWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmInterfaces"));
  setWindowTitle(ToQString(layout::kWindowCaption));
  // The windows the user sees carry the icon, each its own: as the application's icon it would
  // also go, in all its sizes, to the tray icon's own window, which nobody sees.
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  setPalette(DesignPalette());
  setFixedSize(ToPixelsX(layout::kClientWidth), ToPixelsY(layout::kClientHeight));
}

int FormWindow::ToPixelsX(int twips) const { return layout::TwipsToPixels(twips, logicalDpiX()); }
int FormWindow::ToPixelsY(int twips) const { return layout::TwipsToPixels(twips, logicalDpiY()); }

QWidget* FormWindow::Control(std::string_view name) {
  EnsureBuilt();
  return Find(name);
}

QWidget* FormWindow::Find(std::string_view name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

void FormWindow::EnsureBuilt() {
  if (built_) return;
  built_ = true;
  Build();
  if (form_ != nullptr) BindWidgets(*form_);
}

void FormWindow::Build() {
  for (const layout::Control& spec : layout::Controls()) {
    QWidget* widget = nullptr;
    const QString text = ToQString(spec.text);
    switch (spec.kind) {
      case layout::Kind::kLabel: {
        auto* label = new ClickLabel(text, this);
        // Captions are shown as they are, never read as markup.
        label->setTextFormat(Qt::PlainText);
        Qt::Alignment align = Qt::AlignTop;
        align |= spec.align == layout::Align::kCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        label->setAlignment(align);
        label->setWordWrap(spec.word_wrap);
        widget = label;
        break;
      }
      case layout::Kind::kTextBox: {
        auto* edit = new QLineEdit(text, this);
        edit->setFrame(spec.border);
        edit->setTextMargins(0, 0, 0, 0);
        edit->setAlignment(spec.align == layout::Align::kCenter ? Qt::AlignCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
        widget = edit;
        break;
      }
      case layout::Kind::kComboBox: {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        // The list stays as the form fills it: nothing typed is added, nothing is completed.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setEditText(text);
        widget = combo;
        break;
      }
      case layout::Kind::kButton: {
        auto* button = new QPushButton(text, this);
        // No button reacts to Enter.
        button->setAutoDefault(false);
        button->setDefault(false);
        widget = button;
        break;
      }
      case layout::Kind::kCheckBox:
        widget = new QCheckBox(text, this);
        break;
      case layout::Kind::kLine: {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(1);
        widget = line;
        break;
      }
    }
    // The window's own controls keep the mouse: a drag over one is the control's, as on
    // Windows, and never reaches the window's handler. Labels take it themselves, and a line
    // lets it through to the window.
    if (spec.kind != layout::Kind::kLabel && spec.kind != layout::Kind::kLine) {
      widget->setAttribute(Qt::WA_NoMousePropagation);
    }
    widget->setObjectName(ToQString(spec.name));
    if (spec.font) widget->setFont(ToQFont(*spec.font));
    if (spec.fore_color) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::WindowText,
                       QColor(spec.fore_color->r, spec.fore_color->g, spec.fore_color->b));
      widget->setPalette(palette);
    }
    const int height = spec.kind == layout::Kind::kLine ? 1 : ToPixelsY(spec.rect.height);
    widget->setGeometry(ToPixelsX(spec.rect.left), ToPixelsY(spec.rect.top),
                        ToPixelsX(spec.rect.width), height);
    if (spec.kind == layout::Kind::kLabel) {
      FitCaption(qobject_cast<QLabel*>(widget), spec, RoomOf(*this, spec));
      // Labels lie beneath the other controls, as windowless labels do.
      widget->lower();
    }
    if (spec.kind == layout::Kind::kLabel || spec.kind == layout::Kind::kLine) {
      widget->setFocusPolicy(Qt::NoFocus);
    }
    // Built while the window is being shown: a child made now is not shown with it.
    if (isVisible()) widget->show();
    controls_.emplace(std::string(spec.name), widget);
  }

  const auto order = layout::TabOrder();
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget* first = Find(order[i - 1]);
    QWidget* second = Find(order[i]);
    if (first != nullptr && second != nullptr) setTabOrder(first, second);
  }
  // The first control in the tab order has the focus when the window first shows.
  if (!order.empty()) {
    if (QWidget* first = Find(order.front())) first->setFocus();
  }
}

void FormWindow::Bind(frmInterfaces& form) {
  form_ = &form;
  if (built_) BindWidgets(form);
}

void FormWindow::BindWidgets(frmInterfaces& form) {
  for (const layout::Control& control : layout::Controls()) {
    QWidget* widget = Find(control.name);
    const ControlBinding binding = BindControl(form, control.name);
    if (Label* caption = binding.label) {
      auto* label = dynamic_cast<ClickLabel*>(widget);
      const QRect room = RoomOf(*this, control);
      caption->on_change = [label, caption, &control, room] {
        MirrorLabel(label, *caption, control, room);
      };
      if (binding.click) label->on_click = [click = binding.click] { Forward(click); };
      MirrorLabel(label, *caption, control, room);
    } else if (TextBox* box = binding.text_box) {
      auto* edit = qobject_cast<QLineEdit*>(widget);
      box->on_change = [edit, box] { MirrorTextBox(edit, *box); };
      QObject::connect(edit, &QLineEdit::textEdited, edit, [box](const QString& text) {
        Forward([&] { box->UserEdit(text.toStdString()); });
      });
      // Leaving a price box stores the price typed into it.
      if (binding.focus_lost) {
        edit->installEventFilter(
            new FocusOutWatch(edit, [left = binding.focus_lost] { Forward(left); }));
      }
      MirrorTextBox(edit, *box);
    } else if (ComboBox* chooser = binding.combo_box) {
      auto* combo = qobject_cast<QComboBox*>(widget);
      ListMirror* list = &chooser_list_;
      chooser->on_change = [combo, list, chooser] { MirrorComboBox(combo, *list, *chooser); };
      // activated comes from the user alone (mouse, arrow keys, wheel), never from code.
      QObject::connect(combo, &QComboBox::activated, combo, [combo, list, chooser](int index) {
        Forward([&] { chooser->UserSelect(index); });
        MirrorComboBox(combo, *list, *chooser);
      });
      QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                       [chooser](const QString& text) {
                         Forward([&] { chooser->UserType(text.toStdString()); });
                       });
      MirrorComboBox(combo, *list, *chooser);
    } else if (CheckBox* tick = binding.check_box) {
      auto* check = qobject_cast<QCheckBox*>(widget);
      tick->on_change = [check, tick] { MirrorCheckBox(check, *tick); };
      QObject::connect(check, &QCheckBox::clicked, check, [check, tick, click = binding.click] {
        Forward(click);
        // The box toggled itself; the model has the last word.
        MirrorCheckBox(check, *tick);
      });
      MirrorCheckBox(check, *tick);
    } else if (binding.click) {
      QObject::connect(qobject_cast<QPushButton*>(widget), &QPushButton::clicked, widget,
                       [click = binding.click] { Forward(click); });
    }
  }
}

void FormWindow::ShowWindow() {
  EnsureBuilt();
  if (!shown_before_) {
    shown_before_ = true;
    if (const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen()) {
      const QRect area = where->availableGeometry();
      move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
  }
  if (!isVisible()) {
    skip_taskbar_ = form_ == nullptr || form_->TrayIconShown();
    MarkSkipTaskbar(*this, skip_taskbar_);
  }
  show();
}

void FormWindow::FollowTrayIcon() {
  // An unloaded form's window is closing: nothing to follow.
  if (form_ == nullptr || form_->Unloaded()) return;
  const bool skip = form_->TrayIconShown();
  if (skip == skip_taskbar_) return;
  skip_taskbar_ = skip;
  // A window never shown has no state yet: ShowWindow sets it.
  if (testAttribute(Qt::WA_WState_Created)) MarkSkipTaskbar(*this, skip);
}

void FormWindow::CloseForQuit() {
  quitting_ = true;
  close();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (quitting_ || form_ == nullptr) return;
  // Closing the window unloads the form; its host then ends the program.
  Forward([this] { form_->Unload(); });
}

void FormWindow::showEvent(QShowEvent* event) {
  EnsureBuilt();  // shown by other means than ShowWindow
  // Shown now, so the captions deferred while hidden are measured.
  QWidget::showEvent(event);
  for (const layout::Control& spec : layout::Controls()) {
    auto* label = qobject_cast<QLabel*>(Find(spec.name));
    if (label == nullptr || !label->property(kFitWhenShown).toBool()) continue;
    label->setProperty(kFitWhenShown, false);
    FitCaption(label, spec, RoomOf(*this, spec));
  }
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
  if (form_ == nullptr) return;
  // Qt's button bits are the toolkit's: 1 left, 2 right, 4 middle.
  const int button =
      static_cast<int>(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
  int shift = 0;
  if (event->modifiers().testFlag(Qt::ShiftModifier)) shift |= 1;
  if (event->modifiers().testFlag(Qt::ControlModifier)) shift |= 2;
  if (event->modifiers().testFlag(Qt::AltModifier)) shift |= 4;
  const double x = layout::PixelsToTwips(event->position().x(), logicalDpiX());
  const double y = layout::PixelsToTwips(event->position().y(), logicalDpiY());
  Forward([&] { form_->Form_MouseMove(button, shift, x, y); });
}

}  // namespace ombrisk
