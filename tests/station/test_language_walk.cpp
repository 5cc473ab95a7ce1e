// Every window of a whole station, in each of its languages: no text wider
// than the control that shows it, and no English left where the language
// has its own words.
#include "station/StationHarness.h"
#include "station/StationMenu.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/prompts/fmRequestDepartment.h"
#include "bedview/prompts/fmRequestServerIpAddress.h"
#include "broker/BrokerAddress.h"
#include "config/dialogs/DialogSupport.h"
#include "config/dialogs/FormConfiguration.h"
#include "config/uConfiguration.h"
#include "journal/views/ExportDialog.h"
#include "journal/views/HistoryWindow.h"
#include "l10n/StringTable.h"
#include "l10n/fmResourceLocalizer.h"
#include "station/BedListPanel.h"
#include "station/StatusWindow.h"
#include "station/WrongVersionForm.h"
#include "station/views/AboutWindow.h"
#include "station/views/HelpMePopups.h"
#include "station/views/PumpsPanel.h"
#include "station/views/WorkAreaPanel.h"

#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace station_harness;
using station_test::WaitFor;

namespace {

// Words that rightly read the same in a language as in English; every other
// English text of the table is a fault wherever it shows.
bool SameInEnglish(int aBlock, int aPosition)
{
    const char8_t *english = l10n::kEnglishStrings[aPosition];
    const char8_t *own = l10n::kLanguageBlocks[aBlock][aPosition];
    return !english || !own || std::u8string_view(english) == std::u8string_view(own);
}

// The words of a text as a reader sees them: without markup, entities or
// the mnemonic marks of labels.
QString Text(int aBlock, int aPosition)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(l10n::kLanguageBlocks[aBlock][aPosition]));
}

QString Plain(QString aText)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    if (aText.contains(u'<')) {
        aText.replace(tag, QStringLiteral(" "));
        aText.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    return aText.replace(QStringLiteral("&&"), QStringLiteral("&")).simplified();
}

// The pieces of a text a reader sees apart: the runs between markup tags,
// or the lines of a plain text.
QStringList Segments(const QString &aText)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>|\n"));
    QStringList segments;
    for (const QString &piece : aText.split(tag))
        if (const QString plain = Plain(piece); !plain.isEmpty())
            segments << plain;
    return segments;
}

// The English texts a language replaces, as a shown text would carry them:
// a whole text ("Search") or, for the longer ones, a part ("Help Me - ...").
struct TEnglishTexts {
    explicit TEnglishTexts(int aBlock)
    {
        // Position 0 is the language's own name, which the language list
        // shows in every language.
        for (int p = 1; p < int(l10n::kStringCount); ++p) {
            if (SameInEnglish(aBlock, p))
                continue;
            const QString own = Plain(Text(aBlock, p));
            const QStringList pieces = Text(0, p).split(QRegularExpression(QStringLiteral("%[sd1-9]|\\\\n")));
            for (const QString &piece : pieces) {
                // A piece the language keeps ("(min)") is no fault.
                const QString plain = Plain(piece);
                if (plain.size() < 2 || own.contains(plain))
                    continue;
                const bool part =
                    (plain.size() >= 8 && plain.contains(u' ')) || (pieces.size() > 1 && plain.size() >= 4);
                (part ? Parts : Whole) << plain;
            }
        }
    }
    // aWholeToo: a one-word text of the table counts too; off where the
    // server's own words (a device named "Monitor") may show.
    QString FoundIn(const QString &aShown, bool aWholeToo) const
    {
        if (aWholeToo)
            for (const QString &whole : Whole)
                if (aShown == whole)
                    return whole;
        for (const QString &part : Parts)
            for (qsizetype at = aShown.indexOf(part); at >= 0; at = aShown.indexOf(part, at + 1))
                if (at + part.size() == aShown.size() || !aShown[at + part.size()].isLetter())
                    return part; // "- Version" is no part of "- Versione"
        return {};
    }
    QStringList Whole;
    QStringList Parts;
};

class TWalk {
public:
    explicit TWalk(int aBlock) : FEnglish(aBlock), FCheckEnglish(aBlock > 0) {}

    void Window(QWidget *aRoot, const QString &aWhere)
    {
        QTest::qWait(30); // layouts settle
        Shown(aWhere, aRoot->windowTitle());
        const QList<QWidget *> children = aRoot->findChildren<QWidget *>();
        for (QWidget *w : QList<QWidget *>{aRoot} + children)
            if (w == aRoot || (w->isVisibleTo(aRoot) && !w->isWindow()))
                Widget(w, aWhere);
        for (QMenu *menu : aRoot->findChildren<QMenu *>())
            Menu(menu, aWhere);
    }

    // Every page of each tab widget in turn.
    void Pages(QWidget *aRoot, const QString &aWhere)
    {
        Window(aRoot, aWhere);
        for (QTabWidget *tabs : aRoot->findChildren<QTabWidget *>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                Window(aRoot, aWhere + QStringLiteral(" / ") + tabs->tabText(i));
            }
        }
    }

    const QStringList &Clipped() const { return FClipped; }
    const QStringList &English() const { return FEnglishLeft; }
    int Texts() const { return FTexts; }

private:
    void Widget(QWidget *aWidget, const QString &aWhere)
    {
        const QString where = aWhere + u' ' + aWidget->metaObject()->className() + u'#' + aWidget->objectName();
        // A list's hint is one of its rows, as the server wrote it.
        Shown(where, aWidget->toolTip(), qobject_cast<THTMListBox *>(aWidget) != nullptr);
        if (auto *label = qobject_cast<QLabel *>(aWidget))
            return Label(label, where);
        if (auto *button = qobject_cast<QAbstractButton *>(aWidget))
            return Button(button, where);
        if (auto *box = qobject_cast<QGroupBox *>(aWidget)) {
            const int needed = box->fontMetrics().horizontalAdvance(box->title()) + (box->isCheckable() ? 24 : 8);
            Shown(where, box->title());
            return Fits(where, box->title(), needed, box->width());
        }
        if (auto *tabs = qobject_cast<QTabBar *>(aWidget))
            return Tabs(tabs, where);
        if (auto *edit = qobject_cast<QLineEdit *>(aWidget))
            return Shown(where, edit->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(aWidget)) {
            for (int i = 0; i < combo->count(); ++i)
                Shown(where, combo->itemText(i));
            return;
        }
        if (auto *header = qobject_cast<QHeaderView *>(aWidget)) {
            for (int i = 0; header->model() && i < header->count(); ++i)
                Shown(where, header->model()->headerData(i, header->orientation()).toString());
            return;
        }
        if (auto *html = qobject_cast<THTMLabel *>(aWidget))
            return Shown(where, html->HTMLText());
        if (auto *list = qobject_cast<THTMListBox *>(aWidget))
            for (const QString &item : list->items())
                Shown(where, item, true);
        if (auto *view = qobject_cast<QChartView *>(aWidget); view && view->chart())
            Chart(*view->chart(), where);
    }

    // A chart draws its texts itself: title, axis titles and legend.
    void Chart(QChart &aChart, const QString &aWhere)
    {
        Shown(aWhere, aChart.title());
        for (const QAbstractAxis *axis : aChart.axes())
            Shown(aWhere, axis->titleText());
        for (const QLegendMarker *marker : aChart.legend()->markers())
            Shown(aWhere, marker->label());
    }

    void Label(QLabel *aLabel, const QString &aWhere)
    {
        const QString text = aLabel->text();
        Shown(aWhere, text);
        // A text already cut by its own code ends in an ellipsis on purpose.
        if (Plain(text).isEmpty() || text.contains(QChar(0x2026)))
            return;
        if (aLabel->wordWrap())
            return Fits(aWhere, text, aLabel->heightForWidth(aLabel->width()), aLabel->height(), true);
        Fits(aWhere, text, aLabel->sizeHint().width(), aLabel->width());
    }

    void Button(QAbstractButton *aButton, const QString &aWhere)
    {
        const QString text = aButton->text();
        Shown(aWhere, text);
        if (text.isEmpty())
            return;
        QString shown = text;
        shown.replace(QStringLiteral("&&"), QStringLiteral("\1")).remove(u'&').replace(u'\1', u'&');
        int needed = 0;
        for (const QString &line : shown.split(u'\n'))
            needed = std::max(needed, aButton->fontMetrics().horizontalAdvance(line));
        if (!aButton->icon().isNull())
            needed += aButton->iconSize().width() + 4;
        // A push button's frame and margins; a check or radio button's
        // indicator is in its own size hint.
        if (qobject_cast<QPushButton *>(aButton))
            needed += 2 * aButton->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, aButton);
        else if (!qobject_cast<QToolButton *>(aButton))
            needed = aButton->sizeHint().width();
        Fits(aWhere, text, needed, aButton->width());
    }

    void Tabs(QTabBar *aTabs, const QString &aWhere)
    {
        for (int i = 0; i < aTabs->count(); ++i) {
            if (!aTabs->isTabVisible(i))
                continue;
            Shown(aWhere, aTabs->tabText(i));
            const int needed = aTabs->fontMetrics().horizontalAdvance(aTabs->tabText(i)) +
                               aTabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, aTabs);
            Fits(aWhere, aTabs->tabText(i), needed, aTabs->tabRect(i).width());
        }
        if (const QWidget *owner = aTabs->parentWidget())
            Fits(aWhere, QStringLiteral("(all tabs)"), aTabs->sizeHint().width(), owner->width());
    }

    void Menu(QMenu *aMenu, const QString &aWhere)
    {
        const QString where = aWhere + QStringLiteral(" menu#") + aMenu->objectName();
        for (QAction *action : aMenu->actions()) {
            if (!action->isVisible())
                continue;
            Shown(where, action->text());
            Shown(where, action->toolTip() == action->text().remove(u'&') ? QString() : action->toolTip());
        }
        const QScreen *screen = aMenu->screen();
        Fits(where, QStringLiteral("(menu)"), aMenu->sizeHint().width(), screen->availableGeometry().width());
    }

    void Fits(const QString &aWhere, const QString &aText, int aNeeded, int aHas, bool aHeight = false)
    {
        if (aNeeded > aHas + 1)
            FClipped << QStringLiteral("%1: \"%2\" needs %3 px %4, has %5")
                            .arg(aWhere, Plain(aText))
                            .arg(aNeeded)
                            .arg(aHeight ? QStringLiteral("high") : QStringLiteral("wide"))
                            .arg(aHas);
    }

    // aServerWords: a list of what the server sends, where only the
    // station's longer texts are sure to be its own.
    void Shown(const QString &aWhere, const QString &aText, bool aServerWords = false)
    {
        const QStringList segments = Segments(aText);
        if (segments.isEmpty())
            return;
        ++FTexts;
        if (!FCheckEnglish)
            return;
        for (const QString &segment : segments)
            if (const QString english = FEnglish.FoundIn(segment, !aServerWords); !english.isEmpty())
                FEnglishLeft << QStringLiteral("%1: \"%2\" (English \"%3\")").arg(aWhere, segment, english);
    }

    TEnglishTexts FEnglish;
    bool FCheckEnglish;
    QStringList FClipped;
    QStringList FEnglishLeft;
    int FTexts = 0;
};

// Opens a modal window, walks it (every tab page) once it shows and closes it.
void WalkModal(TWalk &aWalk, const QString &aWhere, const std::function<void()> &aOpen)
{
    bool walked = false;
    QTimer poll;
    poll.setInterval(20);
    QPointer<QWidget> first;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == first)
            return;
        // A question the window asks on closing is walked and declined too.
        aWalk.Pages(modal, walked ? aWhere + QStringLiteral(" question") : aWhere);
        if (!walked)
            first = modal;
        walked = true;
        // Queued: a question asked while closing needs this poll free.
        QTimer::singleShot(0, modal, [modal] {
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    });
    poll.start();
    aOpen();
    poll.stop();
    EXPECT_TRUE(walked) << aWhere.toStdString() << " did not show";
}

struct TLanguage {
    int Block; // 0 English ... 6 Français
    const char *Setting;
};

void PrintTo(const TLanguage &aLanguage, std::ostream *aOut)
{
    *aOut << aLanguage.Setting;
}

// The shipped tile templates and row look, as a new station shows them (the
// help caption and the patient line are in them).
void UseShippedLook(const QString &aIni)
{
    QFile shipped(QStringLiteral(HALVORA_BIN_DIR "/def/halvora.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    static const QRegularExpression look(QStringLiteral("^(BED_HEIGHT|BED_TEXT|BED_TEXT_ALARM|BED_TEXT_ALARM_IMAGE|"
                                                        "ALARM_TEXT|BEDLIST_TEXT|DEVICE_ALARM_HEIGHT)="));
    QString lines;
    for (const QString &line : QString::fromUtf8(shipped.readAll()).split(u'\n'))
        if (look.match(line).hasMatch())
            lines += line.trimmed() + u'\n';
    QFile ini(aIni);
    ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
    QString text = QString::fromUtf8(ini.readAll());
    text.replace(QStringLiteral("[LAYOUT_1]\n"), QStringLiteral("[LAYOUT_1]\n") + lines);
    ini.resize(0);
    ini.write(text.toUtf8());
}

std::string LanguageName(const testing::TestParamInfo<TLanguage> &aInfo)
{
    static const char *const kNames[] = {
        "English", "Italiano", "Svenska", "Hrvatski", "Deutsch", "Japanese", "Francais"};
    return kNames[aInfo.param.Block];
}

class LanguageWalk : public testing::TestWithParam<TLanguage> {};

const char *const kWard = "1 alarm bed=BED01 kind=spo2_low id=LW1\n"
                          "1 alarm bed=BED01 kind=occlusion id=LW2\n"
                          "1 alarm bed=BED02 kind=comm_lost id=LW3 description=\"Communication lost - Monitor\"\n"
                          "1 helpme bed=BED03 pin=9002 user=\"Station 9002\"\n"
                          "1 codeblue bed=BED04 pin=9002 user=\"Station 9002\"\n";

} // namespace

TEST_P(LanguageWalk, EveryWindowFitsItsTextsAndSpeaksTheLanguage)
{
    const TLanguage language = GetParam();
    TStationOptions options = OnTestBroker(QStringLiteral("7001"));
    options.Beds = 6;
    options.RowButtons = true;
    options.Language = QString::fromLatin1(language.Setting);
    TWardOptions wardOptions;
    wardOptions.SimArguments = {QStringLiteral("--pumps-below-minutes"), QStringLiteral("30")};
    // Written as the ward plays, so the statistics draw their charts.
    wardOptions.Journal = true;
    TStationWithWard ward(options, QString::fromLatin1(kWard), wardOptions);
    UseShippedLook(ward.Folder.Path() + QStringLiteral("halvora.ini"));
    ward.Prompts.Password = QStringLiteral("403172");
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    form.resize(1920, 1080);
    ASSERT_EQ(TDAResourceLocalizer::LanguageOffset(), 1000 * (language.Block + 1));
    ASSERT_TRUE(
        WaitFor([&] { return form.HelpPopups().HelpMePopups().size() >= 2 && form.PumpsPanel().isVisible(); }, 20000))
        << ward.Log().toStdString();

    TWalk walk(language.Block);
    walk.Window(&form, QStringLiteral("main window"));
    for (const auto &popup : form.HelpPopups().HelpMePopups())
        if (popup)
            walk.Window(popup, QStringLiteral("help call"));
    for (bool blue : {false, true})
        walk.Window(form.HelpPopups().ShowHelpMeInChargePopup(
                        blue, QStringLiteral("BED03"), QStringLiteral("9002,Station 9002"), QStringLiteral("10:21")),
                    QStringLiteral("in charge"));

    form.BedList().ShowBedParams(QStringLiteral("BED01"));
    WaitFor([&] { return ward.Log().contains(QStringLiteral("device"), Qt::CaseInsensitive); }, 5000);
    QTest::qWait(300);
    walk.Window(&form, QStringLiteral("bed detail"));
    form.BedList().Toggle();

    WalkModal(walk, QStringLiteral("configuration"), [&] { form.StationMenu().Configuration(); });
    // The pages only a system administrator opens.
    struct : IBedListSource {
        void RequestBedList() override {}
        std::optional<QStringList> BedList() const override { return QStringList{QStringLiteral("bed=BED01")}; }
    } beds;
    WalkModal(walk, QStringLiteral("configuration (system administrator)"), [&] {
        TFormConfiguration::Execute(GetConfiguration(), ward.Station->Restart(), beds, true, &form);
    });
    WalkModal(walk, QStringLiteral("about"), [&] { form.StationMenu().About(); });
    WalkModal(walk, QStringLiteral("monitor choice"), [&] { form.StationMenu().ChooseMonitor(); });
    WalkModal(walk, QStringLiteral("server address prompt"), [] { TfrmRequestServerIpAddress::Ask(nullptr); });
    WalkModal(walk, QStringLiteral("department prompt"), [] {
        TfrmRequestDepartment::Ask(QStringLiteral("ICU,CARDIO"), nullptr);
    });

    {
        TWrongVersionForm wrong(QStringLiteral("9.9.9"), QStringLiteral("2.4.1"));
        wrong.show();
        walk.Window(&wrong, QStringLiteral("wrong version"));
        TFormStatus countdown;
        countdown.DoRestart = true;
        countdown.OnRestart = [] {};
        countdown.MakeSplash(true);
        walk.Window(&countdown, QStringLiteral("restart countdown"));
        countdown.OnStopRestart = [] {};
        countdown.btnStop->click();
        std::unique_ptr<QDialog> technical(TAboutWindow::MakeTechnicalWindow(QStringLiteral("halvora 2.4.1.0"), &form));
        technical->show();
        walk.Window(technical.get(), QStringLiteral("technical information"));
    }

    // One page at a time over the grid, each with the panel's title and Close.
    for (const std::function<QWidget *()> &open : std::initializer_list<std::function<QWidget *()>>{
             [&] { return form.StationMenu().OpenHistory(); },
             [&] { return form.StationMenu().OpenHistory(QStringLiteral("BED01")); },
             [&] { return form.StationMenu().OpenStatistics(); }}) {
        QWidget *panel = open();
        ASSERT_TRUE(panel && panel->isVisible());
        QTest::qWait(300); // the journal's answer
        walk.Window(panel, form.WorkArea().Page()->objectName());
        if (auto *history = qobject_cast<THistoryWindow *>(panel)) {
            // The export's name dialog, plain and with its longest messages.
            history->Export();
            TExportDialog *dialog = history->ExportDialog();
            ASSERT_TRUE(dialog);
            walk.Window(dialog, QStringLiteral("export"));
            dialog->Refuse(TDAResourceLocalizer::Text(318));
            walk.Window(dialog, QStringLiteral("export refused"));
            // A name as typed: the proposed one is English like the file's columns.
            dialog->AskReplace(QStringLiteral("icu_2026-12-01_2026-12-14.csv"));
            walk.Window(dialog, QStringLiteral("export replace"));
            dialog->reject();
        }
        panel->close();
    }

    EXPECT_GT(walk.Texts(), 150) << "the walk reached the windows";
    EXPECT_TRUE(walk.Clipped().isEmpty()) << walk.Clipped().join(u'\n').toStdString();
    EXPECT_TRUE(walk.English().isEmpty()) << walk.English().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalk,
                         testing::Values(TLanguage{0, "English"}, TLanguage{1, "it"}, TLanguage{2, "Svenska"},
                                         TLanguage{3, "hr"}, TLanguage{4, "de"}, TLanguage{5, "ja"},
                                         TLanguage{6, "fr"}),
                         LanguageName);
