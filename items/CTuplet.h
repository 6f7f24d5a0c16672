#pragma once
// A tuplet item is the bracket or curve and the number over the members of a tuplet;
// the members carry its musical effect.

#include "foundation/CommandIds.h"
#include "items/CTieType.h"

// The block a tuplet is made from.
struct TupletTemplate {
    static constexpr int16_t kNoLine = static_cast<int16_t>(0x8001);
    BYTE ratio { 0 };       // bit 0: show the ratio
    BYTE bracketSide { 1 }; // the first note's stem direction (1 up)
    BYTE unitValue { 0 };
    int16_t height { 120 };
    int16_t style { 3 }; // 0 number only, 1 curve, 2 curve blanked, 3 bracket, 4 bracket blanked
    int16_t first { 3 };
    int16_t second { 2 };
    uint16_t voice { 0 };
    uint16_t time { 0 };
    uint16_t startPos { 0 };
    int16_t startLine { 0 };
    int16_t startStaff { 0 };
    uint16_t endPos { 0 };
    int16_t endLine { 0 };
    int16_t endStaff { 0 };
};

class CTuplet : public CTieType {
public:
    CTuplet();
    // The bracket height's sign is the tuplet's direction.
    BOOL IsUpward() override { return LoadI16(Rec() + TupletRecord::kHeight) >= 0; }
    // A tuplet belongs to its members' times: a drag changes only its offsets.
    BOOL CanMoveInTime() override { return FALSE; }
    BYTE GetFirstNumber() const { return LoadU8(Rec() + TupletRecord::kFirstNumber); }
    BYTE GetSecondNumber() const { return LoadU8(Rec() + TupletRecord::kSecondNumber); }
    BYTE GetStyle() const { return LoadU8(Rec() + TupletRecord::kStyle); }

    // Fills the record from a template: place, ends, height, style, numbers and offsets.
    void InitTuplet(TupletTemplate t);
    // The default tuplet number a Notes > Group command sets: Triplet 3, Quintuplet 5, Septuplet 7, else 3.
    static bool SetTupletFromCommand(int commandId);
    static int GetDefaultNumber();
    // The text the tuplet shows: its first number, and with the ratio a blank and the second.
    static void FormatNumber(int first, int second, bool ratio, char* text, int size);

    /// Spanner operations
    // Five points: hook, bracket start, bracket end, hook, and the number's place.
    int GetPoints(POINT* points) override;
    void DrawCurve(const POINT* points, int count) override;
    int PointCapacity() override { return 5; }
    void GetRect(CRect* rect) override;
    // The box the number's text takes as drawn (empty without a number).
    void GetNumberRect(CRect* rect);
    // Handles 0-4 are the points (the number's also a space-wide box above it); the bracket line or the curve hits
    // the whole tuplet. A number-only tuplet is hit by its handles alone.
    BOOL HitTest(int32_t x, int32_t y) override;
    void DragMove(CDragState* state) override;
    // Argument -1 recomputes the lines on the present side; anything else turns the tuplet over first.
    void Flip(int16_t how) override;
    // Its members lose their bracketed flag (those inside another tuplet's range excepted), their beams are marked
    // for regrouping, and the voice's tuplets are rebuilt without it.
    void Delete() override;

    static constexpr int kTripletCommand = Cmd::kTriplet;
    static constexpr int kQuintupletCommand = Cmd::kQuintuplet;
    static constexpr int kSeptupletCommand = Cmd::kSeptuplet;
};

// Fills a template from the notes and rests to be bracketed (null entries skipped) and marks each a bracketed member
// carrying the template's two numbers. With no note among them the lines stay 0; with no members the template
// keeps its numbers and a unit value of 0.
void SetupTupletSpan(CBarItem** members, int count, TupletTemplate* t);
