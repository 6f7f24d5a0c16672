#pragma once
// One character placed in a measure (type 22): a character of any text font chosen in the Font Symbol dialog, a
// music-font symbol (the measure-repeat signs among them), a palette glyph or fingering letter, or a dotted
// barline, which belongs to the measure rather than to a track.

#include "draw/FontSpec.h"
#include "foundation/CommandIds.h"
#include "score/CBarItem.h"

namespace SymbolRecord {
constexpr int kXOffset = 10; // i16: 1/120 staff space
constexpr int kYOffset = 12; // i16: from the staff's reference line
constexpr int kKind = 14;    // u8: kBarline, kMusicFont, kCentred, kNoteMark
constexpr int kCode = 16;    // u8: character code or music-font symbol
constexpr int kFont = 18;    // 6-byte font record
constexpr int kStoredSize = 24;

constexpr BYTE kBarline = 0x01;
constexpr BYTE kMusicFont = 0x02;
constexpr BYTE kCentred = 0x04;
constexpr BYTE kNoteMark = 0x08;
// The barline style a barline symbol draws (dotted).
constexpr int kBarlineStyle = 5;
} // namespace SymbolRecord

class CSymbol : public CBarItem {
public:
    CSymbol();

    static constexpr unsigned kEditCommand = Cmd::kEditSymbol;

    BYTE GetKind() const { return LoadU8(Rec() + SymbolRecord::kKind); }
    void SetKind(BYTE kind) { StoreU8(Rec() + SymbolRecord::kKind, kind); }
    int GetCode() const { return LoadU8(Rec() + SymbolRecord::kCode); }
    void SetCode(int code) { StoreU8(Rec() + SymbolRecord::kCode, static_cast<BYTE>(code)); }
    FontSpec GetFont() const { return FontSpec::Load(Rec() + SymbolRecord::kFont); }
    void SetFont(const FontSpec& font) { font.Store(Rec() + SymbolRecord::kFont); }
    bool IsBarlineSymbol() const { return (GetKind() & SymbolRecord::kBarline) != 0; }
    bool IsMusicSymbol() const { return !IsBarlineSymbol() && (GetKind() & SymbolRecord::kMusicFont) != 0; }
    bool IsFontSymbol() const { return (GetKind() & (SymbolRecord::kBarline | SymbolRecord::kMusicFont)) == 0; }

    /// Operations of the item base
    void DrawShape() override;
    // Font symbols send Edit Symbol; the other kinds have nothing to edit.
    void Edit() override;
    void GetRect(CRect* rect) override;
    // Horizontal and vertical offsets by the drag; a barline symbol moves sideways only.
    void DragMove(CDragState* state) override;
    void ResolveFonts(CFontArray* table) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + SymbolRecord::kXOffset); }
    int16_t GetYOffset() override { return LoadI16(Rec() + SymbolRecord::kYOffset); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + SymbolRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + SymbolRecord::kYOffset, v); }
    // A font symbol runs from its point to the character's width right of it.
    void GetEndPoints(CPoint* start, CPoint* end) override;
    BOOL IsInTrack() override { return IsBarlineSymbol() ? FALSE : TRUE; }
    // Music-font symbols keep their height when moved elsewhere.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;

private:
    // Selects the symbol's font (the staff's music font for a music-font symbol, which is also written into the
    // record); false without an artist or staff.
    bool SelectOwnFont();
    int32_t AnchorX() const;
    int32_t AnchorY() const;
};
