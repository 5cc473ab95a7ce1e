// The server-address and department prompts at start-up.
#include "bedview/prompts/PromptRules.h"
#include "bedview/prompts/fmRequestDepartment.h"
#include "bedview/prompts/fmRequestServerIpAddress.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The cases pin down what IsValidIpAddress checks: the characters, each group's value (at most
// 255) and length (at most three digits), no leading dot, and at least three dots. Empty inner
// groups pass. The total length is capped: "1.2.3.4.5.6.7.8" has 15 characters and passes, while
// one more digit makes 16 and fails.
TEST(PromptRulesTest, AddressValidationChecksCharactersGroupsLengthAndDots)
{
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"192.168.1.20", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"1.2.3.", true},
        {"1..2.3", true},
        {"1.2.3.4.5", true}, // only the dot count is checked
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"", false},
        {".1.2.3", false},
        {" 1.2.3.4", false},
        {"1.2.3.4 ", false},
        {"1.2. 3.4", false},
        {"1.2.3.a", false},
        {"0001.2.3.4", false},
        {"100.100.100.1000", false},
        {"1.2.3.4.5.6.7.8", true},
        {"1.2.3.4.5.6.7.89", false},
    };
    // Latin-1 literals become QString here, and the address is streamed into any failure message.
    for (const auto &c : cases)
        EXPECT_EQ(IsValidIpAddress(QString::fromLatin1(c.address)), c.valid) << c.address;
}

TEST(PromptRulesTest, TheServerMayBeAListOfBrokersEachOfThemChecked)
{
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"1.2.3.", true}, // as a single address always was
        {"10.1.20.5,10.1.20.6", true},
        {"10.1.20.5:61700, broker-b", true},
        {"10.1.20.5,", true},
        {"10.1.20.5,10.1.20.600", false},
        {"10.1.20.5;10.1.20.6", false},
        {",", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidServerAddress(QString::fromLatin1(c.address)), c.valid) << c.address;
}

// SplitDepartmentList trims nothing and keeps inner empty pieces, but drops one trailing empty
// piece. For example, "," splits into two empty pieces, and dropping the last leaves {""}, while
// "" gives no choices at all.
TEST(PromptRulesTest, TheDepartmentListKeepsEachPieceAsItIs)
{
    const struct {
        const char *list;
        QStringList choices;
    } cases[] = {
        {"ICU,CARDIO", {"ICU", "CARDIO"}},
        {"A,,B,", {"A", "", "B"}},
        {" A , B", {" A ", " B"}},
        {"", {}},
        {",", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitDepartmentList(QString::fromLatin1(c.list)), c.choices) << c.list;
}

namespace {

// Wraps a prompt and replaces its ShowMessage and EndApplication hooks with recorders. The lambdas
// capture this, so a Shown must stay where it was built and is never copied or moved.
template <typename Prompt>
struct Shown {
    Prompt prompt;
    QStringList messages;
    int endings = 0;
    Shown()
    {
        prompt.ShowMessage = [this](const QString &text) { messages << text; };
        prompt.EndApplication = [this] { ++endings; };
    }
    void Show()
    {
        // The test waits until the window is exposed, so that the key and mouse events that follow
        // reach a mapped widget.
        prompt.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    }
};

} // namespace

// Each case builds a fresh prompt, types into the edit and confirms with Return. An empty entry
// and an address that fails validation each produce exactly one message and leave the dialog open.
// ServerIpAddress returns the typed text whether or not it was accepted, and no case ends the
// application.
TEST(ServerAddressPromptTest, ConfirmSaysWhatIsMissingOrWrongAndAcceptsAValidAddress)
{
    const struct {
        const char *typed;
        const char *message;
        bool accepted;
    } cases[] = {
        {"", "Please, Insert the Server Ip Address", false},
        {"1.2.3", "Invalid IP Address", false},
        {"10.1.2.3", nullptr, true},
    };
    for (const auto &c : cases) {
        Shown<TfrmRequestServerIpAddress> s;
        s.Show();
        EXPECT_EQ(s.prompt.windowTitle(), "Request Server Ip Address");
        QTest::keyClicks(s.prompt.ServerIpAddressEdit, c.typed);
        QTest::keyClick(s.prompt.ServerIpAddressEdit, Qt::Key_Return); // Enter confirms
        EXPECT_EQ(s.messages, c.message ? QStringList{c.message} : QStringList{}) << c.typed;
        EXPECT_EQ(s.prompt.result() == QDialog::Accepted && !s.prompt.isVisible(), c.accepted) << c.typed;
        EXPECT_EQ(s.prompt.ServerIpAddress(), c.typed);
        EXPECT_EQ(s.endings, 0);
    }
}

// A department list of "ICU,CARDIO" fills a non-editable combo with two choices and preselects the
// first.
TEST(DepartmentPromptTest, TheFirstChoiceIsPreselectedAndAnEmptyOneIsRefused)
{
    Shown<TfrmRequestDepartment> s;
    s.prompt.SetDepartmentList("ICU,CARDIO");
    s.Show();
    EXPECT_EQ(s.prompt.DepartmentComboBox->count(), 2);
    EXPECT_EQ(s.prompt.Department(), "ICU");
    EXPECT_FALSE(s.prompt.DepartmentComboBox->isEditable());

    // In ",B" the first choice is an empty string and is preselected, so confirming shows the
    // refusal and the dialog stays visible.
    Shown<TfrmRequestDepartment> gap;
    gap.prompt.SetDepartmentList(",B");
    gap.Show();
    QTest::mouseClick(gap.prompt.btnConfirm, Qt::LeftButton);
    EXPECT_EQ(gap.messages, QStringList{"Please Choose Department"});
    EXPECT_TRUE(gap.prompt.isVisible());

    // The first prompt is still open and confirms with its preselected "ICU".
    QTest::mouseClick(s.prompt.btnConfirm, Qt::LeftButton);
    EXPECT_EQ(s.prompt.result(), QDialog::Accepted);
    EXPECT_EQ(s.prompt.Department(), "ICU");
}

// Clicking Cancel, pressing Escape or closing the window must each call EndApplication exactly
// once on both prompts. For the department prompt the test also expects the dialog result to be
// Rejected.
TEST(PromptCancelTest, CancelEscapeOrClosingEndsTheApplication)
{
    const struct {
        const char *name;
        std::function<void(QDialog &, QPushButton *)> cancel;
    } cases[] = {
        {"button", [](QDialog &, QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }},
        {"escape", [](QDialog &d, QPushButton *) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](QDialog &d, QPushButton *) { d.close(); }},
    };
    for (const auto &c : cases) {
        Shown<TfrmRequestServerIpAddress> address;
        address.Show();
        c.cancel(address.prompt, address.prompt.btnCancel);
        EXPECT_EQ(address.endings, 1) << c.name;
        Shown<TfrmRequestDepartment> department;
        department.prompt.SetDepartmentList("ICU");
        department.Show();
        c.cancel(department.prompt, department.prompt.btnCancel);
        EXPECT_EQ(department.endings, 1) << c.name;
        EXPECT_EQ(department.prompt.result(), QDialog::Rejected) << c.name;
    }
}
