// The tile's detail side as the nurse uses it: patient editor, device lists,
// live values, menu, parameter tree and the factory.
#include "TileTestKit.h"

#include "bedview/factory/uBedFactory.h"
#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/parameters/frmShowParameters.h"
#include "bedview/tile/CameraView.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"
#include "protocol/uRequestPoster.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Records each request and its completion without sending anything, so a test decides when each
// one finishes and whether it fails.
struct PendingPoster final : IRequestPoster {
    void Post(TOutgoingRequest aRequest, TRequestDone aDone) override
    {
        Posted.push_back(std::move(aRequest));
        Done.push_back(std::move(aDone));
    }
    // Header entries of request aIndex, "key=value" in order.
    QStringList Headers(size_t aIndex) const
    {
        QStringList out;
        // A request with no header list gives an empty result.
        const StompHeadersPtr &h = Posted.at(aIndex).Headers;
        for (int i = 0; h && i < h->Count(); ++i)
            out << h->GetAt(i).Key + u'=' + h->GetAt(i).Value;
        return out;
    }
    // Runs the stored completion with a null reply and the given error text, an empty one meaning
    // success; a request posted without a completion is left alone.
    void Finish(size_t aIndex, const QString &aError = {})
    {
        if (Done.at(aIndex))
            Done.at(aIndex)(nullptr, aError);
    }
    std::vector<TOutgoingRequest> Posted;
    std::vector<TRequestDone> Done;
};

// The name is "Dev " plus the id; the last field is false for every device built here.
TDeviceInfo Device(const char *aId, int aStatus, const char *aPump = "")
{
    return {QString::fromLatin1(aId), QStringLiteral("Dev ") + aId, aStatus, QString::fromLatin1(aPump), false};
}

} // namespace

class TileDetailFrame : public ::testing::Test {
protected:
    // Every tile made here gets "devDet." as its device-detail queue, which the detail request's
    // reply topic starts with.
    TBedFrameServices Services(TTileSettings aSettings = Settings())
    {
        aSettings.DeviceDetailQueue = QStringLiteral("devDet.");
        TBedFrameServices services{std::move(aSettings), Poster, Sound, Bus, [] { return Noon(); }, {}, 0, {}, {}, {}};
        // Records each question and answers with Answer, so a test sets the nurse's reply before
        // the click.
        services.Confirm = [this](const QString &aQuestion) {
            Questions << aQuestion;
            return Answer;
        };
        // Records the fully encoded address and reports success, so no application is launched.
        services.OpenUrl = [this](const QUrl &aUrl) {
            Opened << aUrl.toString(QUrl::FullyEncoded);
            return true;
        };
        return services;
    }

    // The tile first receives a bed list for bed B1 with identifier ID-1, patient P-0 Anna Rossi
    // and device id DEV&7; the & in that id is what the menu test sees encoded in the opened
    // address.
    std::unique_ptr<TBedFrame> Make(TTileSettings aSettings = Settings())
    {
        auto frame = std::make_unique<TBedFrame>(nullptr, QStringLiteral("B1"), 1, Common, Services(aSettings));
        frame->resize(900, 600);
        auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-1"), QStringLiteral("B1"));
        bed->SetPatientID(QStringLiteral("P-0"));
        bed->SetPatientFirstName(QStringLiteral("Anna"));
        bed->SetPatientLastName(QStringLiteral("Rossi"));
        bed->SetDeviceID(QStringLiteral("DEV&7"));
        frame->OnStompBedList(std::move(bed));
        frame->show();
        return frame;
    }

    template <class T>
    static T *Child(QWidget &aFrame, const char *aName)
    {
        T *child = aFrame.findChild<T *>(QString::fromLatin1(aName));
        // A missing child fails the test but still returns null to the caller.
        EXPECT_NE(child, nullptr) << aName;
        return child;
    }

    static void Type(QWidget &aFrame, const char *aField, const QString &aText)
    {
        auto *edit = Child<QLineEdit>(aFrame, aField);
        edit->clear();
        // Key events exist for ASCII only; other letters arrive as input-method text.
        for (QChar ch : aText) {
            // Characters below 0x80 go through keyClick; the rest are inserted at the cursor.
            if (ch.unicode() < 0x80)
                QTest::keyClick(edit, ch.toLatin1());
            else
                edit->insert(QString(ch));
        }
    }

    // On the indicator: a radio button takes clicks on its circle and text only.
    static void ClickRadio(QWidget &aFrame, const char *aName)
    {
        auto *radio = Child<QRadioButton>(aFrame, aName);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }

    static TStompDeviceListMessage DeviceList(const char *aBedId, TDeviceList aDevices)
    {
        TStompDeviceListMessage list;
        list.SetBedID(QString::fromLatin1(aBedId));
        list.SetBedName(QStringLiteral("B1"));
        list.DeviceList() = std::move(aDevices);
        return list;
    }

    // The record's status is 100; its bed name is always B1.
    static std::unique_ptr<TStompDeviceRealTime> Live(const char *aBedId, const char *aDevice, TParameterValues aValues,
                                                      TParameterDevices aGroups = {})
    {
        auto record = std::make_unique<TStompDeviceRealTime>(
            QString::fromLatin1(aDevice), QStringLiteral("Dev"), 100, QString(), false);
        record->SetBedID(QString::fromLatin1(aBedId));
        record->SetBedName(QStringLiteral("B1"));
        record->ParameterValues() = std::move(aValues);
        record->ParameterDevices() = std::move(aGroups);
        return record;
    }

    Tdm_CommonData Common;
    PendingPoster Poster;
    NoSound Sound;
    TMessageManager Bus;
    bool Answer = true;
    QStringList Questions;
    QStringList Opened;
};

TEST_F(TileDetailFrame, SaveSendsTheEditorsValuesAndClosesOnlyOnceSent)
{
    auto frame = Make();
    frame->PatientInformation1Click();
    QWidget *editor = frame->pnAdt();
    ASSERT_TRUE(editor->isVisible());
    // The editor covers the whole tile.
    EXPECT_EQ(editor->geometry(), frame->rect());
    EXPECT_EQ(Child<QLineEdit>(*frame, "eAdtPatientID")->text(), "P-0");
    // With the kit's default settings the bed label has no tooltip; with the external application
    // on it shows the device id.
    EXPECT_EQ(Child<QLabel>(*frame, "eAdtBed")->toolTip(), "");

    Type(*frame, "eAdtPatientID", "P-42");
    Type(*frame, "eAdtLastName", QStringLiteral("Ñandú"));
    Type(*frame, "eAdtFirstName", QStringLiteral("Jürgen"));
    auto *notes = Child<QPlainTextEdit>(*frame, "eAdtNotes");
    notes->clear();
    QTest::keyClicks(notes, "bp: 120/80");
    // Return adds no line break to the notes: the result reads "bp: 120/80 stable", its space
    // coming from the typed text.
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, " stable");
    EXPECT_EQ(notes->toPlainText(), "bp: 120/80 stable");

    QTest::mouseClick(Child<QPushButton>(*frame, "btnConfirm"), Qt::LeftButton);
    ASSERT_EQ(Poster.Posted.size(), 1u);
    const QStringList headers = Poster.Headers(0);
    // Each header is matched as key=value, so the accented names and the colon in the notes must
    // arrive unchanged.
    for (const QString &expected : {QStringLiteral("bedname=B1"),
                                    QStringLiteral("patientname=Jürgen"),
                                    QStringLiteral("patientsurname=Ñandú"),
                                    QStringLiteral("patientid=P-42"),
                                    QStringLiteral("patientnotes=bp: 120/80 stable")})
        EXPECT_TRUE(headers.contains(expected)) << expected.toStdString() << " in " << headers.join(' ').toStdString();
    // Until the request finishes, the editor stays open and its confirm button is disabled.
    EXPECT_TRUE(editor->isVisible()) << "closed before the request left";
    EXPECT_FALSE(Child<QPushButton>(*frame, "btnConfirm")->isEnabled());

    // A failed send keeps the editor open with the typed values and shows the error text.
    Poster.Finish(0, QStringLiteral("Connection refused"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(Child<QLabel>(*frame, "AdtError")->text().contains("Connection refused"));
    EXPECT_EQ(Child<QLineEdit>(*frame, "eAdtPatientID")->text(), "P-42");

    QTest::mouseClick(Child<QPushButton>(*frame, "btnConfirm"), Qt::LeftButton);
    ASSERT_EQ(Poster.Posted.size(), 2u);
    // A successful finish closes the editor.
    Poster.Finish(1);
    EXPECT_FALSE(editor->isVisible());

    // A second later the bed list is asked for again, once.
    ASSERT_TRUE(frame->TimerAdt().isActive());
    EXPECT_EQ(frame->TimerAdt().interval(), 1000);
    frame->TimerAdt().stop();
    frame->TimerAdtTimer();
    ASSERT_EQ(Poster.Posted.size(), 3u);
    EXPECT_TRUE(Poster.Headers(2).join(' ').startsWith("bed=")) << Poster.Headers(2).join(' ').toStdString();
}

TEST_F(TileDetailFrame, SaveRefusesWhatWouldBeMangledOrIsMissing)
{
    struct Case {
        const char *field;
        QString text;
        const char *message;
    };
    // Each case builds a fresh tile but shares the fixture's Poster, so Posted stays empty across
    // cases only while no case sends.
    const Case cases[] = {
        {"eAdtPatientID", "", "PatientID is required"},
        {"eAdtLastName", QStringLiteral("Müller\\Jürgen"), "Last name: backslashes"},
    };
    for (const Case &c : cases) {
        auto frame = Make();
        frame->PatientInformation1Click();
        Type(*frame, c.field, c.text);
        QTest::mouseClick(Child<QPushButton>(*frame, "btnConfirm"), Qt::LeftButton);
        EXPECT_TRUE(Poster.Posted.empty()) << c.message;
        EXPECT_TRUE(frame->pnAdt()->isVisible()) << c.message;
        EXPECT_TRUE(Child<QLabel>(*frame, "AdtError")->text().startsWith(c.message))
            << Child<QLabel>(*frame, "AdtError")->text().toStdString();
    }
}

TEST_F(TileDetailFrame, DischargeAsksAndSendsEmptyValuesCancelSendsNothing)
{
    auto frame = Make();
    frame->PatientInformation1Click();
    // With the answer set to no, the question is asked once, nothing is posted and the editor
    // stays open.
    Answer = false;
    QTest::mouseClick(Child<QPushButton>(*frame, "btnDischarge"), Qt::LeftButton);
    EXPECT_EQ(Questions, QStringList{"Confirm Patient Discharge"});
    EXPECT_TRUE(Poster.Posted.empty());
    EXPECT_TRUE(frame->pnAdt()->isVisible());

    Answer = true;
    QTest::mouseClick(Child<QPushButton>(*frame, "btnDischarge"), Qt::LeftButton);
    ASSERT_EQ(Poster.Posted.size(), 1u);
    const QStringList headers = Poster.Headers(0);
    // Discharge sends all four patient headers with empty values.
    for (const char *empty : {"patientname=", "patientsurname=", "patientid=", "patientnotes="})
        EXPECT_TRUE(headers.contains(QString::fromLatin1(empty))) << empty;
    // Success closes the editor; opening it again and pressing cancel then closes it without
    // posting.
    Poster.Finish(0);
    EXPECT_FALSE(frame->pnAdt()->isVisible());

    frame->PatientInformation1Click();
    QTest::mouseClick(Child<QPushButton>(*frame, "btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(frame->pnAdt()->isVisible());
    EXPECT_EQ(Poster.Posted.size(), 1u);
}

TEST_F(TileDetailFrame, DeviceListFilterSelectionAndDetailRequest)
{
    auto frame = Make();
    EXPECT_FALSE(frame->PDevice()->isVisible());
    // Devices D1 (status 100, pump "4"), D2 (0) and D3 (300): showing connected devices only
    // leaves one row, which is selected, and a 100 ms timer starts for its detail request.
    frame->OnStompDeviceList(DeviceList("ID-1", {Device("D1", 100, "4"), Device("D2", 0), Device("D3", 300)}));
    EXPECT_TRUE(frame->PDevice()->isVisible());
    THTMListBox *list = frame->DevicesListBox();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->ItemIndex(), 0);
    ASSERT_TRUE(frame->timerDelayRequest().isActive());
    EXPECT_EQ(frame->timerDelayRequest().interval(), 100);

    // With all devices shown there are three rows; the statuses are sorted because the row order
    // is not checked, and the 0 appears as 500.
    ClickRadio(*frame, "rbAlDevices");
    ASSERT_EQ(list->count(), 3);
    QStringList statuses;
    for (int row = 0; row < 3; ++row)
        statuses << QString::number(list->object<TDeviceInfo>(row)->Status());
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{"100", "300", "500"}));
    // The stored message still holds the 0 as received.
    EXPECT_EQ(frame->StoredDeviceList()->DeviceList()[1].Status(), 0) << "the stored copy keeps what came";

    ClickRadio(*frame, "rbOnlyConnectedDevices");
    ASSERT_EQ(list->count(), 1);
    // Stopping the timer and calling RequestDeviceDetail directly sends exactly one request, whose
    // headers name bed ID-1 and device D1.
    frame->timerDelayRequest().stop();
    frame->RequestDeviceDetail();
    ASSERT_EQ(Poster.Posted.size(), 1u);
    EXPECT_EQ(Poster.Posted[0].ReplyTopic, "devDet.101");
    const QString headers = Poster.Headers(0).join(' ');
    EXPECT_TRUE(headers.contains("ID-1") && headers.contains("D1")) << headers.toStdString();
}

TEST_F(TileDetailFrame, DeviceListForAnotherBedIsStoredButNotShown)
{
    auto frame = Make();
    frame->OnStompDeviceList(DeviceList("ID-1", {Device("D1", 100)}));
    const QStringList before = frame->DevicesListBox()->items();
    // A list for another bed replaces the stored copy but leaves the shown rows as they were.
    frame->OnStompDeviceList(DeviceList("ID-9", {Device("X1", 100), Device("X2", 100)}));
    EXPECT_EQ(frame->DevicesListBox()->items(), before);
    EXPECT_EQ(frame->StoredDeviceList()->BedID(), "ID-9");
}

TEST_F(TileDetailFrame, ABedWithoutServerIdentifierSaysSoInItsDevicePanel)
{
    TTileSettings s = Settings();
    // %TITLE% is replaced by "No device for B1" in the device header, and no request is posted.
    s.DeviceHeaderHtml = QStringLiteral("<B>%TITLE%</B>");
    auto frame = Make(s);
    const auto posted = Poster.Posted.size();
    frame->ShowNoDevice();
    EXPECT_EQ(frame->HTMLDevices()->HTMLText(), "<B>No device for B1</B>");
    EXPECT_TRUE(frame->PDevice()->isVisible());
    EXPECT_FALSE(frame->DevicesListBox()->isVisible());
    EXPECT_EQ(Poster.Posted.size(), posted);
}

TEST_F(TileDetailFrame, LiveValuesSimpleRowsTreeAndStaleReplies)
{
    auto frame = Make();
    frame->OnStompDeviceList(DeviceList("ID-1", {Device("D1", 100)}));
    // Stopped so no detail request is posted during the live-value checks.
    frame->timerDelayRequest().stop();

    // A single value goes to the plain rows and the tree form stays hidden.
    frame->OnStompRealTime(Live("ID-1", "D1", {{"HR", "72"}}));
    EXPECT_EQ(frame->ParametersListBox()->count(), 1);
    EXPECT_FALSE(frame->ShowParametersForm()->isVisible());

    TParameterDevice monitor(QStringLiteral("Monitor"));
    monitor.Parameters() = {{"HR", "72", "bpm"}, {"SpO2", "98", "%"}};
    // Two values with a group switch to the tree form and empty the plain rows; the tree holds one
    // group with two children.
    frame->OnStompRealTime(Live("ID-1", "D1", {{"HR", "72"}, {"SpO2", "98"}}, {monitor}));
    EXPECT_TRUE(frame->ShowParametersForm()->isVisible());
    EXPECT_EQ(frame->ParametersListBox()->count(), 0);
    QTreeWidget *tree = frame->ShowParametersForm()->tvParameters();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);

    // Replies for another device or bed leave the screen as it is.
    frame->OnStompRealTime(Live("ID-1", "D2", {{"RR", "12"}}));
    frame->OnStompRealTime(Live("ID-2", "D1", {{"RR", "12"}}));
    EXPECT_TRUE(frame->ShowParametersForm()->isVisible());
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(frame->ParametersListBox()->count(), 0);
}

TEST_F(TileDetailFrame, MenuAndExternalApplication)
{
    // Mode 0 shows two menu entries; mode 1 adds the external one and sets the bed label's tooltip
    // to the raw device id.
    for (int mode : {0, 1}) {
        TTileSettings s = Settings();
        s.ExternalApplication = mode;
        s.ExternalApplicationUrl = QStringLiteral("http://video.ward/app");
        auto frame = Make(s);
        frame->PrepareMenu();
        QStringList shown;
        for (QAction *a : frame->puMenu()->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->text();
        if (mode == 0) {
            EXPECT_EQ(shown, (QStringList{"Patient Information", "Code Blue"}));
        } else {
            EXPECT_EQ(shown, (QStringList{"Patient Information", "Code Blue", "Open VITRAC"}));
            frame->PatientInformation1Click();
            EXPECT_EQ(Child<QLabel>(*frame, "eAdtBed")->toolTip(), "Vitrac BedID:DEV&7");
            frame->puMenu()->findChild<QAction *>(QStringLiteral("mnuOpenExternaApplication"))->trigger();
            // The device id DEV&7 is opened with & encoded as %26.
            EXPECT_EQ(Opened, QStringList{"http://video.ward/app?bedid=DEV%267"});
        }
    }
}

TEST(ShowParameters, FillSharesWidthsAndExpansion)
{
    TShowParametersForm form;
    form.resize(1000, 300);
    form.show();
    QTreeWidget *tree = form.tvParameters();
    const auto widths = [tree] {
        return std::array<int, 3>{tree->columnWidth(0), tree->columnWidth(1), tree->columnWidth(2)};
    };
    // Integer division: for example a 980-pixel viewport gives a unit of 9, and an empty tree then
    // gets columns of 360, 180 and 360.
    const int unit = tree->viewport()->width() / 100;

    form.FillParametersView({});
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // With no groups the shares are 40, 20 and 40 units.
    EXPECT_EQ(widths(), (std::array<int, 3>{unit * 40, unit * 20, unit * 40}));

    TParameterDevice pump(QStringLiteral("Pump"));
    pump.Parameters() = {{QString(30, u'N'), "1", "ml"}};
    form.FillParametersView({pump});
    // A 30-character parameter name changes the shares to 66, 11 and 22 units, and a single group
    // is expanded.
    EXPECT_EQ(widths(), (std::array<int, 3>{unit * 66, unit * 11, unit * 22}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    TParameterDevice monitor(QStringLiteral("Monitor"));
    monitor.Parameters() = {{"HR", "72", "bpm"}};
    // With two groups, both are left collapsed.
    form.FillParametersView({pump, monitor});
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());

    // The three texts become the tree's column headers.
    form.SetTranslations("Parametri", "Valore", "Unità");
    EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Unità"));
}

TEST_F(TileDetailFrame, FactoryReadsTheCameraOnlyWithACameraPanel)
{
    struct Case {
        bool browser;
        int alarmHeight;
        QStringList reads;
    };
    // Without the browser nothing is read and the alarm item height is 0; with it one read asks
    // section "3,2", key "URL1", and the alarm height is 33.
    const Case cases[] = {{false, 0, {}}, {true, 33, {"3,2 URL1"}}};
    for (const Case &c : cases) {
        TTileSettings s = Settings();
        s.ShowBrowser = c.browser;
        s.ItemAlarmHeight = c.alarmHeight;
        s.ItemDeviceHeight = 0;
        s.ItemParameterHeight = 25;
        s.BedPadding = 7;
        QWidget row;
        new QHBoxLayout(&row);
        QStringList reads;
        TBedFrame *bed = TBedFactory::newBed(&row,
                                             QStringLiteral("B7"),
                                             QStringLiteral("3,2"),
                                             4,
                                             Common,
                                             Services(s),
                                             [&](const QString &aSection, const QString &aKey) {
                                                 reads << aSection + u' ' + aKey;
                                                 // A file address, which the camera must not open, so
                                                 // its address stays empty.
                                                 return QStringLiteral("file:///etc/passwd");
                                             });
        EXPECT_EQ(reads, c.reads);
        // The name comes from the index 4, and the position string "3,2" is kept as given.
        EXPECT_EQ(bed->objectName(), "Bed4");
        EXPECT_EQ(bed->PosIni(), "3,2");
        EXPECT_EQ(bed->parentWidget(), &row);
        EXPECT_EQ(bed->AlarmsListBox()->ItemHeight(), c.alarmHeight);
        EXPECT_EQ(bed->DevicesListBox()->ItemHeight(), 0);
        EXPECT_EQ(bed->ParametersListBox()->ItemHeight(), 25);
        EXPECT_FALSE(bed->ResultPanel()->isVisibleTo(bed));
        EXPECT_EQ(bed->BrowserPanel()->isVisibleTo(bed), c.browser);
        EXPECT_EQ(bed->HTMLImageCamera()->isVisibleTo(bed), c.browser);
        // Margins of 7, 0, 7, 7 from BedPadding appear only with the browser panel.
        EXPECT_EQ(bed->contentsMargins(), c.browser ? QMargins(7, 0, 7, 7) : QMargins());
        // Only http and https are navigated.
        EXPECT_EQ(bed->BedURLWebBrowser() != nullptr, c.browser);
        if (bed->BedURLWebBrowser()) {
            EXPECT_TRUE(bed->BedURLWebBrowser()->Address().isEmpty());
        }
    }
}
