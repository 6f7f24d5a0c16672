// The document's side of playback: the transport commands and keys, and the end of following playback.
#include "app/CPagePane.h"
#include "app/CPreferences.h"
#include "app/CTransport.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "midi/TransportState.h"
#include "platform/win/Input.h"
#include "platform/win/WinDefs.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

constexpr UINT kSpace = 0x20;
constexpr UINT kEnter = 0x0D;

// The document whose score the player holds, while the transport runs.
CVesDoc* PlayingDocument()
{
    CVesDoc* doc = GetTapeDeck().GetDocument();
    return doc != nullptr && doc->GetScore() == GetThePlayer().GetScore() ? doc : nullptr;
}

} // namespace

void CVesDoc::DoTransportCommand(UINT id)
{
    const bool running = GetTransportState() != kTransportStopped;
    switch (id) {
    case CTapeDeck::kRecord:
    case CTapeDeck::kPlay:
    case CTapeDeck::kFromBeginning:
        if (!running) {
            // The transport follows the document the bar shows.
            GetTapeDeck().SetDocument(this);
            TheTransport().Refresh(id);
        } else if (CVesDoc* playing = PlayingDocument()) {
            playing->StopPlayDisplay();
        }
        if (m_currentPane != nullptr) {
            m_currentPane->SetTimeMarker(TRUE);
        }
        return;
    case CTapeDeck::kStop:
        if (running) {
            if (CVesDoc* playing = PlayingDocument()) {
                playing->StopPlayDisplay();
            }
        }
        return;
    default:
        return;
    }
}

void CVesDoc::StopPlayDisplay()
{
    if (m_currentPane != nullptr) {
        m_currentPane->SetTimeMarker(FALSE);
    }
    TheTransport().Refresh(CTapeDeck::kStop);
    ScrollToBar(m_cursor.bar, FALSE);
    RedrawVisiblePanes();
}

BOOL CVesDoc::HandleKey(UINT code, UINT)
{
    switch (code) {
    case kSpace: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool fromCursor = GetPreferences().GetFlag(PrefField::kSpaceFromCursor);
        return DoCommand(control || !fromCursor ? CTapeDeck::kFromBeginning : CTapeDeck::kPlay);
    }
    case kEnter:
        return DoCommand(CTapeDeck::kStop);
    default:
        // The other keys (record, nudging and clearing the selection) belong to recording and editing.
        return FALSE;
    }
}
