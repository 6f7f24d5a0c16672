#pragma once
// The text jump marks (segno, coda, To Coda, D.S. and D.C. marks, Fine): a text over the system's top staff in
// which "#1" stands for the segno glyph and "#2" for the coda glyph. Segno and coda start at their measure's left
// edge; the marks that close a passage end flush with its right edge.

#include <string>
#include <vector>

#include "items/CJumper.h"

class CTextJumper : public CJumper {
public:
    CTextJumper();

    // Hit parts: a character of the text, the segno glyph, the coda glyph.
    static constexpr int16_t kTextPart = 4;
    static constexpr int16_t kSegnoPart = 5;
    static constexpr int16_t kCodaPart = 6;
    static constexpr int16_t kHitLevel = 2;
    static constexpr int kSegnoGlyph = 176;
    static constexpr int kCodaGlyph = 177;

    std::string GetText() const { return ReadText(Rec() + TextJumperRecord::kText); }
    void SetText(const std::string& text) { WriteText(Rec() + TextJumperRecord::kText, text); }
    // Resets the six placement offsets (text, segno and coda) to their defaults.
    void ResetOffsets();

    // One drawn piece: a run of characters, or a glyph (code 176 or 177).
    struct Piece {
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 }; // how far its box reaches up from y
        int glyph { 0 };  // 0 for a run of text
        std::string text;
    };
    // The layout of the mark in the current measure: its pieces in drawing order (the text font selected on
    // return). Empty without a measure, staff or artist.
    std::vector<Piece> LayOutText();

    /// Operations of the item base
    void Draw() override { DrawShape(); }
    void DrawShape() override;
    // Each character and glyph is hit in its own box: level 2, part 4 (text), 5 (segno) or 6 (coda).
    BOOL HitTest(int32_t x, int32_t y) override;
    void GetRect(CRect* rect) override;
    // Moves the offsets of the hit part: the text's horizontal offset and height, or a glyph's offsets.
    void DragMove(CDragState* state) override;
    void ResolveFonts(CFontArray* table) override;
    // The text defaults: offsets, the "Ending" font of the preferences, the glyph font twice its size in the
    // music face; the text is empty.
    void SetDefaults(BYTE kind) override;

private:
    // Selects the glyph font at its zoomed size.
    void SelectGlyphFont();
};
