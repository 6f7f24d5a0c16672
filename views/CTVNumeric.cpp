/*
 * Edits one track list cell in place and hands the result back to the grid. SetCell ties the
 * editor to its view, track and voice; Draw paints through that view's device context, and keys go
 * to the view first. EndEdit stores the value, reports the editor gone and deletes it, so a caller
 * must not touch the object afterwards.
 */
#include "views/CTVNumeric.h"

#include <cstdio>

#include "draw/DrawDCScope.h"
#include "midi/PatchNames.h"
#include "platform/app/CPaintDC.h"
#include "score/PatchCode.h"
#include "views/CTrackView.h"

CTVNumeric::~CTVNumeric()
{
    if (m_view != nullptr)
        m_view->OnEditorGone(this);
}

void CTVNumeric::SetCell(CTrackView* view, int16_t track, int16_t voice)
{
    m_view = view;
    m_track = track;
    m_voice = voice;
}

void CTVNumeric::Draw()
{
    if (m_view == nullptr || m_view->m_hWnd == nullptr)
        return;
    CClientDC dc(m_view);
    m_view->OnPrepareDC(&dc);
    CDrawDCScope drawing(&dc);
    CNumeric::Draw();
}

BOOL CTVNumeric::OnChar(UINT key, UINT keyData)
{
    // The grid decides first: Space and the arrows end the entry there.
    if (m_view != nullptr) {
        m_view->OnViewChar(key, keyData);
        return TRUE;
    }
    return EditorChar(key, keyData);
}

void CTVNumeric::EndEdit()
{
    CTrackView* view = m_view;
    const int16_t value = GetClampedValue();
    CNumeric::EndEdit();
    if (view != nullptr) {
        // The grid reads this editor (its column, a patch's change) while it stores the value.
        view->ApplyEditorValue(m_track, m_voice, value);
        view->OnEditorGone(this);
        // Clearing m_view keeps the destructor, run by the delete below, from reporting the editor
        // gone a second time.
        m_view = nullptr;
    }
    delete this;
}

void CPatchNumeric::SetPatch(int16_t port, int16_t channel, int16_t initial, const char* name, bool named)
{
    m_port = port;
    m_channel = channel;
    m_initial = initial;
    std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    if (!named)
        m_font.style = FontSpec::kItalic;
}

void CPatchNumeric::FormatValue(char* buffer, size_t size)
{
    m_original = m_value;
    if (m_value == m_initial) {
        std::snprintf(buffer, size, "%s", m_name);
        return;
    }
    // One-way: typing the opening value again no longer brings m_name back. WasChanged() turns
    // true only through this formatting step.
    m_initial = kChanged;
    m_font.style = 0;
    if (m_value == m_min) {
        std::snprintf(buffer, size, "None");
        return;
    }
    if (!FormatPatchName(m_port, m_channel, GetPatch(), buffer, size, nullptr, 0) || buffer[0] == 0)
        std::snprintf(buffer, size, "%d", m_value);
}

int32_t CPatchNumeric::GetPatch() const
{
    // Values are program + 1: 1 asks for program 0, while 0 and below give -1.
    return m_value <= 0 ? -1 : PatchFromProgram(m_port, m_channel, m_value - 1);
}
