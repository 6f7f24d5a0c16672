// The document's side of playback: the transport commands and keys, and the end of following playback.
#include "app/CPagePane.h"
#include "app/CTransport.h"
#include "app/CVesApp.h"
#include "app/MidiOptions.h"
#include "document/CScoreWindowDoc.h"
#include "foundation/CommandIds.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "platform/win/Input.h"
#include "platform/win/WinDefs.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"

namespace {

constexpr UINT kSpace = 0x20;
constexpr UINT kVesDocPlayEnter = 0x0D;
// Enter on the numeric pad, as the view hands it on.
constexpr UINT kPadEnter = 3;
// Backspace (and Delete, which the view hands on as Backspace) clears the selection.
constexpr UINT kBackspace = 8;
// The arrows, as the view hands them on (Left, Right, Up, Down), nudge the selection.
constexpr UINT kLeftArrow = 28;
constexpr UINT kDownArrow = 31;

// The document whose score the player holds, while the transport runs. The tape deck, below this floor, holds it
// as the model's document; a document the program did not make as the editor's has no play display to stop.
CScoreWindowDoc* PlayingDocument()
{
    auto* doc = dynamic_cast<CScoreWindowDoc*>(GetTapeDeck().GetDocument());
    return doc != nullptr && doc->GetScore() == GetThePlayer().GetScore() ? doc : nullptr;
}

} // namespace

void CScoreWindowDoc::DoTransportCommand(UINT id)
{
    const bool running = GetTransportState() != kTransportStopped;
    switch (id) {
    case CTapeDeck::kRecord:
    case CTapeDeck::kPlay:
    case CTapeDeck::kFromBeginning:
        if (!running) {
            // A text being typed goes into the score now: ended later, while the player reads the score, it would
            // change the score under it.
            if (m_textEditor != nullptr && m_currentPane != nullptr) {
                m_currentPane->EndTextEdit();
            }
            if (id != CTapeDeck::kRecord) {
                WarnWhenNothingWillSound();
            }
            // The transport follows the document the bar shows.
            GetTapeDeck().SetDocument(this);
            TheTransport().Refresh(id);
        } else if (CScoreWindowDoc* playing = PlayingDocument()) {
            playing->StopPlayDisplay();
        }
        if (m_currentPane != nullptr) {
            m_currentPane->SetTimeMarker(TRUE);
        }
        return;
    case CTapeDeck::kStop:
        if (running) {
            if (CScoreWindowDoc* playing = PlayingDocument()) {
                playing->StopPlayDisplay();
            }
        }
        return;
    default:
        return;
    }
}

void CScoreWindowDoc::PasteThruSettings()
{
    // The voices being worked on in the cursor's track sound as the keyboard thru plays.
    if (m_cursor.track < 0 || m_cursor.track >= m_score->GetTrackCount()) {
        return;
    }
    const CPreferences::Thru thru = GetPreferences().GetThru();
    CTrack* track = m_score->GetTrack(m_cursor.track);
    bool changed = false;
    for (int voice = 0; voice < 8; ++voice) {
        if (!m_cursor.allVoices && voice != m_cursor.voice) {
            continue;
        }
        // A thru with no patch chosen (-1) leaves the voice its own: recording would otherwise take the track's
        // instrument away, outside Undo.
        const int32_t patch = thru.patch < 0 ? track->GetVoicePatch(voice) : thru.patch;
        if (track->GetVoiceDevice(voice) != thru.port || track->GetVoiceChannel(voice) != thru.channel ||
            track->GetVoicePatch(voice) != patch) {
            track->SetVoiceDevice(voice, thru.port);
            track->SetVoiceChannel(voice, thru.channel);
            track->SetVoicePatch(voice, patch);
            changed = true;
        }
    }
    if (changed) {
        SetModified(true);
        // The track list shows the voices' ports, channels and patches.
        NotifyToolWindow(kTrackWindow, Cmd::kTrackSettingsChanged);
        NotifyToolWindow(kGraphicWindow, Cmd::kTrackSettingsChanged);
        RedrawVisiblePanes();
    }
}

void CScoreWindowDoc::StopPlayDisplay()
{
    if (m_currentPane != nullptr) {
        m_currentPane->SetTimeMarker(FALSE);
    }
    TheTransport().Refresh(CTapeDeck::kStop);
    ScrollToBar(m_cursor.bar, FALSE);
    RedrawVisiblePanes();
}

BOOL CScoreWindowDoc::HandleKey(UINT code, UINT)
{
    switch (code) {
    case kSpace: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool fromCursor = GetPreferences().GetFlag(PrefField::kSpaceFromCursor);
        return DoCommand(control || !fromCursor ? CTapeDeck::kFromBeginning : CTapeDeck::kPlay);
    }
    case kVesDocPlayEnter:
        return DoCommand(CTapeDeck::kStop);
    case kPadEnter:
        return DoCommand(CTapeDeck::kRecord);
    case kBackspace:
    case kLeftArrow:
    case kLeftArrow + 1:
    case kLeftArrow + 2:
    case kDownArrow:
        // Editing keys, like the Edit and Notes menus, leave alone the score the transport is reading.
        if (!ScoreEditsAllowed())
            return FALSE;
        return DoCommand(code == kBackspace ? Cmd::kClear : Cmd::kNudgeLeft + (code - kLeftArrow));
    default:
        // The tool keys (C, E and the note palette's letters and digits) choose tools.
        if (CVesApp* app = GetVesApp())
            return app->HandleToolKey(code);
        return FALSE;
    }
}
