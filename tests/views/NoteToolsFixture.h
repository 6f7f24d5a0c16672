#pragma once
// The piano roll's note tools in the Graphic window on a score of raw notes, with the notes' heads and the pane's
// points by time and pitch: the fixture of the tools' tests and of those whose erasing runs the editor's
// document's command.

#include "tests/views/GraphicWindowHost.h"

#include <string>
#include <vector>

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/win/Painting.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CTaskHistory.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CPianoRollToolSelect.h"

namespace notetools {

using namespace apptest;

using fixture::MidiEngineScope;
using fixture::Note;
using Sent = MidiEngineScope::Sent;
using Bytes = std::vector<BYTE>;

// A place in the pane by time and pitch, turned into a point once the pane's scale is set.
struct Spot {
    int32_t time;
    int pitch;
};

class NoteTools : public GraphicWindowHost {
protected:
    CRect MainRect() const override { return CRect(0, 0, 1200, 900); }
    void SetUp() override
    {
        GraphicWindowHost::SetUp();
        // Room for the notes: the frame fills the main window, and the note row takes the height it gains.
        CRect area;
        main->GetClientRect(&area);
        frame->MoveWindow(0, 0, area.Width(), area.Height());
        wintest::PumpPending();
    }
    // A score of 4/4 measures on two tracks holding the given raw notes on track 0 (measure, record), shown at
    // 40 pixels a quarter (12 ticks a pixel), top pitch 72, grid 120 with Snap on, the draw tool current.
    void Open(int bars, const std::vector<std::pair<int, Bytes>>& items, int16_t port = 0)
    {
        doc = CVesDoc::Make();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(bars, 2));
        for (const auto& [bar, record] : items)
            fixture::AddTrackItems(*doc->GetScore(), 0, bar, { record });
        // Each head on the staff line of its pitch, as a placed note has it.
        for (int bar = 0; bar < doc->GetScore()->GetBarCount(); ++bar) {
            CTrkBar* trkBar = doc->GetScore()->GetTrackBar(0, bar);
            for (CBarItem* item : trkBar->LiveItems()) {
                int16_t clef = 0, key = 0;
                trkBar->GetClefAndKeyAt(item->GetPos(), &clef, &key);
                for (int h = 0; item->IsNoteOrRaw() && h < item->GetPartCount(); ++h)
                    static_cast<CRawNote*>(item)->SetHeadFromPitch(h, clef, key);
            }
        }
        doc->GetScore()->GetTrack(0)->SetVoiceDevice(-1, port);
        doc->GetScore()->GetTrack(0)->SetVoiceChannel(-1, 0);
        doc->LayoutAllPages(FALSE);
        doc->SetTitle("Roll.brv");
        window.SetDocument(doc.get());
        frame->SetRowScale(2);
        frame->GetSplitter().RecalcLayout();
        ruler->SetPixelsPerQuarter(40);
        ruler->SetGrid(120);
        ruler->SetSnap(true);
        notes->SetOrigin(0);
        notes->SetTopPitch(72);
        notes->SetDrawTool();
        wintest::PumpPending();
    }
    static Bytes Raw(int16_t time, BYTE key, int32_t length, BYTE velocity = 90, BYTE voice = 0, int16_t offset = 0)
    {
        return Note({ .type = kRawNoteItem, .time = time, .voice = voice,
                      .heads = { { .key = key, .startOffset = offset, .playLength = length, .velocity = velocity } } });
    }
    int X(int32_t time) { return notes->TicksToPixels(time - notes->GetOrigin()); }
    int Y(int pitch) { return notes->RowsToPixels(notes->GetTopPitch() - pitch) + notes->RowsToPixels(1) / 2; }
    POINT At(int32_t time, int pitch) { return POINT { X(time), Y(pitch) }; }
    POINT At(Spot spot) { return At(spot.time, spot.pitch); }
    // Every head of track 0 as "<pitch>@<start>/<length> v<velocity> c<voice>", in the order walked; selected
    // heads end in "*".
    std::vector<std::string> Heads()
    {
        std::vector<std::string> out;
        CScore* score = doc->GetScore();
        for (int bar = 0; bar < score->GetBarCount(); ++bar)
            for (CBarItem* item : score->GetTrackBar(0, bar)->LiveItems()) {
                if (!item->IsNoteOrRaw())
                    continue;
                auto* note = static_cast<CRawNote*>(item);
                for (int h = 0; h < note->GetPartCount(); ++h) {
                    const BYTE* head = note->GetHead(h);
                    const int32_t start = score->GetBarStartTime(bar) + item->GetSignedTime() +
                                          LoadI16(head + HeadRecord::kStartOffset);
                    std::string text = std::to_string(note->GetHeadKey(h)) + "@" + std::to_string(start) + "/" +
                                       std::to_string(note->GetHeadDuration(static_cast<int16_t>(h))) + " v" +
                                       std::to_string(LoadU8(head + HeadRecord::kVelocity)) + " c" +
                                       std::to_string(item->GetVoice() & 7);
                    if ((item->GetFlags() & 1) != 0 && note->IsHeadSelected(h))
                        text += "*";
                    out.push_back(text);
                }
            }
        return out;
    }
    CPianoRollToolSelect* SelectTool() { return dynamic_cast<CPianoRollToolSelect*>(notes->GetTool()); }
    // A drag in the note pane, with Ctrl held throughout when asked.
    void DragIn(POINT from, POINT to, bool ctrl)
    {
        if (ctrl)
            ScriptedInput().KeyDown(VK_CONTROL);
        ScriptedInput().Wait(1000).Drag(notes->m_hWnd, from, to, 4);
        if (ctrl)
            ScriptedInput().KeyUp(VK_CONTROL);
        ScriptedInput().Run();
    }
};

inline std::vector<Sent> NotesSent(const std::vector<Sent>& sends)
{
    std::vector<Sent> out;
    for (const Sent& s : sends)
        if (!s.bytes.empty() && ((s.bytes[0] & 0xF0) == 0x90 || (s.bytes[0] & 0xF0) == 0x80))
            out.push_back(s);
    return out;
}

inline Sent On(int pitch, int velocity)
{
    return { 0, -1, { 0x90, static_cast<BYTE>(pitch), static_cast<BYTE>(velocity) } };
}

inline Sent Off(int pitch)
{
    return { 0, -1, { 0x80, static_cast<BYTE>(pitch), 0 } };
}

} // namespace notetools
