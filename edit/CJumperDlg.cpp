/*
 * Edits a text jump record through radio buttons, clickable pictures, a text field and a font
 * button. InitItems fills the controls from the record, OnItemHit keeps m_checked in step with the
 * buttons, and OK writes kind and text back. A chosen font goes into the record at once, so the
 * caller should pass a working copy, as CJumperTask does, if Cancel is to leave the mark alone.
 */
#include "edit/CJumperDlg.h"

#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "foundation/ResString.h"
#include "items/CJumper.h"
#include "items/JumperRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CStatic.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinDefs.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"

namespace {

constexpr UINT kSegnoBitmap = 115;
constexpr UINT kCodaBitmap = 102;

// Puts the text, segno and coda back at their default places, because offsets set for one kind do
// not carry over to another.
void ClearOffsets(BYTE* record)
{
    StoreI16(record + TextJumperRecord::kXOffset, 0);
    StoreI16(record + TextJumperRecord::kHeight, TextJumperRecord::kDefaultHeight);
    StoreI16(record + TextJumperRecord::kSegnoX, 0);
    StoreI16(record + TextJumperRecord::kSegnoY, TextJumperRecord::kDefaultGlyphY);
    StoreI16(record + TextJumperRecord::kCodaX, 0);
    StoreI16(record + TextJumperRecord::kCodaY, TextJumperRecord::kDefaultGlyphY);
}

} // namespace

CJumperDlg::CJumperDlg(BYTE* record, CVesDoc* doc, CWnd* parent)
    : CStdDlg(kTemplate, parent), m_record(record), m_doc(doc)
{
}

int CJumperDlg::KindButtonFor(int id)
{
    // The buttons are numbered without gaps, so a kind is simply the id less kFirstKind. No button
    // has id 0, which leaves 0 free to mean none.
    if (id >= kFirstKind && id <= kLastKind) {
        return id;
    }
    switch (id) {
    case kSegnoPicture:
        return kFirstKind;
    case kCodaPicture:
    case kCodaHintPicture:
        return kFirstKind + 1;
    case kToCodaPicture:
        return kFirstKind + 2;
    default:
        return 0;
    }
}

void CJumperDlg::InitItems()
{
    const int kind = LoadU8(m_record + JumperRecord::kKind);
    // Kind 7 checks button 11; a stored kind beyond the last button falls back to the first one.
    m_checked = kFirstKind + (kind <= kLastKind - kFirstKind ? kind : 0);
    for (int id = kFirstKind; id <= kLastKind; ++id) {
        CheckItem(id, id == m_checked);
    }
    SetItemText(kText, CJumper::ReadText(m_record + TextJumperRecord::kText).c_str());
    // The cursor counts measures from 0, the dialog shows them from 1.
    SetItemInt(kMeasure, m_doc != nullptr ? m_doc->GetCursor().bar + 1 : 1);
    if (m_hWnd != nullptr) {
        // The pictures are shared by every showing of the dialog and live as long as the program.
        static const HBITMAP segno = LoadBitmapResource(kSegnoBitmap);
        static const HBITMAP coda = LoadBitmapResource(kCodaBitmap);
        for (int id : { kSegnoPicture, kSegnoHintPicture, kCodaPicture, kCodaHintPicture, kToCodaPicture }) {
            const HBITMAP picture = id == kSegnoPicture || id == kSegnoHintPicture ? segno : coda;
            ::SendMessage(::GetDlgItem(m_hWnd, id), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        }
    }
    UpdateOk();
}

void CJumperDlg::UpdateOk()
{
    char text[JumperRecord::kTextSize] {};
    // One byte less than the zeroed buffer is asked for, so the text stays terminated.
    GetItemText(kText, text, JumperRecord::kTextSize - 1);
    EnableItem(IDOK, text[0] != 0);
}

void CJumperDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (const int button = KindButtonFor(id); button != 0) {
        CheckItem(m_checked, FALSE);
        m_checked = button;
        CheckItem(m_checked, TRUE);
        // The default texts lie in the order of the buttons: button 6 loads string 3612. This
        // replaces a text the user typed, even when the button was already checked.
        SetItemText(kText, LoadCachedString(static_cast<UINT>(kDefaultTextId + button - kFirstKind)));
    } else if (id == kFont) {
        FontSpec font = FontSpec::Load(m_record + TextJumperRecord::kTextFont);
        if (ChooseFont(font)) {
            font.Store(m_record + TextJumperRecord::kTextFont);
            FontSpec glyph = FontSpec::Load(m_record + TextJumperRecord::kGlyphFont);
            // The sign is kept at twice the text's size: a text of 12 gives a sign of 24. The
            // sign's own face and style are loaded and stored unchanged here.
            glyph.size = static_cast<int16_t>(font.size * 2);
            glyph.Store(m_record + TextJumperRecord::kGlyphFont);
        }
    } else if (id == IDOK) {
        // The old link and pass count may not fit the edited mark, so they are reset; CJumperTask
        // links the score again after writing the record.
        StoreI16(m_record + JumperRecord::kTarget, -1);
        StoreU8(m_record + JumperRecord::kPassCounter, 0);
        FontSpec glyph = FontSpec::Load(m_record + TextJumperRecord::kGlyphFont);
        // Segno and coda are drawn as characters, so the sign's font takes the music face and no
        // style whatever the record held. Its size stays.
        glyph.face = GetDefaultFonts().music.face;
        glyph.style = 0;
        glyph.Store(m_record + TextJumperRecord::kGlyphFont);
        const int kind = GetCheckedKind();
        // The offsets are reset only for a changed kind, so editing just the text or font leaves a
        // moved mark where it was.
        if (kind != LoadU8(m_record + JumperRecord::kKind)) {
            StoreU8(m_record + JumperRecord::kKind, static_cast<BYTE>(kind));
            ClearOffsets(m_record);
        }
        char text[JumperRecord::kTextSize] {};
        GetItemText(kText, text, JumperRecord::kTextSize - 1);
        CJumper::WriteText(m_record + TextJumperRecord::kText, text);
        return;
    }
    // Reached after every hit except OK, since a new kind or typed text can change whether OK may
    // be pressed.
    UpdateOk();
}
