#include "ui/qt/program_icon.h"

#include <map>
#include <memory>
#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace ombrisk {
namespace {

// The renderings by their size in pixels (square), each decoded on first use.
struct Renderings {
  std::map<int, QString> files;
  std::map<int, QPixmap> loaded;

  Renderings() {
    QDirIterator found(QStringLiteral(":/ombrisk/icons"), QDir::Files);
    while (found.hasNext()) {
      const QString file = found.next();
      // The header alone tells the size; the picture is not decoded here.
      const QSize size = QImageReader(file).size();
      if (size.isValid() && size.width() == size.height()) files.emplace(size.width(), file);
    }
  }

  // The smallest rendering at least `extent` pixels wide, else the largest; 0 when none.
  int Fitting(int extent) const {
    if (files.empty()) return 0;
    const auto at_least = files.lower_bound(extent);
    return at_least != files.end() ? at_least->first : files.rbegin()->first;
  }

  const QPixmap& Load(int extent) {
    auto [entry, added] = loaded.try_emplace(extent);
    if (added) entry->second = QPixmap(files.at(extent));
    return entry->second;
  }
};

class ProgramIconEngine final : public QIconEngine {
 public:
  explicit ProgramIconEngine(std::shared_ptr<Renderings> renderings)
      : renderings_(std::move(renderings)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    const int extent = renderings_->Fitting(qMax(size.width(), size.height()));
    if (extent == 0 || size.isEmpty()) return {};
    const QPixmap& picture = renderings_->Load(extent);
    // A size between two renderings is the next larger one made smaller, never one blown up.
    if (picture.size() == size) return picture;
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, picture);
  }

  QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    const int extent = renderings_->Fitting(qMax(size.width(), size.height()));
    if (extent == 0) return {};
    // As a pixmap engine answers: never larger than asked.
    return QSize(extent, extent).boundedTo(size);
  }

  QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    QList<QSize> sizes;
    for (const auto& entry : renderings_->files) sizes.append(QSize(entry.first, entry.first));
    return sizes;
  }

  QIconEngine* clone() const override { return new ProgramIconEngine(renderings_); }
  QString key() const override { return QStringLiteral("OmbriskProgramIconEngine"); }

 private:
  std::shared_ptr<Renderings> renderings_;
};

}  // namespace

QIcon ProgramIcon() {
  // QIcon takes the engine and deletes it with its last copy.
  static const QIcon icon(new ProgramIconEngine(std::make_shared<Renderings>()));
  return icon;
}

}  // namespace ombrisk
