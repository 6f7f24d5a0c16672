#pragma once
// Repeats, endings and text jumps (type 11): what changes the order in which measures are played. Kept in the
// measure's own item list and drawn above the system; the score's repeat linking fills in the targets. A plain
// jumper is a repeat (kind 8), which shows through its barline and draws nothing of its own.

#include <string>

#include "draw/FontSpec.h"
#include "foundation/CommandIds.h"
#include "items/JumperRecord.h"
#include "score/CBarItem.h"

class CBar;
class CScore;
class CVesDoc;

class CJumper : public CBarItem {
public:
    // A repeat record.
    CJumper();

    BYTE GetKind() const { return LoadU8(Rec() + JumperRecord::kKind); }
    bool IsEndingKind() const { return GetKind() == 9 || GetKind() == 10; }
    // The marks that close a passage (to coda, D.S. and D.C. kinds, Fine) align to their measure's right end.
    bool IsClosingMark() const { return GetKind() >= 2 && GetKind() <= 7; }
    int16_t GetTarget() const { return LoadI16(Rec() + JumperRecord::kTarget); }
    void SetTarget(int16_t target) { StoreI16(Rec() + JumperRecord::kTarget, target); }
    BYTE GetPasses() const { return LoadU8(Rec() + JumperRecord::kPasses); }
    void SetPasses(BYTE passes) { StoreU8(Rec() + JumperRecord::kPasses, passes); }

    // A text of a 32-byte field: up to its NUL, never more than 31 characters (a field without a NUL included).
    static std::string ReadText(const BYTE* field);
    // Writes at most 31 characters and fills the rest of the field with NULs.
    static void WriteText(BYTE* field, const std::string& text);

    // The ending (or, without `ending`, the text jump mark) of the measure the document's cursor is in that edits
    // work on: a selected one first, else the first one; null when the measure has none.
    static CJumper* FindAtCursor(CVesDoc* doc, CScore* score, bool ending);

    // The "Ending" text style of the preferences, which new marks and endings take; while it holds no size it reads
    // as the default text face at 12 points, bold.
    static FontSpec EndingFont();

    /// Operations of the item base
    // A repeat draws nothing: it shows through its barline.
    void Draw() override { DrawShape(); }
    void DrawShape() override {}
    // Sends the kind's edit command: Edit Ending, the repeat settings, or Edit Repeat for a text jump.
    void Edit() override;
    BOOL CanMoveInTime() override { return FALSE; }
    // Jumpers belong to the whole system, not to a track.
    BOOL IsInTrack() override { return FALSE; }

    /// Own virtual operation
    // Kind, type, record size for the kind, pass mask (or repeat count) 1 and target (or span) 1.
    virtual void SetDefaults(BYTE kind);

    static constexpr unsigned kEditEndingCommand = Cmd::kEditEnding;
    static constexpr unsigned kEditJumpCommand = Cmd::kEditJump;
    static constexpr unsigned kRepeatSettingsCommand = Cmd::kEditRepeat;

protected:
    // Horizontal offsets of jumpers are page units (1/20 point at the view's zoom), whatever staff is current.
    int32_t PageToPixels(int32_t units) const { return CScoreItem::ScaleToView(units) / 20; }
    int32_t PixelsToPage(int32_t pixels) const { return CScoreItem::ScaleFromView(pixels * 20); }
    // The y of the top of the current system: the top line of its first visible staff.
    static int32_t SystemTop(const CBar* bar);
};
