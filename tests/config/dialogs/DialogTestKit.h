/*
 * Gives dialog tests a real configuration dialog opened on an INI file written by the test. User
 * answers and the server's bed list are replaced by fakes that record what the dialog does. Open
 * writes StationIni plus the caller's position sections, builds the configuration with Make and
 * passes it to OpenOn. OpenOn builds the system services, creates the dialog with the scripted
 * answers and the fake bed list, shows it and turns to the beds page. The remaining helpers read a
 * position's BED key back from the file, read grid cells and drive the mouse over the grid and the
 * bed panels.
 */
#pragma once
// The configuration dialog on a configuration in a temporary folder, with
// the user's answers scripted and the server's bed list on demand.
#include "config/ConfigTestSupport.h"
#include "config/IniFile.h"
#include "config/SystemServices.h"
#include "config/dialogs/BedGridView.h"
#include "config/dialogs/BedPanel.h"
#include "config/dialogs/DialogSupport.h"
#include "config/dialogs/FormConfiguration.h"

#include <QTest>

#include <functional>

namespace halvora::test {

struct ScriptedAnswers : IDialogAnswers {
    QStringList informed;
    QStringList asked;
    // The default reply is yes, so a test that never sets reply accepts every confirmation the
    // dialog asks, including save and restart questions.
    std::function<bool(const QString &)> reply = [](const QString &) { return true; };
    // Returned unchanged by every column chooser request; columnRequests counts how many times the
    // dialog asked for it.
    QString columns = QStringLiteral("4");
    int columnRequests = 0;

    void Inform(const QString &text) override { informed << text; }
    bool Confirm(const QString &text) override
    {
        asked << text;
        return reply(text);
    }
    QString ChooseColumns(const QString &) override
    {
        ++columnRequests;
        return columns;
    }
};

struct FakeBedList : IBedListSource {
    // Holds no value until a test sets it, so BedList reports no list until then; RequestBedList
    // only counts calls and never fills it.
    std::optional<QStringList> list;
    int requests = 0;
    void RequestBedList() override { ++requests; }
    std::optional<QStringList> BedList() const override { return list; }
};

inline const QByteArray StationIni = "[SETTING]\nFORMAT_LAYOUT=1\n[CORVANE]\nIP=10.0.0.1\nDEPARTMENT=ICU\nPIN=77\n"
                                     "[STOMP]\n[LAYOUT_1]\nCOLUMN_FORBED=3\n";

class DialogFixture : public ConfigFixture {
protected:
    ScriptedAnswers answers;
    FakeBedList beds;
    // Members are destroyed in reverse order of declaration, so dialog is destroyed before
    // services and conf.
    std::unique_ptr<TConfiguration> conf;
    TSystemServices services;
    std::unique_ptr<TFormConfiguration> dialog;

    // sysAdmin defaults to true; tests that pass false start with the layout and advanced pages
    // hidden.
    void Open(const QByteArray &positions, bool sysAdmin = true)
    {
        WriteIni(StationIni + positions);
        conf = Make();
        OpenOn(*conf, sysAdmin);
    }

    // May be called again on the same configuration; assigning dialog destroys the previous
    // dialog, and services is rebuilt each time so the new dialog gets a fresh Restart.
    void OpenOn(TConfiguration &configuration, bool sysAdmin)
    {
        services = TSystemServices::Build(configuration);
        dialog = std::make_unique<TFormConfiguration>(configuration, *services.Restart, answers, beds);
        dialog->SysAdmin = sysAdmin;
        dialog->resize(1200, 800);
        dialog->show();
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on
        // after a failure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->pages->setCurrentWidget(dialog->tabBeds);
        // Handles the events queued by showing the window and switching pages before the test
        // starts clicking.
        QCoreApplication::processEvents();
    }

    QString Bed(const QString &section) const
    {
        // An absent section or key reads as an empty string, the same as a cleared position.
        return TIniFile(iniFile).ReadString(section, QStringLiteral("BED"), QString());
    }

    QString Cell(int column, int row) const
    {
        // Cell takes column first but item takes row first; a cell that never got an item reads as
        // empty.
        const auto *item = dialog->grid->item(row, column);
        return item ? item->text() : QString();
    }

    void DoubleClickCell(int column, int row)
    {
        auto *view = dialog->grid;
        // The centre of the cell's visual rectangle, in viewport coordinates, which is where the
        // mouse events are sent.
        const QPoint at = view->visualRect(view->model()->index(row, column)).center();
        // A single click, then the double click and a release, give the widget the same run of
        // events as a user's double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Presses on the bed's panel, moves to the cell with the button held and
    // releases there, as a user drags.
    void DragBed(const QString &bed, int column, int row)
    {
        QWidget *panel = dialog->Panel(bed);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        const QPoint start = panel->rect().center();
        // CellCentre is mapped from global coordinates into the panel's own coordinates, because
        // the events are sent to the panel.
        const QPoint target = panel->mapFromGlobal(dialog->grid->CellCentre(column, row));
        QTest::mousePress(panel, Qt::LeftButton, {}, start);
        // The 10-pixel move with the button held starts the drag before the jump to the target
        // cell.
        QTest::mouseMove(panel, start + QPoint(10, 0));
        QTest::mouseMove(panel, target);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, target);
    }
};

} // namespace halvora::test
