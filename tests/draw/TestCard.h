#pragma once
// The drawing layer's test card: pens, dashes, an arc, a thick curve, an arrow head, a beam, aligned text, a
// staff with a clef, heads, ledger lines and a final barline, a brace, a wavy line and a glissando, each in a
// cell of its own. Coordinates are points at 100 %; the card scales them with the artist's zoom, so the same
// card draws on screen at any zoom and through the printer artist in dots.

#include "draw/CArtist.h"
#include "draw/DrawSettings.h"

namespace TestCard {

// Cells, in points.
constexpr RECT kPens { 10, 5, 90, 36 };
constexpr int kPenRows[3] = { 10, 20, 30 };
constexpr int kPenWidths[3] = { 20, 40, 60 };
constexpr int kDashRowLong = 40;
constexpr int kDashRowShort = 50;
constexpr int kDashEnd = 100;
constexpr RECT kArc { 110, 10, 150, 50 };
constexpr POINT kCurve[4] = { { 160, 50 }, { 175, 20 }, { 205, 20 }, { 220, 50 } };
constexpr int kCurveThickness = 40;
constexpr RECT kCurveCell { 155, 12, 230, 58 };
constexpr POINT kArrowFrom { 110, 70 };
constexpr POINT kArrowTo { 160, 70 };
constexpr int kArrowSize = 10;
constexpr RECT kArrowCell { 105, 60, 165, 80 };
constexpr POINT kBeamStart { 175, 70 };
constexpr POINT kBeamEnd { 225, 62 };
constexpr int kBeamLines = 3;
constexpr RECT kBeamCell { 170, 58, 232, 80 };
constexpr int kTextSize = 12;
constexpr POINT kTextLeft { 120, 100 };
constexpr POINT kTextCentre { 170, 115 };
constexpr POINT kTextRight { 220, 130 };
constexpr RECT kTextCell { 105, 85, 235, 136 };
constexpr int kStaffLeft = 10;
constexpr int kStaffRight = 100;
constexpr int kStaffMiddle = 110;
constexpr int kSpace = 8;
constexpr int kStaffMask = 0x07C0;
constexpr int kMusicSize = 4 * kSpace;
constexpr int kStaffCheckColumn = 80; // clear of clef, heads and ledger lines
constexpr int kLedgerX = 55;
constexpr int kLedgerPos = -8;
constexpr int kBarlineWidth = 20;
constexpr int kBarlineStyle = 3; // thin then heavy
constexpr RECT kBrace { 2, 150, 8, 249 };
constexpr int kWavyLeft = 20;
constexpr int kWavyRight = 120;
constexpr int kWavyRow = 160;
constexpr POINT kGlissFrom { 20, 200 };
constexpr POINT kGlissTo { 120, 180 };
constexpr int kWidth = 240;
constexpr int kHeight = 255;

inline void Draw(CArtist& a, int textFace)
{
    auto S = [&](int v) { return a.Scale(v); };
    DrawMetrics& metrics = GetDrawMetrics();

    // The system's note metrics come first, as the page drawing sets them before items draw.
    a.SelectDorirFont(S(kMusicSize));
    a.CalcNoteMetrics(&metrics.headWidth, &metrics.stemWidth, metrics.stemThickness, 0);
    // Pens of 1, 2 and 3 points' twentieths.
    for (int i = 0; i < 3; ++i)
        a.DrawThickLine(S(kPens.left), S(kPenRows[i]), S(kPens.right), S(kPenRows[i]), S(kPenWidths[i]));
    // Dashes of both kinds.
    a.SetPenWidth(S(20));
    a.DrawDashedLine(0, S(kDashRowLong), S(kDashEnd), S(kDashRowLong), 1);
    a.DrawDashedLine(0, S(kDashRowShort), S(kDashEnd), S(kDashRowShort), 2);
    a.SetPenWidth(S(20));
    // The upper half of a circle.
    a.DrawArc(RECT { S(kArc.left), S(kArc.top), S(kArc.right), S(kArc.bottom) },
              POINT { S(kArc.right + 10), S((kArc.top + kArc.bottom) / 2) },
              POINT { S(kArc.left - 10), S((kArc.top + kArc.bottom) / 2) });
    // A thick curve.
    POINT curve[4];
    for (int i = 0; i < 4; ++i)
        curve[i] = POINT { S(kCurve[i].x), S(kCurve[i].y) };
    a.DrawCurve(curve, S(kCurveThickness), true, 0);
    // A filled arrow head and a beam.
    a.DrawArrowHead(S(kArrowFrom.x), S(kArrowFrom.y), S(kArrowTo.x), S(kArrowTo.y), S(kArrowSize));
    const POINT beamStart { S(kBeamStart.x), S(kBeamStart.y) };
    const POINT beamEnd { S(kBeamEnd.x), S(kBeamEnd.y) };
    a.DrawBeam(beamStart, beamEnd, beamStart, beamEnd, S(kBeamLines), false, false);
    // Aligned text.
    a.SetFont(textFace, S(kTextSize), 0);
    a.DrawTextLeft(S(kTextLeft.x), S(kTextLeft.y), "Left");
    a.DrawTextCentered(S(kTextCentre.x), S(kTextCentre.y), "Centre");
    a.DrawTextRight(S(kTextRight.x), S(kTextRight.y), "Flush");
    // A staff: lines, a treble clef on its G line, heads, ledger lines below and a final barline.
    metrics.staffLineThickness = 10;
    a.DrawStaffLines(S(kStaffLeft), S(kStaffMiddle), S(kStaffRight), kStaffMask, S(kSpace));
    a.SelectDorirFont(S(kMusicSize));
    a.DrawSymbol(S(kStaffLeft + 4), S(kStaffMiddle + kSpace), 128);
    a.DrawNoteHead(S(35), S(kStaffMiddle), 116, 1);
    a.DrawNoteHead(S(45), S(kStaffMiddle - kSpace / 2), 124, 1);
    a.DrawLedgerLines(S(kLedgerX), S(kStaffMiddle), kLedgerPos, S(kSpace), metrics.headWidth);
    metrics.barlineWidth = static_cast<int16_t>(S(kBarlineWidth));
    a.DrawBarline(S(kStaffRight), S(kStaffMiddle - 2 * kSpace), S(kStaffMiddle + 2 * kSpace), kBarlineStyle, 0);
    // A brace, a trill line and a slanted glissando.
    a.DrawBrace(RECT { S(kBrace.left), S(kBrace.top), S(kBrace.right), S(kBrace.bottom) });
    a.SelectDorirFont(S(kMusicSize));
    a.DrawWavyLine(S(kWavyLeft), S(kWavyRow), S(kWavyRight), S(kWavyRow), true);
    a.DrawGlissando(S(kGlissFrom.x), S(kGlissFrom.y), S(kGlissTo.x), S(kGlissTo.y), 162);
}

} // namespace TestCard
