#pragma once
// Dragging a note: a vertical drag steps the grabbed head in pitch (diatonically, or by semitones with the
// chromatic preference), a horizontal one moves the note in its measure. The live note follows the mouse; the drop
// restores it and writes the result through the editing operations (its ties, spanners and beam follow, the time
// is taken from its new neighbours). With Ctrl the note stays and a copy goes to the drop point.

#include <cstdint>
#include <vector>

#include "edit/CDragTask.h"

class CBarItem;
class CRawNote;
class CTrkBar;

class CDragNote : public CDragTask {
public:
    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;
    void StopNote() override;

    // The time a note dropped at position pos takes in its track measure: that of the first note or rest of its
    // voice after pos, unless that or the one before it is the note itself (then its own time); past the last
    // one, the last one's time.
    static int16_t DropTime(CTrkBar* trkBar, CRawNote* note, int16_t pos);

protected:
    // The grabbed head (the shared hit part), 0 when the part is no head.
    int16_t GrabbedHead() const;

    CRawNote* m_note { nullptr };
    CBarItem* m_beam { nullptr };
    std::vector<BYTE> m_saved;
    int16_t m_beamStart { 0 };
    int16_t m_beamEnd { 0 };
    int16_t m_beamFirstBar { 0 };
    int16_t m_beamLastBar { 0 };

private:
    void MoveNote(const CDragState& state, int16_t pos, const BYTE* head, int shape);
    void CopyNote(const CDragState& state, int16_t pos, const BYTE* head, int shape);
    // Whether a head of the chord has the MIDI key.
    static bool HasHeadOfKey(CRawNote* chord, int key);
    void SaveLinkedBars();
};
