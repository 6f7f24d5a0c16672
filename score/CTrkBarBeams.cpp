// The track measure's beam passes: finding the beam over a note, laying marked beams out again and beaming a
// voice by the meter.
#include "items/BeamEngine.h"
#include "items/CBeam.h"
#include "items/NoteRecord.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ContextScope.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

CBarItem* CTrkBar::FindBeam(CBarItem* note, int16_t* barsBack)
{
    if (note == nullptr) {
        return nullptr;
    }
    for (int back = 0; back < 256; ++back) {
        CTrkBar* tb = this;
        if (back > 0) {
            const int measure = GetMeasure() - back;
            if (measure < 0) {
                return nullptr;
            }
            CScore* score = FindScore();
            tb = score != nullptr ? score->GetTrackBar(GetTrackIndex(), measure) : nullptr;
            if (tb == nullptr) {
                return nullptr;
            }
        }
        for (CBarItem* item : tb->LiveItems()) {
            if (item->GetType() != kBeamItem) {
                continue;
            }
            CBeam* beam = static_cast<CBeam*>(item);
            if (beam->GetEndBar() >= back && beam->CoversNote(note, back)) {
                if (barsBack != nullptr) {
                    *barsBack = static_cast<int16_t>(back);
                }
                return beam;
            }
        }
        // Only a note marked as lying after its beam's measure looks further back.
        if (!(LoadU8(note->Rec() + NoteRecord::kShape) & NoteRecord::kBeamContinues)) {
            return nullptr;
        }
    }
    return nullptr;
}

CBarItem* CTrkBar::RegroupBeam(CBarItem* beam)
{
    if (beam == nullptr || beam->GetType() != kBeamItem) {
        return beam;
    }
    CContextScope scope;
    SetContext();
    return GetBeamEngine().LayoutBeam(static_cast<CBeam*>(beam), 0);
}

void CTrkBar::UpdateMarkedItems()
{
    CContextScope scope;
    SetContext();
    for (CBarItem* item : LiveItems()) {
        if (item->GetType() == kBeamItem && (item->GetKindByte() & BeamRecord::kRegroup)) {
            GetBeamEngine().LayoutBeam(static_cast<CBeam*>(item), 3);
        }
    }
    for (CBarItem* item : LiveItems()) {
        const BYTE t = item->GetType();
        if ((t == kNoteItem || t == kRestItem || t == kRawNoteItem) &&
            (LoadU8(item->Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) && FindBeam(item) == nullptr) {
            BYTE* shape = item->Rec() + NoteRecord::kShape;
            StoreU8(shape, LoadU8(shape) & ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues));
            item->Layout();
        }
    }
}

bool CTrkBar::AutoBeamVoice(BYTE voice)
{
    CContextScope scope;
    SetContext();
    BeamEngine& engine = GetBeamEngine();
    engine.Begin(this, true, 0);
    return engine.GroupRange(voice, 0, 32767);
}
