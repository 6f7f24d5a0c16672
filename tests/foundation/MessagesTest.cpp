/*
 * Checks how message calls turn a kind, a text and button flags into a message box request,
 * without a real box. The fixture installs a responder that records the request in m_seen and
 * returns m_answer, so a test sets m_answer first, shows a message, then inspects m_seen. Two
 * tests go round this: one removes the responder to get headless answers, the other records beeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"

namespace {

// Answers every box with a set button and keeps what was asked.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            m_seen.push_back(request);
            return m_answer;
        });
    }
    void TearDown() override
    {
        // The responder captures this, and the beep recorder of one test captures a local vector.
        // Both hooks outlive a test unless cleared here, and would then be called with dangling
        // references.
        SetMessageBoxResponder({});
        SetMessageBeepRecorder({});
    }

    std::vector<MessageBoxRequest> m_seen;
    int m_answer { IDCANCEL };
};

TEST_F(Messages, KindSetsTheIconWithoutOwnerOrCaption)
{
    const struct {
        int kind;
        UINT buttons, type;
    } cases[] = {
        { kMessageInformation, MB_OK, MB_ICONINFORMATION },
        { kMessageStop, MB_OKCANCEL, MB_OKCANCEL | MB_ICONSTOP },
        { kMessageExclamation, MB_YESNO | MB_DEFBUTTON2, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION },
        { kMessageStop, MB_OKCANCEL | MB_ICONINFORMATION, MB_OKCANCEL | MB_ICONSTOP }, // the kind's icon wins
        { 7, MB_OKCANCEL | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONQUESTION },           // no icon of its own
    };
    // The responder's IDCANCEL must come back unchanged, even for boxes whose buttons include no
    // Cancel, such as MB_OK.
    for (const auto& c : cases) {
        // Without clearing, m_seen[0] would still be the first case's request.
        m_seen.clear();
        EXPECT_EQ(ShowMessage(c.kind, "Some text", c.buttons), IDCANCEL) << c.kind;
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].type, c.type) << c.kind;
        EXPECT_EQ(m_seen[0].text, "Some text");
        EXPECT_EQ(m_seen[0].caption, "");
        EXPECT_EQ(m_seen[0].owner, nullptr);
    }
}

TEST_F(Messages, ResourceMessagesShowTheStringText)
{
    m_answer = IDOK;
    EXPECT_EQ(ShowMessageRes(kMessageStop, 28069, MB_OKCANCEL), IDOK);
    // Leaves out the buttons; the type recorded below is the bare icon, so the default adds no
    // button bits.
    EXPECT_EQ(ShowMessageRes(kMessageInformation, 59999), IDOK);
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].text, "Out of memory.");
    EXPECT_EQ(m_seen[0].type, MB_OKCANCEL | MB_ICONSTOP);
    EXPECT_EQ(m_seen[1].text, ""); // a missing string shows empty text
    EXPECT_EQ(m_seen[1].type, MB_ICONINFORMATION);
}

TEST_F(Messages, HeadlessMessagesAnswerTheDefaultButton)
{
    SetMessageBoxResponder({});
    EXPECT_EQ(ShowMessage(kMessageExclamation, "x", MB_OK), IDOK);
    // MB_DEFBUTTON2 makes the second button of OK/Cancel the default, hence IDCANCEL.
    EXPECT_EQ(ShowMessage(kMessageExclamation, "x", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST_F(Messages, BeepWarningIsTheExclamationSound)
{
    std::vector<UINT> beeps;
    SetMessageBeepRecorder([&](UINT type) { beeps.push_back(type); });
    BeepWarning();
    EXPECT_EQ(beeps, std::vector<UINT> { MB_ICONEXCLAMATION });
    // The beep must not go through the message box path.
    EXPECT_TRUE(m_seen.empty());
}

} // namespace
