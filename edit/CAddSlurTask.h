#pragma once
// The Notes commands that join the selected notes with one two-ended item: a slur, a group (parentheses, brace or
// bracket), a pedal line or a guitar barre. The walk collects the first and the last note of the selection and the
// highest and lowest lines over all of them; the item is then built in a buffer of the task and inserted into the
// first note's track measure. The barre task also edits the settings of a barre in place.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "platform/core/WinTypes.h"
#include "score/CCruise.h"

class CRawHead;
class CTieType;

class CAddSlurTask : public CCruise {
public:
    static constexpr uint32_t kSlurCommand = Cmd::kSlur;
    static constexpr uint32_t kDottedSlurCommand = Cmd::kDottedSlur;
    static constexpr int kBufferSize = 1024;

    CAddSlurTask() = default;

    void Execute() override;
    void CruiseSelection() override;
    void ProcessItem() override;

    /// Virtual operations added by the spanner inserts (slot order)
    // Builds the new item in the buffer.
    virtual void CreateSpanner();
    // The curve's side and the start at the first note.
    virtual void AttachStart();
    // The end at the last note, when there is one.
    virtual void AttachEnd();
    // Lines, offsets and the curve's shape.
    virtual void ShapeSpanner();

    /// What the walk collected (for the caller and tests)
    int16_t GetNoteCount() const { return m_noteCount; }
    CTieType* GetSpanner() { return reinterpret_cast<CTieType*>(m_buffer); }

protected:
    // Collects a note (or, with rests, a rest) of the voice walked: first and last item, stem counts, last line.
    void Collect(CRawHead* item);
    // The document cursor's place as a click location for the new item's InitAtLocation.
    void InitAtCursor();
    // The bar distance from the first to the last collected item.
    int16_t BarSpan() const;
    bool IsGraceStart() const;

    int16_t m_highLine { -32767 };
    int16_t m_lowLine { 32767 };
    int16_t m_stemDown { 0 };
    int16_t m_stemUp { 0 };
    int16_t m_noteCount { 0 };
    int16_t m_lastLine { 0 };
    CRawHead* m_first { nullptr };
    CRawHead* m_last { nullptr };
    CTrkBar* m_firstTrkBar { nullptr };
    CTrkBar* m_lastTrkBar { nullptr };
    bool m_curveAbove { false };
    alignas(8) BYTE m_buffer[kBufferSize] {};
};

// Parentheses, brace or bracket (option 0, 1, 2) beside the selected heads.
class CAddGroupTask : public CAddSlurTask {
public:
    static constexpr uint32_t kParenthesesCommand = Cmd::kAddParentheses;
    static constexpr uint32_t kBraceCommand = Cmd::kAddBrace;
    static constexpr uint32_t kBracketCommand = Cmd::kAddBracket;

    void ProcessItem() override;
    void CreateSpanner() override;
    void ShapeSpanner() override;
};

// A bend between the first and last note; made by no command of its own, the base of the pedal and barre.
class CAddBendTask : public CAddSlurTask {
public:
    void CreateSpanner() override;
    void ShapeSpanner() override;
};

// A full (option 0) or half (1) pedal line under the selected notes and rests.
class CAddPedalTask : public CAddBendTask {
public:
    static constexpr uint32_t kFullCommand = Cmd::kAddFullPedal;
    static constexpr uint32_t kHalfCommand = Cmd::kAddHalfPedal;

    void ProcessItem() override;
    void CreateSpanner() override;
    void ShapeSpanner() override;
};

// The barre settings, one record for every barre task while the program runs.
struct CBarreSettings {
    uint16_t type { 0 };      // 0..2: the "1/2 II", "1/2 BII", "1/2 CII" forms
    uint16_t lineStyle { 0 }; // 0 solid, 1 dashed, 2 dotted
    uint16_t brackets { 0 };  // 0/1
    uint16_t fret { 0 };      // 1..31; 0 until the first barre is made
    uint16_t amount { 0 };    // 0..5
};
CBarreSettings& BarreSettings();

// A guitar barre over the selected notes; option -1 edits the selected barre at the cursor instead.
class CAddBarreTask : public CAddBendTask {
public:
    static constexpr uint32_t kEditCommand = Cmd::kEditBarre;

    BOOL DoDialog() override;
    void Execute() override;
    void CreateSpanner() override;
    void AttachStart() override;

private:
    // Writes the settings record into a barre.
    static void StoreSettings(CTieType* barre);
};
