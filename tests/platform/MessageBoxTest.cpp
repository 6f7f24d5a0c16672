/*
 * Checks how a message box's type picks its buttons and default answer, and how boxes and beeps
 * behave with nobody at the screen. An installed responder receives each request and supplies the
 * answer; without one, a headless box answers its default button. The responder and the beep
 * recorder are shared by the whole process, so the fixture removes both after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    // The installed functions capture locals of the test by reference and must not stay in place
    // once those are gone.
    void TearDown() override
    {
        SetMessageBoxResponder({});
        SetMessageBeepRecorder({});
    }
};

TEST_F(MessageBoxTest, ButtonSetsAndTheirDefaults)
{
    // The type combines a button set, a default position and an icon. MB_YESNOCANCEL with
    // MB_DEFBUTTON3 picks the third of three buttons, IDCANCEL; the icon changes neither result.
    const struct {
        UINT type;
        std::vector<int> buttons;
        int defaultId;
    } cases[] = {
        { MB_OK, { IDOK }, IDOK },
        { MB_OKCANCEL, { IDOK, IDCANCEL }, IDOK },
        { MB_OKCANCEL | MB_DEFBUTTON2, { IDOK, IDCANCEL }, IDCANCEL },
        { MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, { IDYES, IDNO, IDCANCEL }, IDCANCEL },
        { MB_YESNO | MB_ICONEXCLAMATION, { IDYES, IDNO }, IDYES },
        { MB_YESNO | MB_DEFBUTTON3, { IDYES, IDNO }, IDYES }, // no third button: the first
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, { IDABORT, IDRETRY, IDIGNORE }, IDRETRY },
        { MB_RETRYCANCEL, { IDRETRY, IDCANCEL }, IDRETRY },
        { 0xE, { IDOK }, IDOK }, // unknown set
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageBoxButtonIds(c.type), c.buttons) << std::hex << c.type;
        EXPECT_EQ(MessageBoxDefaultResult(c.type), c.defaultId) << std::hex << c.type;
    }
}

TEST_F(MessageBoxTest, ResponderSeesTheRequestAndAnswersIt)
{
    std::vector<MessageBoxRequest> seen;
    // The answer is IDNO for each box, even the MB_OK one that has no such button, which shows
    // that it is passed on without being matched to the buttons.
    SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        seen.push_back(request);
        return IDNO;
    });
    const char text[] = "Save changes to \x93Score\x94?"; // Windows-1252 quotes pass through unchanged
    EXPECT_EQ(MessageBox(nullptr, text, "Brevano", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // Null text and caption must reach the responder as empty strings.
    EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDNO);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, text);
    EXPECT_EQ(seen[0].caption, "Brevano");
    EXPECT_EQ(seen[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(seen[0].owner, nullptr);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[1].caption, "");
}

TEST_F(MessageBoxTest, SettingAResponderAnswersThePreviousOne)
{
    // An empty function converts to false, so this shows that no responder was installed before.
    EXPECT_FALSE(SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; }));
    MessageBoxResponder previous = SetMessageBoxResponder([](const MessageBoxRequest&) { return IDCANCEL; });
    ASSERT_TRUE(previous);
    // The returned responder still works when called directly, although another one is now
    // installed, and it can be put back later.
    EXPECT_EQ(previous(MessageBoxRequest {}), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "x", nullptr, MB_OKCANCEL), IDCANCEL);
    SetMessageBoxResponder(previous);
    EXPECT_EQ(MessageBox(nullptr, "x", nullptr, MB_OKCANCEL), IDOK);
}

TEST_F(MessageBoxTest, HeadlessBoxesAnswerTheirDefaultButtonAtOnce)
{
    // Without a GUI application, and with one on the offscreen platform, no box is shown.
    const UINT types[] = { MB_OK, MB_OKCANCEL | MB_DEFBUTTON2, MB_YESNO, MB_YESNOCANCEL | MB_DEFBUTTON3 };
    // With no responder set, a box that waited for a click would hang the test here.
    for (UINT type : types)
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", type), MessageBoxDefaultResult(type)) << type;
    int argc = 1;
    char name[] = "platform_tests";
    // The argument list ends in a null pointer, as the one given to main does.
    char* argv[] = { name, nullptr };
    ASSERT_TRUE(StartPlatformGui(argc, argv));
    for (UINT type : types)
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", type), MessageBoxDefaultResult(type)) << type;
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    StopPlatformGui();
}

TEST_F(MessageBoxTest, BeepsAreRecorded)
{
    std::vector<UINT> beeps;
    SetMessageBeepRecorder([&](UINT type) { beeps.push_back(type); });
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
    EXPECT_EQ(beeps, (std::vector<UINT> { MB_ICONEXCLAMATION, MB_SIMPLEBEEP }));
    // With the recorder removed, the next beep still succeeds but must leave the list at two
    // entries.
    SetMessageBeepRecorder({});
    EXPECT_TRUE(MessageBeep(MB_OK)); // headless: nothing to hear, nothing recorded
    EXPECT_EQ(beeps.size(), 2u);
}

} // namespace
