#pragma once
// The measuring artist: for its life the current artist draws into a context that draws nothing and keeps the
// pixels each drawing would ink, and an item that draws tags what it draws by part (InkPart). The boxes an item
// answers for its parts (its hit areas) then come from the same drawing that puts them on the page, not from a
// second copy of the placement arithmetic. Whatever was current before comes back when it ends.

#include <cstdint>
#include <vector>

#include "platform/core/CRect.h"
#include "platform/gdi/CDC.h"

class CPartBoxes {
public:
    // The parts of an item that draw on their own.
    enum Kind : int16_t { kHead, kStem, kFlag, kAccidental, kDots, kMark, kLedgers, kSlash, kParens };

    CPartBoxes();
    ~CPartBoxes();
    CPartBoxes(const CPartBoxes&) = delete;
    CPartBoxes& operator=(const CPartBoxes&) = delete;

    // The measuring pass in progress, or null.
    static CPartBoxes* Current();

    // The logical box that part (index: a head's, a mark's) inked; empty when it drew nothing.
    CRect Get(Kind kind, int index = 0) const;

    /// Recording (InkPart; a drawing surface that draws without a context reports its ink itself)
    void Enter(Kind kind, int index);
    void Leave();
    void AddInk(const RECT& rect);

private:
    struct Box {
        Kind kind;
        int index;
        CRect rect;
    };
    struct Open {
        Kind kind;
        int index;
    };
    // Adds what the context accumulated since the last take to the innermost open part.
    void TakeContextInk();
    CRect* Find(Kind kind, int index);

    std::vector<Box> m_boxes;
    std::vector<Open> m_open;
    CPartBoxes* m_previous { nullptr };
    CDC m_info;
    bool m_pushed { false };
};

// Tags what is drawn during its life as one part of the item being measured; nothing when no measuring pass is
// in progress (an item drawing on a page).
class InkPart {
public:
    InkPart(CPartBoxes::Kind kind, int index = 0);
    ~InkPart();
    InkPart(const InkPart&) = delete;
    InkPart& operator=(const InkPart&) = delete;

private:
    CPartBoxes* m_boxes;
};
