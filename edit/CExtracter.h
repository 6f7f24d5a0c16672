#pragma once
// File > Extract Parts: the dialog that chooses which tracks are extracted, how they group into parts and whether
// a track's voices split into several parts, with the multi-measure rest limits of the parts; then the Save As step
// that names the files, and the run that plans the parts and writes one score file for each. The open score is
// only read: extraction is no task and leaves no Undo step.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "edit/CDlgGrid.h"
#include "edit/CStdDlg.h"
#include "foundation/CommandIds.h"

class CProgressDlg;
class CScore;
class CVesDoc;

// One part as the plan makes it: which score tracks and voices form it and what it is called.
struct PartPlan {
    static constexpr int kMaxTracks = 64;
    static constexpr int kVoices = 8;
    // For each score track its index in the part, -1 when it is not in the part.
    std::array<int8_t, kMaxTracks> trackMap {};
    // For each voice its voice in the part, -1 when the part leaves it out.
    std::array<int8_t, kVoices> voiceMap {};
    int16_t split { 0 };
    int16_t number { 0 };
    std::string name;
};

class CExtracter : public CStdDlg {
public:
    static constexpr UINT kTemplate = 266;
    static constexpr UINT kCommand = Cmd::kExtractParts;
    /// Control ids
    static constexpr int kGrid = 3;
    static constexpr int kGridScroll = 4;
    static constexpr int kMultiRests = 5;
    static constexpr int kMinimum = 6;
    static constexpr int kMaximum = 7;
    /// Limits of the run lengths
    static constexpr int16_t kLowestMinimum = 1;
    static constexpr int16_t kHighestMinimum = 99;
    static constexpr int16_t kLowestMaximum = 2;
    static constexpr int16_t kHighestMaximum = 999;
    static constexpr int kColumns = 4;
    static constexpr int kRowHeight = 16;
    static constexpr int kMaxSplit = 4;
    // A part file's title and part name together keep to this many characters.
    static constexpr int kMaxFileTitle = 30;

    /// One grid row
    static constexpr BYTE kExtract = 0x01;
    static constexpr BYTE kPartEnd = 0x02;
    struct Row {
        BYTE flags { 0 };
        BYTE track { 0 };
        std::string name;
        int16_t split { 0 };
    };

    explicit CExtracter(CVesDoc* doc);
    ~CExtracter() override;

    /// Hooks of the dialog
    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int value) override;
    void ApplyValue(int16_t value) override;
    int GetScrollPage(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

    /// The rows and values (open to the run and to tests)
    std::vector<Row>& Rows() { return m_rows; }
    const std::vector<Row>& Rows() const { return m_rows; }
    bool MultiRests() const { return m_multiRests; }
    void SetMultiRests(bool on) { m_multiRests = on; }
    int16_t GetMinimum() const { return m_minimum; }
    int16_t GetMaximum() const { return m_maximum; }
    void SetLimits(int16_t minimum, int16_t maximum);
    // The rows of a score as the dialog opens them: every track its own part, except that a kind-1 bracket of the
    // first system joins the staves it spans into one part; only `markedTrack`'s row is marked.
    static std::vector<Row> MakeRows(const CScore& score, int markedTrack);
    // The parts the rows make, in order, each named and numbered; the split groups whose voices hold nothing are
    // left out.
    static std::vector<PartPlan> PlanParts(const CScore& score, const std::vector<Row>& rows);

    /// Names of the files
    // The chosen path's folder and file title: the file name loses its extension and everything from its first
    // "-part" on. The folder is left as chosen, whatever it is called.
    static void SplitChosenPath(const std::string& chosen, std::string& folder, std::string& title);
    // A part name fit for a file name: path separators and characters a file name cannot hold become "_".
    static std::string FileSafeName(const std::string& name);
    // The part's file: folder, title, "-", the part name (cut so that title and name keep to 30 characters, yet
    // never below two of its characters), ".brv".
    static std::string PartFilePath(const std::string& folder, const std::string& title, const std::string& name);

    /// The run
    // Plans the parts and builds and saves each under the progress window; FALSE when a part failed or the user
    // cancelled (the parts saved before stay on the disk).
    BOOL RunExtraction();
    // Builds and saves one part: TRUE when saved or skipped by the user, FALSE when cancelled or out of memory.
    virtual BOOL ExtractPart(const PartPlan& part);
    // The progress window of the run, null outside it.
    CProgressDlg* GetProgress() const { return m_progress; }

private:
    void OnGridClick();
    // The Save As step; false when the user cancelled it.
    bool ChooseFiles();
    void ReadLimits();
    void RedrawGrid();
    bool IsRowShown(int row) const;
    RECT CellRect(int row, int column) const;
    void DrawCheck(const RECT& cell, bool checked) const;

    CVesDoc* m_doc;
    std::vector<Row> m_rows;
    bool m_multiRests { true };
    int16_t m_minimum { 2 };
    int16_t m_maximum { 999 };
    int16_t m_clickedRow { 0 };
    // Alt held at the split cell's click: the rows below take the chosen split too.
    bool m_applyToRowsBelow { false };
    CDlgGrid m_grid;
    CProgressDlg* m_progress { nullptr };
};

// The program-wide multi-measure rest limits of extracted parts: they start at a document's run limits and follow
// each extraction made with multi-measure rests.
int16_t& PartRestMinimum();
int16_t& PartRestMaximum();

// Registers dialog 266 once; false when its template cannot be read.
bool RegisterExtracterDialog();

// The opener of File > Extract Parts: runs the dialog on the document and, on OK with a track marked, the
// extraction.
void ExtractParts(CVesDoc* doc);
