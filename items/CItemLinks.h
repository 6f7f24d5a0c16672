#pragma once
// The items linked to a note (its beam, slurs and spanners, tuplets, ties, glissandos, lyrics and dynamics), each
// listed once with the track measure it lies in, for redrawing them with the note and for the measures an edit
// of the note reaches.

#include <cstdint>
#include <vector>

class CBarItem;
class CTrkBar;

class CItemLinks {
public:
    enum Kind : int16_t { kBeam, kSpanner, kTuplet, kTie, kGlissando, kLyric, kDynamic };

    struct Link {
        int16_t kind;
        CBarItem* item;
        // The head index for ties and glissandos, else 0.
        int16_t value;
        CTrkBar* trkBar;
    };

    // Adds an item not listed yet; false when it was listed already (or is null).
    bool Add(int16_t kind, CBarItem* item, int16_t value, CTrkBar* trkBar);
    const std::vector<Link>& GetLinks() const { return m_links; }
    int GetCount() const { return static_cast<int>(m_links.size()); }
    // How many links of a kind.
    int Count(int16_t kind) const;
    void Clear() { m_links.clear(); }

private:
    std::vector<Link> m_links;
};
