// Progress bars: ranges, positions kept inside them, offsets and steps that start again at the beginning.
#include "tests/platform/DlgTestSupport.h"

#include "platform/dlg/CProgressCtrl.h"

using namespace dlgtest;

namespace {

// Drives a CProgressCtrl attached to a control of the dialog opened from this template, checking
// both what each call answers and where the bar then stands.
const char kProgressTemplate[] = R"(
dialog 60340 "Progress" 0 0 200 60
    progress 5 10 10 150 10 ""
end
)";

class DlgProgress : public DlgControlTest {};

TEST_F(DlgProgress, PositionsStayInTheRangeAndStepsStartAgain)
{
    Open(kProgressTemplate, 60340);
    CProgressCtrl bar;
    bar.Attach(Item(5));
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    bar.SetRange32(0, 1000000);
    // Rows run in order, each from the position the last one left. The calls answer with the old
    // position, SetStep with the old step. Stepping past the end carries the rest over: 600050 +
    // 600000 is 1200050, less the range of 1000000 leaves 200050.
    const struct {
        const char* name;
        std::function<int()> act;
        int answer;
        int pos;
    } steps[] = {
        { "set", [&] { return bar.SetPos(250000); }, 0, 250000 },
        { "set below", [&] { return bar.SetPos(-5); }, 250000, 0 },
        { "offset", [&] { return bar.OffsetPos(40); }, 0, 40 },
        { "step of 10", [&] { return bar.StepIt(); }, 40, 50 },
        { "new step", [&] { return bar.SetStep(600000); }, 10, 50 },
        { "step", [&] { return bar.StepIt(); }, 50, 600050 },
        { "step past the end starts again", [&] { return bar.StepIt(); }, 600050, 200050 },
        { "set above", [&] { return bar.SetPos(2000000); }, 200050, 1000000 },
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.act(), s.answer) << s.name;
        EXPECT_EQ(bar.GetPos(), s.pos) << s.name;
    }
    bar.SetRange(10, 20); // the range cuts the position
    EXPECT_EQ(bar.GetPos(), 20);
    // The control belongs to the dialog, so bar lets go of it before going out of scope.
    bar.Detach();
}

} // namespace
