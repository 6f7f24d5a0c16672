// What an imported score shows besides its notes: the tempo track's markers and cue points and the tracks' texts
// at their start as measure texts above the staves, and the progress window's stages while the score is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/DrawSettings.h"
#include "draw/TextMeasure.h"
#include "edit/CProgressDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/TempoRecord.h"
#include "items/TextRecord.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "midi/ImportTexts.h"
#include "platform/dlg/DialogWindow.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/PagePictures.h"

using namespace wintest;

namespace {

// A measure text as the test reads it back.
struct Shown {
    int track;
    int measure;
    int time;
    std::string text;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "{" << s.track << ", " << s.measure << ", " << s.time << ", \"" << s.text << "\"}";
}

// 4/4 at 100 bpm; markers at the start, in the middle of measure 2 and a cue point at measure 3; a piano with
// a text at its start and one later, a bass with a text at its start.
std::vector<uint8_t> Song()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, "Texts").Meta(0, 0x58, { 4, 2, 24, 8 }).Meta(0, 0x51, { 0x09, 0x27, 0xC0 });
    tempo.Meta(0, 0x06, "Intro").Meta(1920 + 960, 0x06, "Verse").Meta(960, 0x07, "Solo\r\n").End(1920 * 2);
    MidiTrackBytes piano;
    piano.Meta(0, 0x03, "Piano").Meta(0, 0x01, "dolce e cantabile");
    for (int i = 0; i < 16; ++i) {
        piano.NoteOn(0, 0, 72 + (i % 5), 80).NoteOff(480, 0, 72 + (i % 5));
        if (i == 0) {
            piano.Meta(0, 0x01, "too late");
        }
    }
    piano.End();
    MidiTrackBytes bass;
    bass.Meta(0, 0x03, "Bass").Meta(0, 0x01, "pizz.");
    for (int i = 0; i < 8; ++i) {
        bass.NoteOn(0, 1, 40 + (i % 3), 80).NoteOff(960, 1, 40 + (i % 3));
    }
    bass.End();
    return MidiImage(1, 480, { tempo, piano, bass });
}

class MidiImportTexts : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        SetUpFontsOnce();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        GetPreferences().SetDefaultFonts(GetDefaultFonts().text.face, GetDefaultFonts().music.face);
    }
    void TearDown() override
    {
        m_doc.reset();
        WinTest::TearDown();
    }

    WORD Import(const std::vector<uint8_t>& bytes)
    {
        m_bytes = bytes;
        m_file.SetImage(m_bytes.data(), m_bytes.size());
        ImportState state;
        EXPECT_EQ(CMidiImport::Scan(m_file, &state), kErrNone);
        m_doc = std::make_unique<CScoreWindowDoc>();
        return CMidiImport::Convert(m_file, state, m_doc.get());
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // The texts of a track measure by time, those at one time from the top down.
    std::vector<CText*> Texts(int track, int measure)
    {
        std::vector<CText*> texts;
        for (CBarItem* item : Score().GetTrackBar(track, measure)->LiveItems()) {
            if (item->GetType() == kTextItem) {
                texts.push_back(static_cast<CText*>(item));
            }
        }
        std::stable_sort(texts.begin(), texts.end(), [](CText* a, CText* b) {
            return std::make_tuple(a->GetTime(), a->GetBoxYOffset()) <
                   std::make_tuple(b->GetTime(), b->GetBoxYOffset());
        });
        return texts;
    }
    std::vector<Shown> AllShown()
    {
        std::vector<Shown> shown;
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            for (int b = 0; b < Score().GetBarCount(); ++b) {
                for (CText* text : Texts(t, b)) {
                    shown.push_back({ t, b, text->GetTime(), reinterpret_cast<const char*>(text->GetText()) });
                }
            }
        }
        return shown;
    }

    std::vector<uint8_t> m_bytes;
    CMidiFile m_file;
    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(MidiImportTexts, MarkersCuesAndStartTextsBecomeMeasureTextsWhereTheyStand)
{
    ASSERT_EQ(Import(Song()), kErrNone);
    // Markers and cue points go on the first staff; a track's text at its start on its own staff, a later one
    // nowhere; line ends are no part of a one-line text. Texts at one place read from the top down as they came.
    const std::vector<Shown> expected {
        { 0, 0, 0, "Intro" }, { 0, 0, 0, "dolce e cantabile" }, { 0, 1, 960, "Verse" }, { 0, 2, 0, "Solo" },
        { 1, 0, 0, "pizz." },
    };
    EXPECT_EQ(AllShown(), expected);

    const FontSpec barText = GetPreferences().GetTextStyleFont(0);
    for (int t = 0; t < 2; ++t) {
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            for (CText* text : Texts(t, b)) {
                SCOPED_TRACE(reinterpret_cast<const char*>(text->GetText()));
                EXPECT_EQ(text->GetKind(), TextRecord::kMeasureText);
                EXPECT_TRUE(text->IsSingleRun());
                EXPECT_EQ(FontSpec::Load(text->GetFontArea()), barText);
                EXPECT_EQ(text->GetPos(), Score().GetBar(b)->TimeToPos(static_cast<int16_t>(text->GetTime())));
                // The box is the text as the font measures it, above the staff's top line.
                const TextExtent extent = MeasureTextTwips(barText, reinterpret_cast<const char*>(text->GetText()));
                ASSERT_TRUE(extent.measured);
                EXPECT_EQ(text->GetBoxWidth(), extent.width);
                EXPECT_EQ(text->GetBoxHeight(), extent.ascent + extent.descent);
                EXPECT_LT(text->GetBoxYOffset() + text->GetBoxHeight(), -240);
            }
        }
    }
    // Texts that meet in a measure stand one above the other, the lowest above the tempo mark, whose metronome
    // mark reaches its glyph's size above its baseline; a text alone stands where the tempo marks do.
    const std::vector<CText*> start = Texts(0, 0);
    ASSERT_EQ(start.size(), 2u);
    CTempo* mark = nullptr;
    CItemArray* items = Score().GetBar(0)->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        if (static_cast<CBarItem*>(items->GetAt(i))->GetType() == kTempoItem) {
            mark = static_cast<CTempo*>(items->GetAt(i));
        }
    }
    ASSERT_NE(mark, nullptr);
    const int markTop = mark->GetYOffset() - LoadU8(mark->Rec() + TempoRecord::kGlyphSize) * 20;
    EXPECT_LT(start[1]->GetBoxYOffset() + start[1]->GetBoxHeight(), markTop);
    EXPECT_LT(start[0]->GetBoxYOffset() + start[0]->GetBoxHeight(), start[1]->GetBoxYOffset());
    EXPECT_GT(start[1]->GetBoxWidth(), start[0]->GetBoxWidth());
    const CText* verse = Texts(0, 1).at(0);
    const TextExtent extent = MeasureTextTwips(barText, "Verse");
    EXPECT_EQ(verse->GetBoxYOffset(), ImportTexts::kBaseline - extent.ascent);
    EXPECT_EQ(Texts(1, 0).at(0)->GetBoxYOffset(), verse->GetBoxYOffset());

    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    const std::filesystem::path file = fixture::SavePagePicture(*m_doc, 100, "import-texts.png");
    ASSERT_FALSE(file.empty());
    // Laid out, the highest text stays below the title.
    CPage* page = Score().GetPage(0);
    ASSERT_GT(page->GetTopBlocksBottom(), 0);
    Score().GetTrackBar(0, 0)->SetContext();
    CRect highest;
    start[0]->GetRect(&highest);
    EXPECT_GE(highest.top, page->GetTopBlocksBottom());
}

TEST_F(MidiImportTexts, MappedChannelsShareATracksStartTextsByTheChannelBeforeThem)
{
    // One chunk of two channels: a text before any channel message, one after a message of each channel.
    MidiTrackBytes only;
    only.Meta(0, 0x01, "both").Event(0, { 0xC1, 40 }).Meta(0, 0x01, "second").Event(0, { 0xC0, 0 });
    only.Meta(0, 0x01, "first").Meta(0, 0x06, "A");
    for (int i = 0; i < 4; ++i) {
        only.NoteOn(0, 0, 72, 80).NoteOn(0, 1, 48, 80).NoteOff(480, 0, 72).NoteOff(0, 1, 48);
    }
    ASSERT_EQ(Import(MidiImage(0, 480, { only.End() })), kErrNone);
    ASSERT_EQ(Score().GetTrackCount(), 2);
    const std::vector<Shown> expected {
        { 0, 0, 0, "A" },
        { 0, 0, 0, "both" },
        { 0, 0, 0, "first" },
        { 1, 0, 0, "second" },
    };
    EXPECT_EQ(AllShown(), expected);
}

// The progress window shows the stages after the rows are read, in order, each counting its steps from the
// start; a Cancel in either stops the conversion.
TEST_F(MidiImportTexts, TheProgressWindowNamesTheStagesAndACancelInEitherStops)
{
    const std::string justifying = LoadCachedString(10041);
    const std::string layingOut = LoadCachedString(10042);
    EXPECT_EQ(justifying, "Justifying Bar");
    EXPECT_EQ(layingOut, "Laying Out Pages");
    for (const std::string& cancelIn : { std::string(), justifying, layingOut }) {
        SCOPED_TRACE(cancelIn);
        CProgressDlg progress;
        ASSERT_TRUE(progress.Open(CProgressDlg::kConvertingMidiFile));
        std::vector<std::string> captions;
        std::vector<std::string> justified;
        std::function<BOOL()> connected = SetProgressHandler([&]() -> BOOL {
            char message[64] {};
            char status[16] {};
            GetDlgItemText(progress.m_hWnd, CProgressDlg::kMessage, message, sizeof message);
            GetDlgItemText(progress.m_hWnd, CProgressDlg::kStatus, status, sizeof status);
            if (captions.empty() || captions.back() != message) {
                captions.push_back(message);
            }
            if (message == justifying) {
                justified.push_back(status);
            }
            return message == cancelIn ? FALSE : TRUE;
        });
        const WORD result = Import(Song());
        SetProgressHandler(std::move(connected));
        progress.Close();
        progress.DestroyWindow();
        if (cancelIn.empty()) {
            EXPECT_EQ(result, kErrNone);
            const std::vector<std::string> stages { "Converting Track:", justifying, layingOut };
            EXPECT_EQ(captions, stages);
            std::vector<std::string> measures;
            for (int b = 1; b <= Score().GetBarCount(); ++b) {
                measures.push_back(std::to_string(b));
            }
            EXPECT_EQ(justified, measures);
        } else {
            EXPECT_EQ(result, kErrCancelled);
            EXPECT_EQ(captions.back(), cancelIn);
        }
    }
}

} // namespace
