#pragma once

#include "bedview/markup/MarkupText.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TPictureContainer;

// A list of markup rows. Each row may own one object (a tile's alarm record,
// for instance), freed with the row. Rows are as high as their text or, with
// ItemHeight set, of that height; a row whose text needs more grows, so that
// a fixed height never hides an alarm's time or its buttons.
//
// A click on an anchor reports the row and the anchor's href text; a click
// elsewhere selects the row and reports it with itemClicked. A click is
// judged on the row that was pressed: when the list changes between press
// and release, the pressed row is reported at its current index, or nothing
// when it was removed (clear() and a refill remove every row) or no longer
// holds the pressed anchor. setItemText re-renders a row and keeps it the
// same row; setObject makes it another one. Moving the selection with the Up and Down keys
// is reported like a click: itemClicked for the newly selected row.
//
// With a move guard set, a press counts only on a row that has stood still
// under the pointer: when the row at the press point, or its place, differs
// from what was painted there at any time within the guard's milliseconds,
// the user aimed at something else (a new row came in above and pushed the
// rows down), and the press is refused: nothing is reported, the row is
// framed for a moment, a tooltip says so and clickRefused is emitted.
// Scrolling by the user starts afresh: the user watched that move.
// Black background and white text are the defaults (the palette's Base and
// Text); a row's BODY bgcolor paints over the background.
class THTMListBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit THTMListBox(QWidget *parent = nullptr);
    ~THTMListBox() override;

    int count() const { return int(fRows.size()); }
    QString itemText(int row) const;
    QStringList items() const;

    // Adds a row at the end (or, in a sorted list, at its place); returns its index.
    int addItem(const QString &html) { return insertRow(-1, html, nullptr); }
    template <class T>
    int addItem(const QString &html, std::unique_ptr<T> object)
    {
        return insertRow(-1, html, wrap(std::move(object)));
    }
    // Inserts a row before `row` (0 = first; count() or more = last).
    void insertItem(int row, const QString &html) { insertRow(std::max(0, row), html, nullptr); }
    template <class T>
    void insertItem(int row, const QString &html, std::unique_ptr<T> object)
    {
        insertRow(std::max(0, row), html, wrap(std::move(object)));
    }
    void setItemText(int row, const QString &html);
    // The same, with what parseMarkup(html, font()) gives, made another way
    // (MarkupShapes) and only when asked: used wherever the row's text would
    // be parsed.
    void setItemText(int row, const QString &html, const MarkupText::DocumentMaker &parsed);
    void removeItem(int row); // frees the row's object
    void clear();             // frees every row's object

    // The object a row owns, or null when the row has none of that type.
    template <class T>
    T *object(int row) const
    {
        auto *held = dynamic_cast<Owned<T> *>(holder(row));
        return held ? held->value.get() : nullptr;
    }
    // Takes the object out of a row; the row stays, without an object.
    template <class T>
    std::unique_ptr<T> takeObject(int row)
    {
        auto *held = dynamic_cast<Owned<T> *>(holder(row));
        return held ? std::move(held->value) : nullptr;
    }
    template <class T>
    void setObject(int row, std::unique_ptr<T> object)
    {
        replaceHolder(row, wrap(std::move(object)));
    }

    void setItemHeight(int height); // 0: each row as high as its text; else the least height
    int ItemHeight() const { return fItemHeight; }
    void setSorted(bool sorted); // keeps rows ordered by their text, markup included
    bool Sorted() const { return fSorted; }

    int ItemIndex() const { return fItemIndex; } // selected row, -1 for none
    void setItemIndex(int row);

    // Drawing and geometry are suspended between BeginUpdate and EndUpdate
    // (nested calls count), so a refill shows only its final state.
    void BeginUpdate();
    void EndUpdate();
    class UpdateGuard {
    public:
        explicit UpdateGuard(THTMListBox &list) : fList(list) { fList.BeginUpdate(); }
        ~UpdateGuard() { fList.EndUpdate(); }
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

    private:
        THTMListBox &fList;
    };

    void setPictureContainer(const TPictureContainer *pictures);
    const TPictureContainer *PictureContainer() const { return fPictures; }

    // Milliseconds a row must have stood still under the pointer before a
    // press on it counts; 0 (the default) takes every press.
    void setMoveGuard(int milliseconds);
    int MoveGuard() const { return fMoveGuardMs; }
    void setRefusedClickText(const QString &text) { fRefusedClickText = text; }
    // Whether a press at this point would count now.
    bool pressWouldCount(QPoint viewportPoint) const;

    // Rows drawn (into their images or straight onto the window) since the
    // list was made: what a change cost in markup painting.
    std::uint64_t rowsRendered() const { return fRowsRendered; }

    QRect itemRect(int row) const;          // in viewport coordinates
    int itemAt(QPoint viewportPoint) const; // -1 outside every row
    QString anchorAt(QPoint viewportPoint) const;

Q_SIGNALS:
    void anchorClicked(int row, const QString &anchor);
    void itemClicked(int row);
    void clickRefused(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct ItemObject {
        virtual ~ItemObject() = default;
    };
    template <class T>
    struct Owned final : ItemObject {
        explicit Owned(std::unique_ptr<T> v) : value(std::move(v)) {}
        std::unique_ptr<T> value;
    };
    template <class T>
    static std::unique_ptr<ItemObject> wrap(std::unique_ptr<T> object)
    {
        if (!object)
            return nullptr;
        return std::make_unique<Owned<T>>(std::move(object));
    }

    // A row as last drawn, with the colours it was drawn in; a null image
    // when out of view or out of date. `stale` is the part of the image that
    // no longer shows the text (a countdown's number that ticked).
    struct Picture {
        QImage image;
        QColor base, text;
        QRect stale;
    };

    struct Row {
        MarkupText text;
        std::unique_ptr<ItemObject> object;
        std::uint64_t id = 0; // names the row across inserts, removals and refills
        mutable Picture picture;
        // The text the row had before, kept ready in case it comes back.
        struct {
            MarkupText text;
            Picture picture;
        } previous;
        void dropImages()
        {
            picture.image = QImage();
            previous.picture.image = QImage();
        }
    };

    // What a press hit, judged again at the release.
    struct Press {
        std::uint64_t row = 0; // 0: no row pressed
        QRect rowRect;         // the row's place at the press
        QString anchor;
        QRectF anchorRect; // the anchor's piece under the press, in viewport coordinates
    };

    // A row as it was painted, in viewport coordinates.
    struct SeenRow {
        std::uint64_t id = 0;
        int top = 0;
        int bottom = 0;
        bool operator==(const SeenRow &) const = default;
    };
    // What the viewport showed from a moment on.
    struct Seen {
        qint64 since = 0;
        std::vector<SeenRow> rows;
    };

    int insertRow(int row, const QString &html, std::unique_ptr<ItemObject> object);
    void recordSeen(std::vector<SeenRow> rows);
    SeenRow currentRowAt(QPoint viewportPoint) const;
    void refusePress(int row, QPoint globalPoint);
    int indexOf(std::uint64_t id) const;
    void emitClick(const Press &press, QPoint releasePoint);
    void moveSelection(int step);
    ItemObject *holder(int row) const;
    void replaceHolder(int row, std::unique_ptr<ItemObject> object);
    int sortedPosition(const QString &html) const;
    bool validRow(int row) const { return row >= 0 && row < count(); }
    void contentChanged();
    void rowsMoved();
    void rowChanged(std::uint64_t id, QRect area = {});
    std::optional<QRect> redrawChangedPart(Row &row, MarkupText &after);
    void setRowText(MarkupText &text, const QString &html, const MarkupText::DocumentMaker &parsed) const;
    std::vector<SeenRow> places() const; // each row's place, in content coordinates
    void showChanges();
    void dropImages();
    // The row's image, drawn at least where it is shown (row coordinates).
    const QImage &rowImage(const Row &row, QSize size, QRect shown, const QColor &base, const QColor &text) const;
    bool imageFits(const Picture &picture, QSize size, const QColor &base, const QColor &text) const;
    void drawRow(const Row &row, QRect area) const; // into its image, the rest of it kept
    void paintRow(QPainter &painter, const Row &row, const QRectF &whole, const QColor &base, const QColor &text,
                  qreal ratio) const;
    bool paintsLikeRowImages(const QPainter &painter) const;
    bool shownOnlyOnce(QRect rect) const;
    static int firstRowShift(const std::vector<SeenRow> &before, const std::vector<SeenRow> &now);
    static void recycle(QImage &image); // leaves `image` null
    static QImage spareImage(QSize pixels);
    void ensureGeometry() const;
    int rowHeight(const Row &row) const;
    int contentWidth() const;
    void updateScrollBar();
    int scrollOffset() const;

    std::vector<Row> fRows;
    mutable std::vector<int> fTops; // top of each row, then the total height
    mutable bool fGeometryDirty = true;
    const TPictureContainer *fPictures = nullptr;
    int fItemHeight = 0;
    bool fSorted = false;
    bool fOwnBarLayout = false; // the scroll bar's coming and going is asked for here
    int fItemIndex = -1;
    int fUpdateDepth = 0;
    std::uint64_t fNextRowId = 1;
    Press fPress;
    bool fMoved = false;               // every row to be repainted
    std::vector<SeenRow> fShownPlaces; // the rows' places when last shown
    int fShownOffset = 0;
    // How far the rows that stayed moved down since the last paint, and by
    // the last paint that saw them move: rows coming in batches (an alarm
    // storm) move about as far again before the next paint.
    int fShiftSincePaint = 0;
    int fExpectedShift = 0;
    // Rows whose text changed since, with the part of each that changed
    // (empty: all of it).
    std::vector<std::pair<std::uint64_t, QRect>> fChangedRows;
    mutable std::uint64_t fRowsRendered = 0;
    int fMoveGuardMs = 0;
    QElapsedTimer fClock;
    std::deque<Seen> fSeen; // oldest first; the first was on screen when the guard began
    std::uint64_t fRefusedRow = 0;
    qint64 fRefusedUntil = 0;
    QString fRefusedClickText = QStringLiteral("The list moved: look again and click again");
};
