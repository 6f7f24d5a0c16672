#include "edit/CEditDataDlg.h"

#include <algorithm>
#include <string>

#include "InstrMgr/CNameMgr.h"
#include "foundation/EmbeddedResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/DialogTemplate.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

namespace {

constexpr const char* kKindNames[] = { "Velocity", "Wheel", "ChnAft", "Control", "Tempo" };

int32_t Scale(int32_t value, int32_t percent)
{
    return static_cast<int32_t>((static_cast<int64_t>(value) * percent + 50) / 100);
}

} // namespace

CEditDataDlg::Choices& CEditDataDlg::ProgramChoices()
{
    static Choices choices;
    return choices;
}

CEditDataDlg::CEditDataDlg(CVesDoc* doc) : CStdDlg(kTemplate), m_doc(doc) {}

bool CEditDataDlg::Run()
{
    if (!FindDialogTemplate(kTemplate)) {
        const EmbeddedResource* resource = FindEmbeddedResource("midi-data-dialog.txt");
        if (resource == nullptr || !RegisterDialogResources(reinterpret_cast<const char*>(resource->data))) {
            return false;
        }
    }
    return DoModal() == IDOK;
}

void CEditDataDlg::MarkChanged()
{
    m_changed = true;
    EnableItem(IDOK, TRUE);
}

void CEditDataDlg::InitItems()
{
    const Choices& choices = ProgramChoices();
    m_zoomX = 100;
    const bool tempo = choices.kind == kTempo;
    m_range = tempo ? 400 : 128;
    m_zoomY = tempo ? 50 : 150;
    CScore* score = m_doc != nullptr ? m_doc->GetScore() : nullptr;
    if (score == nullptr) {
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    const int bar = std::clamp<int>(cursor.bar, 0, score->GetBarCount() - 1);
    const int track = std::clamp<int>(cursor.track, 0, score->GetTrackCount() - 1);
    m_bar = score->GetBar(bar);
    m_trkBar = score->GetTrackBar(track, bar);
    m_track = score->GetTrack(track);
    m_barLength = m_bar->GetBarLength();
    m_beatLength = m_bar->GetBeatLength();
    m_beats = m_bar->GetBeatsPerBar();

    char name[64] = {};
    m_track->GetName(name, sizeof name);
    SetItemText(kTrackName, name[0] != '\0' ? name : std::to_string(track + 1).c_str());
    SetItemText(kBarNumber, std::to_string(bar + 1).c_str());

    AddUserItem(kBeatRuler, FALSE);
    AddUserItem(kValueScale, FALSE);
    AddUserItem(kGraph, TRUE);
    GetItemRect(kGraph, &m_graph);
    const int32_t graphWidth = m_graph.right - m_graph.left;
    const int32_t graphHeight = m_graph.bottom - m_graph.top;

    // The graph shows 120 ticks either side of the measure; the zoom steps down until the measure fits.
    m_scrolledWidth = m_barLength + 240;
    while (m_zoomX > 5 && Scale(m_barLength, m_zoomX) > graphWidth) {
        m_zoomX -= 5;
    }
    SetScrollRange(kHScroll, 0, static_cast<int16_t>(std::max(Scale(m_scrolledWidth, m_zoomX) - graphWidth, 0)));
    SetScrollRange(kVScroll, 0, static_cast<int16_t>(std::max(Scale(m_range, m_zoomY) + 16 - graphHeight, 0)));

    // The controllers as the instrument on the track's first voice's port and channel names them (by number
    // while no definitions are loaded).
    const int port = CNameMgr::OutputPortIndex(m_track->GetVoiceDevice(0));
    for (int c = 0; c < 128; ++c) {
        std::string controller = std::to_string(c);
        NameMgr().GetControllerName(port, m_track->GetVoiceChannel(0), c, &controller);
        AddComboString(kControllerCombo, controller.c_str());
    }
    for (const char* kind : kKindNames) {
        AddComboString(kKindCombo, kind);
    }
    SetComboSel(kKindCombo, std::clamp<int>(choices.kind, 0, kTempo));
    SetComboSel(kControllerCombo, std::clamp<int>(choices.controller, 0, 127));
    EnableItem(kControllerCombo, choices.kind == kControl ? TRUE : FALSE);
    EnableItem(IDOK, m_changed ? TRUE : FALSE);
}
