#pragma once
// The station's header band: the title (department, filter, PIN; its hint
// names the broker while away from the preferred one) and, in its place
// while the connection is lost, the banner saying so and why. The header's
// icons are laid out at its two ends by their own builder.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class THTMLabel;
class TPictureContainer;

class TStationHeader final : public QWidget {
public:
    static constexpr int kHeight = 57; // taller only while the loss banner needs more lines

    TStationHeader(QWidget *aParent, const TPictureContainer &aPictures);

    QHBoxLayout &Layout() const { return *FLayout; }
    void SetTitle(const QString &aTitle);
    QString Title() const;
    void SetTitleHint(const QString &aHint);
    // The loss banner replaces the title until ShowTitle.
    void ShowLoss(const QString &aHtml);
    void ShowTitle();
    QString LossHtml() const { return FLossHtml; }

private:
    QHBoxLayout *FLayout = nullptr;
    QLabel *FTitle = nullptr;
    THTMLabel *FLoss = nullptr;
    QString FLossHtml;
};
