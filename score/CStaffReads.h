#pragma once
// Which staves of a system the measuring of one staff's items reads. An item is measured from its own staff, and
// some from others too (a head on the staff below, a beam across staves, a mark between the system's outer lines).
// Parting the staves of a system moves some of them: a staff's rectangles measured before stay right, moved by the
// same distance, when no staff its items read moved by another distance. While one is listening, the system hands
// out each staff asked for by index and notes it; anything that reads more (its staff array, its rectangle, its
// first or last visible staff, or another system's staves) counts as reading every staff.

#include <vector>

class CLine;

class CStaffReads {
public:
    // Listens to what the items of `line` read on this thread, in the windows opened, until destroyed (only the
    // innermost one listens).
    explicit CStaffReads(const CLine* line);
    ~CStaffReads();
    CStaffReads(const CStaffReads&) = delete;
    CStaffReads& operator=(const CStaffReads&) = delete;

    // Whether the items read more than single staves, and the staves they read by index (unordered, repeats kept
    // out).
    bool ReadAll() const { return m_all; }
    const std::vector<int>& Staves() const { return m_staves; }

    // What a system hands out while one listens (the system's own methods call these).
    static void NoteStaff(const CLine* line, int index);
    static void NoteWhole(const CLine* line);

    // The reads are noted only inside a window, which the measuring opens around each item it asks (the
    // measuring itself reads the system for its own ends). A Window lasts its scope.
    class Window {
    public:
        Window();
        ~Window();
        Window(const Window&) = delete;
        Window& operator=(const Window&) = delete;

    private:
        bool m_wasOpen;
    };

private:
    const CLine* m_line;
    CStaffReads* m_outer;
    bool m_all { false };
    std::vector<int> m_staves;
};
