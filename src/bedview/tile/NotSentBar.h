#pragma once
// The bar above a tile's alarm list that keeps a nurse's unsent requests in
// sight: the most urgent ones, each with its reason, "Send again" and a small
// dismiss button, and how many more wait behind them. Hidden while every
// request was sent.

#include "bedview/tile/TileNotSent.h"

#include <QFrame>

#include <array>

class QLabel;
class QPushButton;
class QToolButton;

class TNotSentBar : public QFrame {
    Q_OBJECT

public:
    // A tile is small: more notices than this are counted, not shown, until
    // the ones above them are gone.
    static constexpr int kShownNotices = 3;

    explicit TNotSentBar(QWidget *aParent);

    // aNotices in the order they are to be shown.
    void Show(const std::vector<TNotSentNotice> &aNotices);

Q_SIGNALS:
    // The nurse's buttons, by notice id.
    void SendAgainRequested(quint64 aNotice);
    void DismissRequested(quint64 aNotice);

private:
    void SetTexts();

    // The rows are made once and refilled: a button may be the one whose
    // click refills them.
    struct TRow {
        QWidget *Panel = nullptr;
        QLabel *Text = nullptr;
        QPushButton *SendAgain = nullptr;
        QToolButton *Dismiss = nullptr;
        quint64 Id = 0;
    };
    std::array<TRow, kShownNotices> FRows;
    QLabel *FMore = nullptr;
    int FHidden = 0;
};
