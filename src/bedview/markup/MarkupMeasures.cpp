#include "bedview/markup/MarkupMeasures.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace {

// Bound of each thread's measures: 64 fonts and 8192 measured words in all
// (a few hundred KiB), emptied whole when either is reached.
constexpr qsizetype kMaxFonts = 64;
constexpr qsizetype kMaxWords = 8192;

// Bumped when the installed fonts change: the same font may measure
// differently afterwards.
std::atomic<int> gFontGeneration{0};

void forgetMainThreadFonts();

void followFontChanges() {
  static std::mutex lock;
  static QPointer<QGuiApplication> followed;
  static std::atomic<QGuiApplication*> seen{nullptr};
  QGuiApplication* const app = qGuiApp;
  if (seen.load(std::memory_order_acquire) == app) return;
  std::lock_guard guard(lock);
  if (app && followed != app) {
    QObject::connect(app, &QGuiApplication::fontDatabaseChanged, [] { ++gFontGeneration; });
    // Fonts must not outlive the application's font engines, which go after
    // this signal; the main thread's cache would otherwise last until exit.
    QObject::connect(app, &QObject::destroyed, [] { forgetMainThreadFonts(); });
    followed = app;
    ++gFontGeneration;
  }
  seen.store(app, std::memory_order_release);
}

}  // namespace

class MarkupMeasureCache {
 public:
  std::shared_ptr<MarkupFontMeasures> font(const QFont& font) {
    const int generation = gFontGeneration.load(std::memory_order_relaxed);
    if (generation != fGeneration || fFonts.size() >= kMaxFonts) {
      fFonts.clear();
      fWords = 0;
      fGeneration = generation;
    }
    std::shared_ptr<MarkupFontMeasures>& slot = fFonts[font];
    if (!slot) slot = std::make_shared<MarkupFontMeasures>(font);
    return slot;
  }

  // Room for one more word; when the bound is reached every font forgets its
  // words (fonts in use by a parse stay valid).
  void countWord() {
    if (++fWords <= kMaxWords) return;
    for (const auto& measures : std::as_const(fFonts)) measures->fWords.clear();
    fWords = 1;
  }

  void forget() {
    fFonts.clear();
    fWords = 0;
    fGeneration = -1;
  }

  static MarkupMeasureCache& forThisThread() {
    thread_local MarkupMeasureCache cache;
    return cache;
  }

 private:
  QHash<QFont, std::shared_ptr<MarkupFontMeasures>> fFonts;
  qsizetype fWords = 0;
  int fGeneration = -1;
};

namespace {

void forgetMainThreadFonts() { MarkupMeasureCache::forThisThread().forget(); }

}  // namespace

MarkupFontMeasures::MarkupFontMeasures(const QFont& font)
    : fMetrics(font),
      fAscent(fMetrics.ascent()),
      fDescent(fMetrics.descent()),
      fSpaceWidth(fMetrics.horizontalAdvance(QLatin1Char(' '))) {}

qreal MarkupFontMeasures::wordWidth(const QString& word) {
  const auto known = fWords.constFind(word);
  if (known != fWords.constEnd()) return *known;
  const qreal width = fMetrics.horizontalAdvance(word);
  MarkupMeasureCache::forThisThread().countWord();
  fWords.insert(word, width);
  return width;
}

std::shared_ptr<MarkupFontMeasures> markupFontMeasures(const QFont& font) {
  followFontChanges();
  return MarkupMeasureCache::forThisThread().font(font);
}

MarkupStyledFont markupStyledFont(const QFont& base, const MarkupFontChange& change) {
  struct Kept {
    QFont base;
    MarkupFontChange change;
    int generation;
    MarkupStyledFont styled;
  };
  constexpr std::size_t kKept = 16;  // bound: the 16 last styled fonts of each thread
  thread_local std::deque<Kept> kept;
  followFontChanges();
  const int generation = gFontGeneration.load(std::memory_order_relaxed);
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->generation == generation && it->change == change && it->base == base &&
        it->base.resolveMask() == base.resolveMask()) {
      if (it != kept.begin()) std::rotate(kept.begin(), it, std::next(it));
      return kept.front().styled;
    }
  }
  QFont font = base;
  font.setFamily(change.family);
  font.setPixelSize(change.pixelSize);
  font.setBold(change.bold);
  font.setItalic(change.italic);
  font.setUnderline(change.underline);
  font.setStrikeOut(change.strike);
  std::shared_ptr<MarkupFontMeasures> measures = markupFontMeasures(font);
  kept.push_front({base, change, generation, {std::move(font), std::move(measures)}});
  if (kept.size() > kKept) kept.pop_back();
  return kept.front().styled;
}
