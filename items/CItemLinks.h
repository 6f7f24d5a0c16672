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

    // The list holds this many links; a note with more is gone through in rounds by its callers.
    static constexpr int kCapacity = 256;

    // Adds an item not listed yet; false when it was listed already, is null or the list is full.
    bool Add(int16_t kind, CBarItem* item, int16_t value, CTrkBar* trkBar);
    const std::vector<Link>& GetLinks() const { return m_links; }
    int GetCount() const { return static_cast<int>(m_links.size()); }
    bool IsFull() const { return GetCount() >= kCapacity; }
    // How many links of a kind.
    int Count(int16_t kind) const;
    void Clear() { m_links.clear(); }

private:
    std::vector<Link> m_links;
};
