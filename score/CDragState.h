#pragma once
// What a drag task hands the dragged item while it moves and when it is dropped: whether the drag is mainly
// horizontal and whether it moved, the movement since the last call, the pointer's place and the drop modifiers.

#include <cstdint>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

struct CDragState {
    // Bit 0: the drag is mainly horizontal (decided at the first movement beyond 2 pixels).
    BYTE flags { 0 };
    bool moved { false };
    // Movement since the last call in units (vertical positive downwards), and as a position change.
    int16_t dx { 0 };
    int16_t dy { 0 };
    int16_t dpos { 0 };
    // The staff line under the pointer and the pointer itself.
    int16_t line { 0 };
    CPoint point;
    // The movement in units the item has not taken yet; the drag task gives it at every move, so it is that
    // move's change. Texts and lyrics add it to their offsets.
    int16_t xOffset { 0 };
    int16_t yOffset { 0 };
    // Set while a text's frame is resized (the press was on its edge or corner); the copy modifier of a drop.
    bool frame { false };
    bool copy { false };
    // The note and rest drags keep their own state here: the position and line the drag began with, the current
    // and target steps of a head being stepped, the clef and key to step in, and the hit head (-2: none).
    uint16_t savedPos { 0 };
    int16_t savedLine { 0 };
    int16_t step { 0 };
    int16_t targetStep { 0 };
    int16_t clef { 0 };
    int16_t key { 0 };
    int16_t hitHead { -2 };
    // The modifier keys sampled for the drag: Ctrl moves a whole item or keeps its marks, Alt changes values.
    bool ctrl { false };
    bool alt { false };
    // The dragged item's position when the drag began.
    uint16_t startPos { 0 };
    // The drag task's points (point above is the current one): the press, the previous move and the item's own
    // reference point at the press.
    CPoint down;
    CPoint previous;
    CPoint anchor;
    // Below the threshold the distance from the press in pixels, afterwards the change since the previous move.
    int16_t dxPixels { 0 };
    int16_t dyPixels { 0 };
    // Words the derived drag tasks keep their own values in; the first two are cleared at the press.
    int16_t word1 { 0 };
    int16_t word2 { 0 };
    int16_t word3 { 0 };
    int16_t word4 { 0 };
    // Bar items: the measure position under the press.
    int16_t downPos { 0 };
    // The pointer in units: page units, or for bar items the offset from the press position and the staff's
    // vertical units.
    int16_t xUnits { 0 };
    int16_t yUnits { 0 };
};

// Bit 0 of the flags: the drag is mainly horizontal.
constexpr BYTE kDragHorizontal = 0x01;
