/*
 * Turns the playback bytes of an expression record into dialog items and back. Edit works on the
 * copy in m_record; InitItems decodes its kind and value bytes into m_kind, m_patch, m_controller
 * and the two number fields. Clicks change just those members and fields, and the IDOK case of
 * OnItemHit encodes them into m_record again. The value bytes are read by kind: a 16-bit tempo, a
 * 32-bit patch, or a controller number followed by its value.
 */
#include "InstrMgr/CPlayDlg.h"

#include <algorithm>
#include <cstring>

#include "InstrMgr/CInstDlg.h"
#include "InstrMgr/MidiPickers.h"
#include "foundation/ModifierKeys.h"
#include "midi/PatchNames.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"

namespace {

constexpr int kMaxMidiValue = 127;
constexpr int kNameSize = 96;

} // namespace

BOOL CPlayDlg::Edit(BYTE* record)
{
    if (record == nullptr || !CInstDlg::RegisterTemplates())
        return FALSE;
    // The whole record is copied, so bytes this dialog doesn't edit come back unchanged on OK.
    std::memcpy(m_record, record, sizeof m_record);
    if (!RunModal(kTemplateId))
        return FALSE;
    std::memcpy(record, m_record, sizeof m_record);
    return TRUE;
}

void CPlayDlg::InitItems()
{
    // A kind past the four a file may hold reads as no action.
    const int stored = m_record[ExpressionDefRecord::kKind];
    // m_kind must stay within 0-3 because kNone + m_kind is used as a radio button id; a stored 7
    // becomes 0.
    m_kind = stored <= kController ? stored : kNoAction;
    const BYTE* value = m_record + ExpressionDefRecord::kValue;
    CheckItem(kNone + m_kind, TRUE);
    // The value bytes count as a tempo only under the tempo kind: a stored 600 shows as 500, and
    // any other kind shows 120.
    const int tempo = m_kind == kTempo ? std::clamp<int>(LoadI16(value), kMinTempo, kMaxTempo) : kDefaultTempo;
    SetItemValue(kTempoField, 0, static_cast<int16_t>(tempo), kMinTempo, kMaxTempo, FALSE);
    m_patch = m_kind == kPatch ? static_cast<int32_t>(LoadU32(value)) : 0;
    m_controller = static_cast<int16_t>(m_kind == kController ? std::min<int>(value[0], kMaxMidiValue) : 0);
    const int amount = m_kind == kController ? std::min<int>(value[1], kMaxMidiValue) : 0;
    SetItemValue(kValueField, 0, static_cast<int16_t>(amount), 0, kMaxMidiValue, FALSE);
    AddUserItem(kPatchBox, FALSE);
    AddUserItem(kControllerBox, FALSE);
    EnableItem(kTempoField, m_kind == kTempo ? TRUE : FALSE);
    EnableItem(kValueField, m_kind == kController ? TRUE : FALSE);
    if (m_kind == kTempo)
        FocusItemSelectAll(kTempoField);
    else
        SetItemFocus(kNone + m_kind);
}

POINT CPlayDlg::BelowItem(int id) const
{
    RECT rect {};
    GetItemRect(id, &rect);
    POINT at { rect.left, rect.bottom };
    ClientToScreen(&at);
    return at;
}

void CPlayDlg::SetKind(int kind)
{
    // A hit in the field of the current kind ends here, so the focus isn't set again while the
    // user is working in it.
    if (kind == m_kind)
        return;
    CheckItem(kNone + m_kind, FALSE);
    m_kind = kind;
    CheckItem(kNone + m_kind, TRUE);
    EnableItem(kTempoField, m_kind == kTempo ? TRUE : FALSE);
    EnableItem(kValueField, m_kind == kController ? TRUE : FALSE);
    if (m_kind == kTempo)
        SetItemFocus(kTempoField);
}

void CPlayDlg::OnItemHit(int id)
{
    switch (id) {
    case IDOK: {
        // Every kind starts from clear playback bytes: nothing another kind stored stays behind.
        BYTE* value = m_record + ExpressionDefRecord::kValue;
        std::memset(value, 0, ExpressionDefRecord::kValueSize);
        m_record[ExpressionDefRecord::kKind] = static_cast<BYTE>(m_kind);
        if (m_kind == kTempo)
            StoreI16(value, static_cast<int16_t>(std::clamp<int>(GetItemValue(kTempoField), kMinTempo, kMaxTempo)));
        else if (m_kind == kPatch)
            StoreU32(value, static_cast<uint32_t>(m_patch));
        else if (m_kind == kController) {
            value[0] = static_cast<BYTE>(std::clamp<int>(m_controller, 0, kMaxMidiValue));
            value[1] = static_cast<BYTE>(std::clamp<int>(GetItemValue(kValueField), 0, kMaxMidiValue));
        }
        break;
    }
    case kNone:
    case kTempoRadio:
    case kPatchRadio:
    case kControllerRadio:
        // The radio ids run in the order of the kinds: id 5 less 3 gives 2, kPatch.
        SetKind(id - kNone);
        break;
    case kTempoField:
        SetKind(kTempo);
        break;
    case kValueField:
        SetKind(kController);
        break;
    case kPatchBox: {
        SetKind(kPatch);
        const POINT at = BelowItem(kPatchBox);
        const ModifierKeys& keys = GetModifierKeys();
        // The picker gets a local copy, so m_patch changes only when a choice is reported. The
        // kind stays switched to patch either way.
        int32_t patch = m_patch;
        if (ChoosePatch(at.x, at.y, 0, 0, patch, keys.alt || keys.ctrl ? TRUE : FALSE)) {
            m_patch = patch;
            Invalidate();
        }
        break;
    }
    case kControllerBox: {
        SetKind(kController);
        const POINT at = BelowItem(kControllerBox);
        int16_t controller = m_controller;
        if (ChooseController(at.x, at.y, 0, 0, controller)) {
            m_controller = controller;
            Invalidate();
        }
        break;
    }
    default:
        break;
    }
    // The base class sees IDOK after m_record is filled, which Edit relies on when it copies the
    // record back.
    CStdDlg::OnItemHit(id);
}

void CPlayDlg::DrawUserItem(int id)
{
    char text[kNameSize] {};
    if (id == kPatchBox) {
        LookupPatchName(0, 0, m_patch, text, sizeof text);
        DrawTextBox(id, 0, text);
    } else if (id == kControllerBox) {
        GetControllerName(0, 0, m_controller, text, sizeof text);
        DrawTextBox(id, 0, text);
    } else {
        CStdDlg::DrawUserItem(id);
    }
}
