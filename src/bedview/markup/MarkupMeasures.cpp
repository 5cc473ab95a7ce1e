#include "bedview/markup/MarkupMeasures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>

namespace {

// Bound of each thread's measures: 64 fonts and 8192 measured words in all
// (about 1 MB), emptied whole when either is reached.
constexpr qsizetype kMaxFonts = 64;
constexpr qsizetype kMaxWords = 8192;
// Bound of each thread's shaped texts (a few glyphs each), emptied whole when reached.
constexpr qsizetype kMaxShapedTexts = 4096;

// Bumped when the installed fonts change: the same font may measure
// differently afterwards.
std::atomic<int> gFontGeneration{0};

void forgetMainThreadFonts();

void followFontChanges()
{
    static std::mutex lock;
    static QPointer<QGuiApplication> followed;
    static std::atomic<QGuiApplication *> seen{nullptr};
    QGuiApplication *const app = qGuiApp;
    if (seen.load(std::memory_order_acquire) == app)
        return;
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

} // namespace

// A style made from a base font, with its generation of installed fonts.
struct MarkupKeptStyle {
    QFont base;
    MarkupFontChange change;
    int generation;
    MarkupStyledFont styled;
};

class MarkupMeasureCache {
public:
    std::shared_ptr<MarkupFontMeasures> font(const QFont &font)
    {
        startAgainIfStale(fFonts.size() >= kMaxFonts);
        std::shared_ptr<MarkupFontMeasures> &slot = fFonts[font];
        if (!slot)
            slot = std::make_shared<MarkupFontMeasures>(font);
        return slot;
    }

    // Room for one more word; when the bound is reached every font forgets its
    // words (fonts in use by a parse stay valid).
    void countWord()
    {
        if (++fWords <= kMaxWords)
            return;
        for (const auto &measures : std::as_const(fFonts))
            measures->fWords.clear();
        fWords = 1;
    }

    // Bound: the 16 last styled fonts.
    std::deque<MarkupKeptStyle> &styles() { return fStyles; }

    // Null for a text seen the first time: most are seen once (an alarm's
    // value, a time), and drawing those directly costs less than keeping them.
    const QList<QGlyphRun> *shaped(const QFont &font, const QString &text)
    {
        startAgainIfStale(false);
        const auto key = std::make_pair(font, text);
        if (const auto known = fShaped.constFind(key); known != fShaped.constEnd())
            return &*known;
        if (fSeenOnce.size() >= kMaxShapedTexts)
            fSeenOnce.clear();
        const size_t hash = qHash(key);
        if (!fSeenOnce.contains(hash)) {
            fSeenOnce.insert(hash);
            return nullptr;
        }
        if (fShaped.size() >= kMaxShapedTexts)
            fShaped.clear();
        return &*fShaped.insert(key, shapeText(font, text));
    }

    void forget()
    {
        fShaped.clear();
        fSeenOnce.clear();
        fStyles.clear();
        fFonts.clear();
        fWords = 0;
        fGeneration = -1;
    }

    // The thread's cache; null once the thread's locals are being destroyed.
    // Whichever goes first, the application or the thread's locals (a static
    // application object outlives them), nothing reaches a destroyed cache:
    // a late caller measures without keeping.
    static MarkupMeasureCache *forThisThread()
    {
        // Trivially destructible, so it can still be read after the holder went.
        thread_local bool gone = false;
        struct Holder {
            explicit Holder(bool &flag) : gone(flag) {}
            ~Holder() { gone = true; }
            bool &gone;
            MarkupMeasureCache cache;
        };
        if (gone)
            return nullptr;
        thread_local Holder holder(gone);
        return &holder.cache;
    }

private:
    // Measures and shapes are of the installed fonts: all go when those
    // change, or when aFull (the fonts' bound is reached).
    void startAgainIfStale(bool aFull)
    {
        const int generation = gFontGeneration.load(std::memory_order_relaxed);
        if (generation == fGeneration && !aFull)
            return;
        fFonts.clear();
        fShaped.clear();
        fSeenOnce.clear();
        fWords = 0;
        fGeneration = generation;
    }

    // One line of text shaped as QPainter::drawText shapes it, glyph
    // positions relative to the start of its baseline.
    static QList<QGlyphRun> shapeText(const QFont &font, const QString &text)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        QList<QGlyphRun> runs = layout.glyphRuns();
        for (QGlyphRun &run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions)
                position.ry() -= line.ascent();
            run.setPositions(positions);
        }
        return runs;
    }

    QHash<QFont, std::shared_ptr<MarkupFontMeasures>> fFonts;
    QHash<std::pair<QFont, QString>, QList<QGlyphRun>> fShaped;
    QSet<size_t> fSeenOnce;
    std::deque<MarkupKeptStyle> fStyles;
    qsizetype fWords = 0;
    int fGeneration = -1;
};

namespace {

void forgetMainThreadFonts()
{
    if (MarkupMeasureCache *cache = MarkupMeasureCache::forThisThread())
        cache->forget();
}

} // namespace

namespace {

// Characters below this code (Latin, its signs and figures) need no shaping.
constexpr char16_t kAddedUpBelow = 0x0300;

// Whether the font's words measure as their characters side by side: not
// shaped, no spacing or capitals of its own, and no kerning of pairs that
// most fonts kern.
bool wordsAddUp(const QFont &font, const QFontMetricsF &metrics)
{
    if (!(font.styleStrategy() & QFont::PreferNoShaping) || font.capitalization() != QFont::MixedCase ||
        (font.resolveMask() & (QFont::LetterSpacingResolved | QFont::WordSpacingResolved)))
        return false;
    for (const char *pair : {"AV", "To", "LT", "Yo", "fi", "1,"}) {
        const QString text = QString::fromLatin1(pair);
        if (metrics.horizontalAdvance(text) != metrics.horizontalAdvance(text[0]) + metrics.horizontalAdvance(text[1]))
            return false;
    }
    return true;
}

bool addsUp(char16_t code)
{
    return code >= 0x20 && code < kAddedUpBelow && code != 0x7F && !(code >= 0x80 && code < 0xA0) &&
           code != 0xAD; // a soft hyphen shows only where a line breaks
}

} // namespace

MarkupFontMeasures::MarkupFontMeasures(const QFont &font)
    : fMetrics(font), fAscent(fMetrics.ascent()), fDescent(fMetrics.descent()),
      fSpaceWidth(fMetrics.horizontalAdvance(QLatin1Char(' '))), fAddsUp(wordsAddUp(font, fMetrics))
{
}

// Most new words (a value, a time) are figures and Latin letters: added up
// from their characters they cost a few look-ups instead of a text layout,
// on a main thread cold from waiting for the next alarm.
std::optional<qreal> MarkupFontMeasures::addedUpWidth(QStringView word)
{
    if (!fAddsUp || !std::all_of(word.begin(), word.end(), [](QChar c) { return addsUp(c.unicode()); }))
        return std::nullopt;
    if (fCharWidths.empty())
        fCharWidths.assign(kAddedUpBelow, std::numeric_limits<qreal>::quiet_NaN());
    qreal width = 0;
    for (QChar c : word) {
        qreal &known = fCharWidths[c.unicode()];
        if (std::isnan(known))
            known = fMetrics.horizontalAdvance(c);
        width += known;
    }
    return width;
}

qreal MarkupFontMeasures::wordWidth(const QString &word)
{
    const auto known = fWords.constFind(word);
    if (known != fWords.constEnd())
        return *known;
    const std::optional<qreal> addedUp = addedUpWidth(word);
    const qreal width = addedUp ? *addedUp : fMetrics.horizontalAdvance(word);
    if (MarkupMeasureCache *cache = MarkupMeasureCache::forThisThread())
        cache->countWord();
    fWords.insert(word, width);
    return width;
}

const QList<QGlyphRun> *markupShapedText(const QFont &font, const QString &text)
{
    followFontChanges();
    MarkupMeasureCache *cache = MarkupMeasureCache::forThisThread();
    return cache ? cache->shaped(font, text) : nullptr;
}

int markupFontGeneration()
{
    followFontChanges();
    return gFontGeneration.load(std::memory_order_relaxed);
}

std::shared_ptr<MarkupFontMeasures> markupFontMeasures(const QFont &font)
{
    followFontChanges();
    MarkupMeasureCache *cache = MarkupMeasureCache::forThisThread();
    return cache ? cache->font(font) : std::make_shared<MarkupFontMeasures>(font);
}

MarkupStyledFont markupStyledFont(const QFont &base, const MarkupFontChange &change)
{
    constexpr std::size_t kKept = 16;
    followFontChanges();
    const int generation = gFontGeneration.load(std::memory_order_relaxed);
    MarkupMeasureCache *cache = MarkupMeasureCache::forThisThread();
    std::deque<MarkupKeptStyle> unkept;
    std::deque<MarkupKeptStyle> &kept = cache ? cache->styles() : unkept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->generation == generation && it->change == change && it->base == base &&
            it->base.resolveMask() == base.resolveMask()) {
            if (it != kept.begin())
                std::rotate(kept.begin(), it, std::next(it));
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
    // Scripts that need shaping (Arabic, Indic) are still shaped; Latin and
    // the digits and signs of values are not. Shaping every new word (a
    // value, a time) twice, measured and drawn, cost most of an alarm's
    // row, in a main thread cold from waiting for the next alarm.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    std::shared_ptr<MarkupFontMeasures> measures = markupFontMeasures(font);
    kept.push_front({base, change, generation, {std::move(font), std::move(measures)}});
    if (kept.size() > kKept)
        kept.pop_back();
    return kept.front().styled;
}
