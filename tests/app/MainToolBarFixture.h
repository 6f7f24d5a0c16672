#pragma once
// The main tool bar given a score, as the application gives it the active score: the fixture of the bar's tests,
// those of the shell and those that need the editor's document (an edit of the selection from a pop-up cell).

#include "tests/app/PaletteTestSupport.h"

#include <memory>

#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace palettetest {

// The tools act on a score: the bar is given one, as the application gives it the active score.
class MainToolBar : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        document = fixture::MakeFixtureDocument();
        bar.SetDocument(document.get());
    }
    void TearDown() override
    {
        bar.SetDocument(nullptr);
        PaletteTest::TearDown();
    }
    std::unique_ptr<CVesDoc> document;
};

} // namespace palettetest
