/*
 * Doubles for what the palettes talk to. The recorders install callbacks in their constructors and
 * put the former ones back in their destructors, so nested ones must end in reverse order. The
 * callbacks hold the object's address, so it must stay in place while installed. The rich edit
 * target translates between FontSpec and the control's character format.
 */
#include "tests/support/PaletteDoubles.h"

#include <cstdio>

#include "draw/AppFontTable.h"

namespace testsupport {

RecordingMidiOutput::RecordingMidiOutput()
{
    m_previous = SetShortMessageSender([this](int16_t port, uint8_t status, uint8_t data1, uint8_t data2) {
        sent.push_back(ShortMessage { port, status, data1, data2 });
    });
}

RecordingMidiOutput::~RecordingMidiOutput()
{
    SetShortMessageSender(m_previous);
}

NumberedExpressions::NumberedExpressions(int count)
{
    ExpressionSource source;
    // The count is copied and stays fixed; names run from "Expr 0".
    source.count = [count] { return count; };
    source.name = [](int i) { return "Expr " + std::to_string(i); };
    source.edit = [this](int i) {
        edited.push_back(i);
        return true;
    };
    m_previous = SetExpressionSource(source);
}

NumberedExpressions::~NumberedExpressions()
{
    SetExpressionSource(m_previous);
}

RecordingTransport::RecordingTransport()
{
    TransportEngine engine;
    // Read at each call, so a test can change the state after installing.
    engine.state = [this] { return state; };
    engine.punch = [this](const PunchRecord& record, bool on) {
        // Both lists grow together: the same index in each is the same call.
        punches.push_back(record);
        punchOn.push_back(on);
    };
    engine.command = [this](unsigned command) { commands.push_back(command); };
    m_previous = SetTransportEngine(engine);
}

RecordingTransport::~RecordingTransport()
{
    SetTransportEngine(m_previous);
}

void RichEditTextTarget::GetSelectionFontSpec(FontSpec& spec) const
{
    CHARFORMAT format;
    m_edit.GetSelectionCharFormat(format);
    spec.face = static_cast<int16_t>(FindAppFont(format.szFaceName, true));
    // Heights are in twips, 20 to a point: 240 gives 12, and a fraction of a point is dropped.
    spec.size = static_cast<int16_t>(format.yHeight / 20);
    spec.style = static_cast<uint8_t>(((format.dwEffects & CFE_BOLD) ? FontSpec::kBold : 0) |
                                      ((format.dwEffects & CFE_ITALIC) ? FontSpec::kItalic : 0) |
                                      ((format.dwEffects & CFE_UNDERLINE) ? FontSpec::kUnderline : 0));
}

void RichEditTextTarget::SetSelectionFontSpec(const FontSpec& spec)
{
    CHARFORMAT format;
    // Only the attributes in the mask change. A style bit left out of the effects is thereby
    // switched off, while colour, for one, stays as it was.
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    GetAppFontName(spec.face, format.szFaceName, sizeof format.szFaceName);
    format.yHeight = spec.size * 20;
    format.dwEffects = ((spec.style & FontSpec::kBold) ? CFE_BOLD : 0) |
                       ((spec.style & FontSpec::kItalic) ? CFE_ITALIC : 0) |
                       ((spec.style & FontSpec::kUnderline) ? CFE_UNDERLINE : 0);
    m_edit.SetSelectionCharFormat(format);
}

TextSelectionFormat RichEditTextTarget::GetSelectionFormat() const
{
    CHARFORMAT format;
    // The control sets a mask bit only when the whole selection shares that attribute; with mixed
    // faces uniformFace is false, though a face name is still copied.
    const DWORD mask = m_edit.GetSelectionCharFormat(format);
    TextSelectionFormat out;
    out.uniformFace = (mask & CFM_FACE) != 0;
    out.uniformSize = (mask & CFM_SIZE) != 0;
    std::snprintf(out.face, sizeof out.face, "%s", format.szFaceName);
    out.heightTwips = format.yHeight;
    return out;
}

void RichEditTextTarget::TakeFocus()
{
    ++focusTaken;
    m_edit.SetFocus();
}

} // namespace testsupport
