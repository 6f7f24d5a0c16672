// Set Key on a fresh score: the change drawn once and its room made at once.
#include "tests/items/ItemPageTest.h"

#include <string>
#include <vector>

#include "edit/CKeySigTask.h"
#include "items/KeySigSymbols.h"
#include "score/CLine.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"

namespace {

constexpr int kKeyChangeTwoSharps = 9;

bool IsKeyChangeTimeGlyph(int glyph)
{
    return glyph >= CStaff::kTimeDigitGlyph && glyph <= CStaff::kCutTimeGlyph;
}

// Set Key on a fresh score, as the command does it, drawn at once without any other layout.
using KeyChange = ItemPageTest;

TEST_F(KeyChange, AKeyChangeIsDrawnOnceAndMakesItsRoomAtOnce)
{
    // A system's staves take a change at the start of the system's first measure, the score's or a later
    // system's: the start shows the new key, and the change is not drawn again after it (an old key followed by the
    // new one). A change inside a system stands in its measure.
    struct Case {
        const char* name;
        int bar;
        bool inSystemStart;
    };
    for (const Case c :
         { Case { "first measure of the score", 0, true }, Case { "first measure of system 2", kSystemBars, true },
           Case { "inside a system", 2, false } }) {
        SetUp();
        const CLine* line = Bar(c.bar)->GetLine();
        const int32_t barStartBefore = line->GetBarStart();
        m_doc->GetCursor().track = 0;
        m_doc->GetCursor().bar = static_cast<int16_t>(c.bar);
        CKeySigTask::Choices() = KeySigChoices {};
        CKeySigTask::Choices().key = kKeyChangeTwoSharps;
        CKeySigTask::Choices().allStaves = true;
        CKeySigTask task;
        task.Init(m_doc.get(), CKeySigTask::kCommand);
        ASSERT_TRUE(task.Apply()) << c.name;
        CKeySigTask::Choices() = KeySigChoices {};
        const bool startsSystem = c.inSystemStart;
        // A system that starts with the change widens its start for the two sharps; a change in a measure takes
        // room there.
        if (startsSystem) {
            EXPECT_GT(line->GetBarStart(), barStartBefore) << c.name;
        } else {
            EXPECT_GT(Bar(c.bar)->GetKeyArea(), 0) << c.name;
        }
        m_recorder.Clear();
        Score().GetLine(Bar(c.bar)->GetLineIndex())->SetContext();
        Score().GetLine(Bar(c.bar)->GetLineIndex())->Draw();
        for (int t = 0; t < 2; ++t) {
            const CStaff* staff = line->GetStaff(t);
            std::vector<int> sharps;
            int timeX = -1;
            for (const auto& call : m_recorder.CallsOf("DrawSymbol")) {
                const int y = call.args[1];
                if (y < staff->StaffPosToY(8) || y > staff->StaffPosToY(-8)) {
                    continue;
                }
                if (call.args[2] == kKeySigSharpGlyph) {
                    sharps.push_back(call.args[0]);
                } else if (IsKeyChangeTimeGlyph(call.args[2]) && timeX < 0) {
                    timeX = call.args[0];
                }
            }
            ASSERT_EQ(sharps.size(), 2u) << c.name << ": staff " << t << " shows its two sharps once";
            if (startsSystem) {
                // In the system's start, before the meter where the system shows one, and before its measures.
                for (const int x : sharps) {
                    EXPECT_LT(x, line->GetBarStart()) << c.name << ": staff " << t;
                    EXPECT_TRUE(timeX < 0 || x < timeX) << c.name << ": staff " << t;
                }
            } else {
                for (const int x : sharps) {
                    EXPECT_GE(x, Bar(c.bar)->GetLeft()) << c.name << ": staff " << t;
                    EXPECT_LT(x, Bar(c.bar)->GetLeft() + Bar(c.bar)->GetKeyArea()) << c.name << ": staff " << t;
                }
            }
        }
    }
}

} // namespace
