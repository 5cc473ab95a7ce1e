// Opens one of the configuration dialogs, or one page of the configuration
// dialog, on a sample ward in a temporary folder, for screenshots and for
// looking at the windows by hand. Quits by itself after a few seconds.
//   config_dialog_gallery <main|beds|layout|advanced|psw|col|monitor|ip|department> [seconds]
#include "bedview/prompts/fmRequestDepartment.h"
#include "bedview/prompts/fmRequestServerIpAddress.h"
#include "config/SystemServices.h"
#include "config/dialogs/BedGridView.h"
#include "config/dialogs/FormCol.h"
#include "config/dialogs/FormConfiguration.h"
#include "config/dialogs/FormMultipleMonitor.h"
#include "config/dialogs/FormPsw.h"
#include "config/uConfiguration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// A four-column layout with beds in rows 1 to 3, no row 4, and one bed in section 5,2. Section 2,2
// holds "_" instead of a bed name.
const char *SampleIni =
    "[SETTING]\nFORMAT_LAYOUT=1\nDEBUG=1\n"
    "[CORVANE]\nIP=192.168.10.20\nDEPARTMENT=CARDIOLOGY\nPIN=4711\n"
    "[STOMP]\nINSTALLATION_QUEUE=/topic/install\n"
    "[LAYOUT_1]\nCOLUMN_FORBED=4\nMONITOR=1\nSOUND_ACTIVE=1\nSOUND_PERIODOFF=,23,0,1,\nALARMS_FOR_BED=6\n"
    "TIMER_SOUND_OFF=120\nSHOW_PATIENT=2\n"
    "[1,1]\nBED=BED 01\n[1,2]\nBED=BED 02\n[1,3]\nBED=BED 03\n[1,4]\nBED=BED 04\n"
    "[2,1]\nBED=BED 05\n[2,2]\nBED=_\n[2,3]\nBED=BED 07\n[2,4]\nBED=BED 08\n"
    "[3,1]\nBED=BED 09\n[3,2]\nBED=BED 10\n[5,2]\nBED=ISO 1\n";

// Written to def/Halvora.tags next to the ini. Each line is a placeholder followed by its
// description.
const char *SampleTags = "%BEDNAME%       name of the bed\n%PATIENTNAME%   patient name\n"
                         "%SEVERITY%      alarm severity picture\n%ALARMTIME%     time of the alarm\n";

// Sends the configuration's messages to stderr instead of message boxes. A termination request
// ends the event loop.
class PrintingUi : public IConfigurationUi {
public:
    void ShowMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void RequestTerminate() override { QCoreApplication::quit(); }
};

// A fixed bed list of two "name=number" entries. RequestBedList does nothing, because the list is
// always available.
class SampleBeds : public IBedListSource {
public:
    void RequestBedList() override {}
    std::optional<QStringList> BedList() const override { return QStringList{"BED 01=1", "BED 02=2"}; }
};

// Creates the parent folders first, so the def folder exists before the tags file is written. If
// the file cannot be opened, nothing is written and nothing is reported.
void Write(const QString &fileName, const char *text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no arguments the main page is shown for 5 seconds. A seconds argument that is not a
    // number reads as 0 through atoi, and the gallery then exits as soon as the event loop starts.
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main");
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    // Leaves without closing the windows, which would ask their questions.
    QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });

    QTemporaryDir folder;
    // The executable path set below points into this app folder, so the configuration finds the
    // sample ini and the def folder beside it.
    const QString exeDir = folder.path() + QStringLiteral("/app/");
    Write(exeDir + QStringLiteral("halvora.ini"), SampleIni);
    Write(exeDir + QStringLiteral("def/Halvora.tags"), SampleTags);
    TConfigurationEnvironment env = TConfigurationEnvironment::FromApplication();
    env.executableFile = exeDir + QStringLiteral("halvora");
    // Cleared so the gallery's own arguments, such as the page name, are not taken as the
    // configuration's arguments.
    env.arguments.clear();
    env.currentFolder = folder.path();
    env.ui = std::make_unique<PrintingUi>();
    TConfiguration conf(std::move(env));
    // The sample file holds no passwords.
    conf.WriteValue(QStringLiteral("SETTING"), QStringLiteral("PSW"), true, QStringLiteral("admin-pw"));
    // The sample file, with the password written above, is loaded before the services and dialogs
    // are built from conf.
    conf.LoadFromFile(false);
    const TSystemServices services = TSystemServices::Build(conf);
    SampleBeds beds;
    TMessageBoxAnswers answers(nullptr);

    std::unique_ptr<QWidget> shown;
    const QStringList pages{
        QStringLiteral("main"), QStringLiteral("beds"), QStringLiteral("layout"), QStringLiteral("advanced")};
    // The list's order gives the tab index: main is 0, beds 1, layout 2 and advanced 3.
    if (pages.contains(what)) {
        // The dialog gets the configuration, the restart service built from it, message-box
        // answers with no parent, and the fixed two-bed list.
        auto dialog = std::make_unique<TFormConfiguration>(conf, *services.Restart, answers, beds);
        dialog->SysAdmin = true;
        dialog->showMaximized();
        dialog->pages->setCurrentIndex(int(pages.indexOf(what)));
        Q_EMIT dialog->grid->cellDoubleClicked(2, 1); // two free beds in the panel list
        Q_EMIT dialog->grid->cellDoubleClicked(0, 3);
        if (what == QLatin1String("layout"))
            dialog->btnTags->click();
        if (what == QLatin1String("advanced"))
            dialog->btnReadConfiguration->click();
        shown = std::move(dialog);
    } else if (what == QLatin1String("psw")) {
        auto prompt = std::make_unique<TFormPsw>();
        prompt->show();
        prompt->psw->setText(QStringLiteral("secret"));
        shown = std::move(prompt);
    } else if (what == QLatin1String("col")) {
        auto chooser = std::make_unique<TformCol>();
        chooser->SetColumn(QStringLiteral("4"));
        chooser->show();
        shown = std::move(chooser);
    } else if (what == QLatin1String("monitor")) {
        // Six monitors side by side at 1920 x 1080. The left edges are 0, 1920 and so on up to
        // 9600.
        QList<QRect> six;
        for (int i = 0; i < 6; ++i)
            six << QRect(i * 1920, 0, 1920, 1080);
        auto chooser = std::make_unique<TformMultipleMonitor>(conf, six, nullptr);
        chooser->move(40, 40);
        chooser->show();
        shown = std::move(chooser);
    } else if (what == QLatin1String("ip")) {
        auto prompt = std::make_unique<TfrmRequestServerIpAddress>();
        prompt->show();
        prompt->ServerIpAddressEdit->setText(QStringLiteral("192.168.10.20"));
        shown = std::move(prompt);
    } else if (what == QLatin1String("department")) {
        auto prompt = std::make_unique<TfrmRequestDepartment>();
        prompt->SetDepartmentList(QStringLiteral("ICU,CARDIOLOGY,SURGERY"));
        prompt->show();
        shown = std::move(prompt);
    } else {
        std::fprintf(stderr, "unknown dialog %s\n", qPrintable(what));
        // An unknown name exits with code 2 before the event loop starts, so nothing is shown.
        return 2;
    }
    // shown keeps the chosen window alive until exec returns, whether from the timer or from a
    // termination request.
    return app.exec();
}
