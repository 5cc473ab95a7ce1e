/*
 * Builds the station header's tool buttons and its drop-down menu from localized texts and
 * pictures in the Qt resources. Build makes the three left icons and inserts them at fixed layout
 * indexes with spacers between them, then appends the right icons, hides the pumps and web ones
 * and shows only one of the sound pair. BuildStationMenu makes puMenu with named actions wired to
 * the given commands, and PopupStationMenu opens it under the menu icon. Every widget is parented
 * to a widget passed in, so Qt deletes them with it; callers only keep the returned pointers.
 */
#include "station/views/HeaderIcons.h"

#include "l10n/fmResourceLocalizer.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {
// Text numbers passed to TDAResourceLocalizer::Text for the button hints and menu entries.
constexpr int kRefreshText = 11;
constexpr int kBedListText = 14;
constexpr int kSoundIsEnabledText = 15;
constexpr int kSoundIsDisabledText = 16;
constexpr int kAlarmsAreSilencedText = 17;
constexpr int kAlarmsAreAudibleText = 18;
constexpr int kWebInterfaceIsActiveText = 19;
constexpr int kConfigurationText = 21;
constexpr int kMatchingDeviceText = 22;
constexpr int kMultipleMonitorText = 23;
constexpr int kClearAllAlarmsText = 24;
constexpr int kAboutText = 29;
constexpr int kShutdownText = 30;
constexpr int kMenuText = 224;

QToolButton *Icon(QWidget &aHeader, const QString &aName, const QString &aPicture, const QString &aHint)
{
    // Parented to aHeader, so the header owns and deletes it; the fixed sizes keep every header
    // icon the same.
    auto *button = new QToolButton(&aHeader);
    button->setObjectName(aName);
    button->setToolTip(aHint);
    button->setAutoRaise(true);
    button->setFixedSize(37, 35);
    button->setIconSize(QSize(33, 31));
    // An empty picture leaves the button without an icon, as the menu button, which shows text
    // instead.
    if (!aPicture.isEmpty())
        button->setIcon(QIcon(QStringLiteral(":/pictures/") + aPicture));
    return button;
}

// The picture as a silhouette in one colour: the grey "silenced" picture is
// made for the dark alarm rows and is lost on the slate header.
void Tint(QToolButton &aButton, const QColor &aColour)
{
    QPixmap pixmap = aButton.icon().pixmap(aButton.iconSize());
    QPainter painter(&pixmap);
    // SourceIn keeps the picture's alpha and replaces every colour with aColour, so only the shape
    // survives.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), aColour);
    painter.end();
    // The tinted pixmap replaces the original icon; a second call would tint the silhouette again.
    aButton.setIcon(QIcon(pixmap));
}

} // namespace

THeaderIcons THeaderIcons::Build(QWidget &aHeader, QHBoxLayout &aLayout, bool aSoundActive)
{
    THeaderIcons icons;
    // The menu button has no picture; its glyph is drawn as text in a 26-pixel font.
    icons.imgDownDetail = Icon(aHeader, QStringLiteral("imgDownDetail"), {}, TDAResourceLocalizer::Text(kMenuText));
    icons.imgDownDetail->setText(QStringLiteral("\u2630"));
    QFont big = icons.imgDownDetail->font();
    big.setPixelSize(26);
    icons.imgDownDetail->setFont(big);
    icons.imgBedDetail = Icon(aHeader,
                              QStringLiteral("imgBedDetail"),
                              QStringLiteral("DETAIL.svg"),
                              TDAResourceLocalizer::Text(kBedListText));
    icons.imgRefresh = Icon(
        aHeader, QStringLiteral("imgRefresh"), QStringLiteral("REFRESH.svg"), TDAResourceLocalizer::Text(kRefreshText));
    // Each index counts the items inserted before it, so this order puts the three icons at the
    // start of the layout, ahead of whatever it already holds, with 11 and 15-pixel spacers
    // between them.
    aLayout.insertWidget(0, icons.imgDownDetail);
    aLayout.insertSpacing(1, 11);
    aLayout.insertWidget(2, icons.imgBedDetail);
    aLayout.insertSpacing(3, 15);
    aLayout.insertWidget(4, icons.imgRefresh);

    icons.ImagePumpsList = Icon(aHeader,
                                QStringLiteral("ImagePumpsList"),
                                QStringLiteral("PUMP_START.svg"),
                                TDAResourceLocalizer::Text(kRefreshText));
    icons.ImageSilenceOff = Icon(aHeader,
                                 QStringLiteral("ImageSilenceOff"),
                                 QStringLiteral("ALARM_OFF.svg"),
                                 TDAResourceLocalizer::Text(kAlarmsAreSilencedText));
    Tint(*icons.ImageSilenceOff, Qt::white);
    icons.ImageSilenceOn = Icon(aHeader,
                                QStringLiteral("ImageSilenceOn"),
                                QStringLiteral("ALARM_HIGH_ON.svg"),
                                TDAResourceLocalizer::Text(kAlarmsAreAudibleText));
    icons.ImageSoundOff = Icon(aHeader,
                               QStringLiteral("ImageSoundOff"),
                               QStringLiteral("ALARM_TIC_OFF.svg"),
                               TDAResourceLocalizer::Text(kSoundIsDisabledText));
    icons.ImageSoundOn = Icon(aHeader,
                              QStringLiteral("ImageSoundOn"),
                              QStringLiteral("ALARM_TIC.svg"),
                              TDAResourceLocalizer::Text(kSoundIsEnabledText));
    icons.ImageWeb = Icon(aHeader,
                          QStringLiteral("ImageWeb"),
                          QStringLiteral("GATEWAY_OK.svg"),
                          TDAResourceLocalizer::Text(kWebInterfaceIsActiveText));
    // The right icons are appended, in this order, after everything already in the layout.
    for (QToolButton *right : {icons.ImagePumpsList,
                               icons.ImageSilenceOff,
                               icons.ImageSilenceOn,
                               icons.ImageSoundOff,
                               icons.ImageSoundOn,
                               icons.ImageWeb})
        aLayout.addWidget(right);
    // The pumps and web icons start hidden.
    icons.ImagePumpsList->hide();
    icons.ImageWeb->hide();
    // Exactly one sound icon shows, chosen by aSoundActive; both silence icons stay visible here.
    icons.ImageSoundOn->setVisible(aSoundActive);
    icons.ImageSoundOff->setVisible(!aSoundActive);
    return icons;
}

QMenu *BuildStationMenu(QWidget &aParent, bool aSeveralMonitors, const TStationMenuCommands &aCommands)
{
    // Owned by aParent; the caller gets the pointer to pop it up.
    auto *menu = new QMenu(&aParent);
    menu->setObjectName(QStringLiteral("puMenu"));
    // An empty command is not connected, so its entry does nothing when chosen; the action is
    // returned so callers can hide it. The lambda copies the command, so it outlives aCommands.
    auto add = [menu](const QString &aName, const QString &aText, const std::function<void()> &aCommand) {
        QAction *action = menu->addAction(aText);
        action->setObjectName(aName);
        if (aCommand)
            QObject::connect(action, &QAction::triggered, menu, [aCommand] { aCommand(); });
        return action;
    };
    add(QStringLiteral("Configuration1"), TDAResourceLocalizer::Text(kConfigurationText), aCommands.Configuration);
    menu->addSeparator();
    // Matching Device is made with no command and hidden.
    add(QStringLiteral("Match"), TDAResourceLocalizer::Text(kMatchingDeviceText), {})->setVisible(false);
    QAction *multi = add(
        QStringLiteral("MultipleMonitor"), TDAResourceLocalizer::Text(kMultipleMonitorText), aCommands.MultipleMonitor);
    multi->setVisible(aSeveralMonitors);
    // The separator after Multiple Monitor hides with it, so a single monitor does not leave two
    // separators in a row.
    menu->addSeparator()->setVisible(aSeveralMonitors);
    add(QStringLiteral("ClearAllAlarms"), TDAResourceLocalizer::Text(kClearAllAlarmsText), aCommands.ClearAllAlarms);
    menu->addSeparator();
    add(QStringLiteral("Aboutit1"), TDAResourceLocalizer::Text(kAboutText), aCommands.About);
    menu->addSeparator();
    add(QStringLiteral("ShutDown1"), TDAResourceLocalizer::Text(kShutdownText), aCommands.ShutDown);
    return menu;
}

void PopupStationMenu(QMenu &aMenu, const QToolButton &aIcon)
{
    // The point is mapped to screen coordinates; popup() does not block the caller.
    aMenu.popup(aIcon.mapToGlobal(QPoint(0, aIcon.height() + 2)));
}
