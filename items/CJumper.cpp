/*
 * Reads and writes the record behind repeats, endings and text jumps, and finds the one an edit
 * should act on. The record's kind byte steers everything: it picks the command that Edit sends
 * and the marks that FindAtCursor accepts. SetDefaults has to run for a new record of another kind
 * than the constructor's, because the record's size depends on the kind.
 */
#include "items/CJumper.h"

#include <algorithm>
#include <cstring>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CJumper::CJumper()
{
    SetType(kJumperItem);
    SetSize(static_cast<int16_t>(JumperRecord::kCommonSize + ItemRecord::kObjectWord));
}

std::string CJumper::ReadText(const BYTE* field)
{
    const auto* text = reinterpret_cast<const char*>(field);
    // The last byte of the field is left out of the search, so a field without a NUL yields its
    // first 31 bytes.
    const void* nul = std::memchr(text, 0, JumperRecord::kTextSize - 1);
    const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text)
                                         : static_cast<size_t>(JumperRecord::kTextSize - 1);
    return std::string(text, length);
}

void CJumper::WriteText(BYTE* field, const std::string& text)
{
    // Clearing first supplies the closing NUL, as the copy stops one byte before the field's end.
    // It also wipes the tail of a longer text stored earlier.
    std::memset(field, 0, JumperRecord::kTextSize);
    std::memcpy(field, text.data(), std::min<size_t>(text.size(), JumperRecord::kTextSize - 1));
}

void CJumper::Edit()
{
    CVesDoc* doc = Current().doc;
    if (doc == nullptr) {
        return;
    }
    if (IsEndingKind()) {
        doc->DoCommand(kEditEndingCommand);
    } else if (GetKind() == kJumperRepeat) {
        doc->DoCommand(kRepeatSettingsCommand);
    } else {
        doc->DoCommand(kEditJumpCommand);
    }
}

void CJumper::SetDefaults(BYTE kind)
{
    StoreU8(Rec() + JumperRecord::kKind, kind);
    SetType(kJumperItem);
    SetSize(static_cast<int16_t>(GetMemoryItemSize(kJumperItem, kind)));
    SetPasses(1);
    SetTarget(1);
}

int32_t CJumper::SystemTop(const CBar* bar)
{
    const CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    if (line == nullptr) {
        return 0;
    }
    const CStaff* staff = line->GetStaff(line->GetFirstVisibleStaff());
    if (staff == nullptr) {
        return 0;
    }
    RECT rect;
    staff->GetStaffRect(rect);
    return rect.top;
}

CJumper* CJumper::FindAtCursor(CVesDoc* doc, CScore* score, bool ending)
{
    if (doc == nullptr || score == nullptr) {
        return nullptr;
    }
    const int bar = doc->GetCursor().bar;
    // The cursor's measure can lie outside the score; that gives no item list and so a null
    // result.
    CItemArray* items = bar >= 0 && bar < score->GetBarCount() ? score->GetBar(bar)->GetItems() : nullptr;
    if (items == nullptr) {
        return nullptr;
    }
    CJumper* first = nullptr;
    for (int i = 0; i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (item->IsRemoved() || !item->IsJumper()) {
            continue;
        }
        auto* jumper = static_cast<CJumper*>(item);
        // Kinds 9 and 10 are endings and 8 is the repeat, so without `ending` only kinds below 8
        // pass.
        if (ending ? !jumper->IsEndingKind() : jumper->GetKind() >= kJumperRepeat) {
            continue;
        }
        if (item->GetFlags() & BarItemRecord::kSelected) {
            // A selected match wins even when it comes after an unselected one.
            return jumper;
        }
        if (first == nullptr) {
            first = jumper;
        }
    }
    return first;
}

FontSpec CJumper::EndingFont()
{
    constexpr int kEndingStyle = 9;
    constexpr int16_t kDefaultPoints = 12;
    FontSpec font = GetPreferences().GetTextStyleFont(kEndingStyle);
    if (font.size <= 0) {
        font = FontSpec { GetDefaultFonts().text.face, kDefaultPoints, FontSpec::kBold, 0 };
    }
    return font;
}
