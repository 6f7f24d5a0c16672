#pragma once
// The score of one document: a small header of counts and defaults, the arrays of tracks, pages, systems, measures,
// page texts, lyric lines and fonts, the device and patch tables, and one list of track measures for each of at most
// 64 tracks. Record addresses are valid only until their array changes: fetch elements through the score again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "score/ScoreHeader.h"

class CBar;
class CBarArray;
class CDevices;
class CFile;
class CFontArray;
class CLine;
class CLineArray;
class CLyricArray;
class CLyricLine;
class CPage;
class CPageArray;
class CPageText;
class CPageTextArray;
class CPatchTable;
class CTrack;
class CTrackArray;
class CTrkBar;
class CTrkBarArray;
class CVesDoc;
struct CScoreCursor;

class CScore {
public:
    // An empty score of the document: counts 0, empty arrays, 64 empty track-measure lists, the header defaults.
    explicit CScore(CVesDoc* doc);
    ~CScore();
    CScore(const CScore&) = delete;
    CScore& operator=(const CScore&) = delete;

    CVesDoc* GetDocument() const { return m_doc; }
    // The id records keep to find their score again.
    uint32_t GetId() const { return m_id; }

    /// Header
    BYTE* Header() { return m_header; }
    const BYTE* Header() const { return m_header; }
    int16_t GetTrackCount() const;
    int16_t GetPageCount() const;
    int16_t GetLineCount() const;
    int16_t GetBarCount() const;
    // Sets the header's four counts from the arrays.
    void SyncCounts();

    /// Arrays
    CTrackArray* GetTrackArray() const { return m_tracks.get(); }
    CPageArray* GetPageArray() const { return m_pages.get(); }
    CLineArray* GetLineArray() const { return m_lines.get(); }
    CBarArray* GetBarArray() const { return m_bars.get(); }
    CPageTextArray* GetPageTextArray() const { return m_pageTexts.get(); }
    CLyricArray* GetLyricArray() const { return m_lyrics.get(); }
    CFontArray* GetFontArray() const { return m_fonts.get(); }
    CDevices* GetDeviceTable() const { return m_devices.get(); }
    CPatchTable* GetPatchTable() const { return m_patches.get(); }
    // Track t's list of track measures (t 0-63), null outside.
    CTrkBarArray* GetTrkBarArray(int track) const;

    /// Elements (no range check: callers keep indices below the counts)
    CBar* GetBar(int i) const;
    CLine* GetLine(int i) const;
    CPage* GetPage(int i) const;
    CTrack* GetTrack(int i) const;
    CPageText* GetPageText(int i) const;
    CTrkBar* GetTrackBar(int track, int bar) const;
    // Lyric line i, or null when i is not below the count.
    CLyricLine* GetLyricLine(int i) const;
    int16_t GetPageTextCount() const;
    void RemovePageText(int i);
    // Appends a copy of a page-text record (its length from its own size field); null when memory runs out.
    CPageText* AddPageText(const void* record);
    // Inserts an empty track measure for track t at measure j; FALSE when the list cannot grow.
    BOOL InsertTrackBar(int track, int bar);
    BOOL RemoveTrackBar(int track, int bar);
    static void SetTrkBarTrack(CTrkBar* trkBar, BYTE track);
    static void SetTrkBarMeasure(CTrkBar* trkBar, uint16_t bar);

    /// Queries
    // TRUE when the document's cursor works on every voice or on voice v.
    BOOL IsCurrentVoice(int voice) const;
    // The number of measures that fit in `time` ticks from the start; past the end the last measure's length keeps
    // counting. A measure of no length ends the count.
    int32_t TimeToBar(int32_t time) const;
    // The start time in ticks of measure i: the played lengths of the measures before it. Past the last measure the
    // last one's length keeps counting; 0 for a score without measures.
    int32_t GetBarStartTime(int bar) const;
    // Fills the cursor for a point on its page: the nearest visible staff with its system and track, the staff step
    // there and the measure under x (score/CLineHit.cpp). FALSE (cursor unchanged) when the page shows no staff.
    BOOL FindStaffAt(int32_t x, int32_t y, CScoreCursor* cursor) const;
    // The play position: measure (below the measure count), beat (tick / the measure's beat length) and tick.
    void GetPlayPosition(int16_t* bar, int16_t* beat, int32_t* tick) const;

    /// Passes
    // Numbers every array's elements, links pages, systems and measures to the score and measures to their
    // systems, gives each track measure its track and measure number and re-links every measure's items.
    void Relink();
    // From measure `from` on: re-links each measure's items (its tempo from a tempo mark at time 0); with
    // recalcMargins also its margins.
    void UpdateSignatures(int from, BOOL recalcMargins);
    void CarryStartSignatures();
    // Carries track t's clef and key from where measure `from` begins to where measure `to` begins.
    void CarrySignature(int track, int from, int to, int16_t* clef, int16_t* key);

    // Lets every record of the measures, page texts, lyric lines and track measures map its font numbers through
    // the score's font table.
    void ResolveFonts();

    /// Layout passes (score/CScoreLayout.cpp)
    // Natural widths of the measures and their breaks into systems from the cursor's system on; false when memory
    // runs out or a system cannot be added.
    bool RecalcLayout();
    // The same from system `fromLine` on.
    bool RecalcLayout(int fromLine);
    // Lays the systems out on pages from page p on, keeping each system's measure count; with mendOverflow false
    // a page its systems overrun is left for a later page fill to mend.
    bool RewrapFromPage(int page, bool mendOverflow = true);
    void FitPageHeight(bool notify);
    bool FixPageOverflow(int page);
    // Pages from p on whose systems run past the bottom: the paper grows, or systems move on, as the preferences say.
    void MendPageOverflow(int page);
    bool MovePageBreak(int page, bool pull);

    /// Measures, systems and pages (score/CScoreStructure.cpp)
    CLine* AddSystem(int page, BOOL fit);
    CLine* InsertSystemRecord(int index);
    void RemoveSystem(int index);
    CBar* InsertBar(int index);
    CBar* AddBar(int index);
    CBar* AppendBar(BOOL redraw);
    // After measures were appended behind the one that was last: a final barline it ended with moves to the new
    // last measure (the former last gets a plain one) and the pages are laid out again.
    void CarryFinalBarline(int formerLast);
    void DeleteBar(int index);
    CPage* InsertPageRecord(int page);
    CPage* AddPage(int page);
    BOOL InsertPage(int page, BOOL after);
    BOOL ReflowPages();
    // ReflowPages' page p, holding the systems from `first` on, of which `taken` fit above limit (pixels) out of
    // `trial` placed: how many fit once its staves stand closer; the page keeps the narrower spacing only when one
    // more fits.
    int TightenPage(int p, int first, int trial, int taken, int32_t limit);
    void ResetPageSpacing();
    BOOL RelayoutPages();
    void FitPagesToPaper();
    // Each system's first measure from the counts before it, each page's first system likewise.
    void DeriveFirsts();

    /// Multi-measure rests (score/CScoreMultiRest.cpp)
    void BuildMultiRests(int first, int count, const void* item);
    bool MakeMultiRest(int first, int end, const void* item);
    // Has the document's running edit save a measure and its track measures, once, before it changes them.
    void SaveForRunningEdit(int bar);

    /// Score-wide operations (score/CScoreOps.cpp)
    bool BuildStructure(int bars, int tracks);
    // The score of a new document: a page of measures (the document's measures per system times systems per
    // page) on two tracks, the first system indented for the staff names, page 0 current. False when an array
    // cannot grow.
    bool BuildNewScore();
    // Removes the bracket in one slot of a staff on every system: the slots behind it move up on each staff the
    // bracket spans, then every system's indent is worked out again.
    void RemoveBracket(int slot, int16_t staff);
    bool ApplyInstrument(int x, int y, int track);
    void MoveTrack(int from, int to);
    // Inserts the tracks of a staff-type code at index (0-3 a staff with clef 0-3, 4 percussion, 5 tablature of six
    // lines, four under a bass staff, at 5/4 of the staff above or 125 %; 6 a piano pair, treble and bass joined by a brace
    // and their barlines; 7 a treble melody staff over such a pair) with their track measures and a staff on every system. Brackets over
    // the point grow and lyric lines follow their tracks. False, with nothing changed, when memory runs out or the
    // score would pass 64 tracks.
    bool InsertTracks(int index, int type);
    // Deletes a track with its track measures, its staff on every system and its lyric lines. False (nothing
    // changed) for a track that does not exist or the score's only track.
    bool DeleteTrack(int index);
    // How many tracks InsertTracks makes for a staff-type code (0 for a code it does not know).
    static int CountTracksOfType(int type);
    void LinkRepeats();
    bool IsShownTransposed() const;
    void ToggleTracksTransposed();
    // Exchanges two tracks: their track records, their track-measure lists and their staff on every system. The
    // brackets and the staves' places on the system (gap, reference line, rectangle) stay on the staff positions,
    // and each record keeps its array header. False (nothing changed) for a track that does not exist or twice the
    // same one.
    bool SwapTracks(int first, int second);
    // Exchanges the track-measure lists of two tracks, each record taking its new track number (a part of
    // SwapTracks that the swap's undo repeats).
    void SwapTrackMeasures(int first, int second);
    void SetTrackTransposed(int track, bool on);
    // An ottava over measures startBar..endBar of a track, one linked record per measure; 0 when a record cannot
    // be inserted.
    struct OttavaSpec {
        int kind { 0 }; // 0 up an octave, 1 down an octave, 2 up two octaves
        int16_t yOffset { -720 };
        int16_t continuation { 0 };
        bool longText { true };
        bool line { true };
        bool dashed { true };
        bool repeatText { false };
    };
    int AddOttava(int startBar, uint16_t startPos, int endBar, uint16_t endPos, int track, const OttavaSpec& spec);
    int16_t CountLyricVerses();
    void UpdatePlayingTracks();

    /// Exchanges for undo: the score takes `other`'s array and gives its own back in it
    void ExchangeTrackArray(std::unique_ptr<CTrackArray>& other);
    void ExchangePageArray(std::unique_ptr<CPageArray>& other);
    void ExchangeLineArray(std::unique_ptr<CLineArray>& other);
    void ExchangeBarArray(std::unique_ptr<CBarArray>& other);
    void ExchangePageTextArray(std::unique_ptr<CPageTextArray>& other);
    void ExchangeLyricArray(std::unique_ptr<CLyricArray>& other);
    void ExchangeTrkBarArray(int track, std::unique_ptr<CTrkBarArray>& other);

    /// File chunks ("SCOR" and the arrays in their order)
    // Prepares the device and patch tables, then writes the chunks.
    void WriteChunks(CFile& file);
    // The same chunks as they stand, without preparing the tables or deriving the counts first: what an edit left,
    // compared with what it found, changes nothing in the score.
    void WriteContent(CFile& file) const;
    // Reads the chunks into this (empty) score, checks every count against the header and runs the renumbering
    // and signature passes. A damaged score is refused with error 101.
    void ReadChunks(CFile& file);
    // After the whole file is read: the device and patch remap, then the missing-device check for `source`.
    void FinishRead(const char* source = nullptr);

    /// Devices and patches
    // Marks the devices and patches the tracks and patch-change expressions use, adds those missing from the
    // tables, and drops the others.
    void PrepareTables();
    // Moves voices whose stored port name is found on this machine under another id to that id.
    void RemapDevices();
    // Voices whose port this machine lacks take their instrument's settings, or the remapping port of the
    // preferences, or the user is told: once for a file (`source`, null for none) and the same ports missing; a file
    // that lacks other ports than when last told is told again.
    void CheckMissingDevices(const char* source = nullptr);
    // The text of a port and channel (channel -1: the port alone). A port this machine lacks is named from the
    // device table (TRUE); otherwise the MIDI setup names it (FALSE).
    BOOL GetDeviceName(int16_t port, int16_t channel, char* text, size_t size) const;
    // The text of a patch on a port and channel.
    void GetPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size) const;

private:
    std::string MissingDeviceNames() const;
    void TellMissingDevices(const char* source) const;
    // Gives every track measure of the tracks from `from` on its list's track number.
    void RenumberTrackMeasures(int from);
    // The new tracks' measure lists take their places among the `count` old tracks' lists, from index on.
    void PlaceTrackMeasureLists(int index, int count, int added, std::vector<std::unique_ptr<CTrkBarArray>>& lists);
    void ReadArrays(CFile& file);
    void CheckCounts() const;
    // Calls visit(port, channel, patch) for each patch a track voice or a patch-change expression uses.
    template <class Visit> void ForEachUsedPatch(Visit visit) const;
    template <class Visit> void ForEachPatchChange(Visit visit) const;
    void MarkPatch(int16_t port, int16_t channel, int32_t patch);

    BYTE m_header[ScoreHeader::kSize] {};
    CVesDoc* m_doc { nullptr };
    uint32_t m_id { 0 };
    std::unique_ptr<CTrackArray> m_tracks;
    std::unique_ptr<CPageArray> m_pages;
    std::unique_ptr<CLineArray> m_lines;
    std::unique_ptr<CBarArray> m_bars;
    std::unique_ptr<CPageTextArray> m_pageTexts;
    std::unique_ptr<CLyricArray> m_lyrics;
    std::unique_ptr<CFontArray> m_fonts;
    std::array<std::unique_ptr<CTrkBarArray>, ScoreHeader::kMaxTracks> m_trkBars;
    std::unique_ptr<CDevices> m_devices;
    std::unique_ptr<CPatchTable> m_patches;
};

// The program-wide defaults the header copies at creation (three 6-byte values).
BYTE* GetScoreDefaults();
