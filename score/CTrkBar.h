#pragma once
// One track's part of one measure: every item of that track in that measure, kept as memory-form records back to
// back in one growable buffer closed by the end record. Live records stay in ascending time order; removal is
// two-phase (a flag, then a purge). A record address is valid only until the next change of the buffer.

#include <array>
#include <iterator>
#include <vector>

#include "score/CArrayItem.h"
#include "score/CItemBuffer.h"
#include "score/MeterRecord.h"
#include "score/TrkBarRecord.h"

class CBar;
class CBarItem;
class CLine;
class CPage;
class CRawNote;
class CRest;
class CScore;
class CStaff;
class CTrack;
class CTieType;
struct CScoreCursor;

// Note count and average staff line of each voice, and how many voices have notes.
struct VoiceUsage {
    int16_t voicesInUse { 0 };
    struct Voice {
        int16_t count { 0 };
        int16_t line { 0 };
    } voices[8];
};

// A performed note waiting to be put into a track measure as a raw note.
struct PendingNote {
    int32_t time { 0 };   // ticks from the measure's start
    int32_t length { 0 }; // played length in ticks
    BYTE voice { 0 };
    BYTE pitch { 60 }; // sounding MIDI key
    BYTE velocity { 64 };
    BYTE releaseVelocity { 64 };
    // The measure is known to hold no beam or tuplet yet (an import placing the notes of a new score): the note's
    // first stem then has nothing that follows it to mark, and the measure is not searched for such.
    bool noBeamsOrTuplets { false };
};

// Where a tie chain starts and ends: measure index and time in ticks from that measure's start (the end time is
// where the last tied note stops sounding).
struct TieChainSpan {
    int16_t startBar { 0 };
    int32_t startTime { 0 };
    int16_t endBar { 0 };
    int32_t endTime { 0 };
};

class CTrkBar : public CArrayItem {
public:
    // The live items of a track measure in buffer order, for a range-for:
    //     for (CBarItem* item : trkBar->LiveItems()) ...
    // The walk keeps its place as an offset into the buffer and fetches the record again at every step, so the
    // body may change, grow or mark removed the item in hand and insert records behind it, even when the buffer
    // moves. Records inserted in front of the item in hand, a purge or a sort during the walk shift the place.
    // Nothing is cleared on the way. The track measure record itself must stay where it is.
    class LiveRange {
    public:
        class Iterator {
        public:
            using value_type = CBarItem*;
            using difference_type = std::ptrdiff_t;

            Iterator() = default;
            CBarItem* operator*() const { return m_trkBar != nullptr ? m_rec : nullptr; }
            // Inline: walks are much of an import's and a layout's time.
            Iterator& operator++();
            void operator++(int) { ++*this; }
            bool operator==(std::default_sentinel_t) const { return m_trkBar == nullptr; }

        private:
            friend class LiveRange;
            Iterator(const CTrkBar* trkBar, uint32_t offset);
            // Moves on to the first live record at or after the place; at the end record the walk ends.
            void SkipRemoved();
            // The first live record at or after `offset` in a buffer whose first record is `data` (as the buffer
            // answers it now), `offset` moved on to it; null at the end record or where the list is not sound.
            static CBarItem* FirstLiveFrom(const CItemBuffer& buffer, BYTE* data, uint32_t& offset)
            {
                for (;;) {
                    if (!buffer.ContainsAt(data, offset)) {
                        return nullptr;
                    }
                    BYTE* rec = data + offset;
                    if (::IsEndRecord(rec)) {
                        return nullptr;
                    }
                    if (!::IsRemovedRecord(rec)) {
                        return reinterpret_cast<CBarItem*>(rec);
                    }
                    offset += static_cast<uint32_t>(::RecordSize(rec));
                }
            }

            const CTrkBar* m_trkBar { nullptr };
            uint32_t m_offset { 0 };
            // The live record the last move stopped at: nothing runs between a move and reading it.
            CBarItem* m_rec { nullptr };
        };

        explicit LiveRange(const CTrkBar* trkBar) : m_trkBar(trkBar) {}
        Iterator begin() const { return Iterator(m_trkBar, 0); }
        std::default_sentinel_t end() const { return {}; }

    private:
        const CTrkBar* m_trkBar;
    };

    // An empty track measure record with no buffer.
    CTrkBar();

    uint16_t GetMeasure() const { return GetLink(); }
    BYTE GetTrackIndex() const { return LoadU8(Rec() + TrkBarRecord::kTrack); }
    uint32_t GetByteCount() const { return Buffer().GetByteCount(); }

    /// Construction and storage
    // Sets the track and measure, forgets any buffer without freeing it and appends the end record.
    bool InitEmpty(BYTE track, uint16_t measure);
    // Makes target a copy of this track measure with its own buffer; false (target unchanged) when memory runs out.
    bool CloneInto(CTrkBar* target);
    // Frees the block when asked; always clears the block, the address and the byte count.
    void ReleaseBuffer(bool free);

    /// Records in the buffer
    // The first record, null while there is no buffer.
    CBarItem* GetItemBuffer() const;
    // Whether a record lies in this track measure's buffer.
    bool HoldsRecord(const CBarItem* record) const;
    CBarItem* NewItem(int16_t time, int size);
    // `searchFrom`: where the search for the record's place may start (see CItemBuffer::InsertAt).
    CBarItem* AddNewItem(BYTE type, int16_t time, uint32_t searchFrom = 0);
    // Inserts a byte copy of record at the place for its own time; the record may lie in this very buffer.
    CBarItem* InsertItem(const CBarItem* record);
    CBarItem* ResizeItem(CBarItem* record, int delta);
    CBarItem* DuplicateItem(CBarItem* record);
    // Grows a note by count heads copied from heads (zeroed when null), moving its marks up behind them.
    CRawNote* AddHeads(CRawNote* note, int count, const BYTE* heads);
    // Drops every record flagged removed, clears the part-selected mark everywhere and resizes records whose
    // contents need another size.
    void PurgeDeleted();
    // Restores ascending time order; at equal times clefs and ottavas, then other items, then notes and rests.
    void SortItems();
    // A new block of pointers to the live records other than MIDI data, in drawing order; answers their count,
    // or -1 when memory runs out. The caller frees the block.
    int GetSortedItems(HGLOBAL* block);
    int CountRecords() const;
    int CountParts() const;

    /// Queries by voice and time
    int32_t GetVoiceEndBefore(BYTE voice, uint16_t position);
    bool CheckVoiceSpan(BYTE voice, int32_t start, int32_t length);
    int16_t GetVoiceUsage(VoiceUsage* table);
    // Whether notes of two voices or more stand here (GetVoiceUsage's count of two or more), found without
    // counting them all.
    bool HasNotesInTwoVoices();

    // The clef kind and key in force at a position: the last clef change and key signature of this track measure
    // at or before it. On entry clef and key hold those in force at the measure's start, which the track and
    // the measures before this one give.
    void GetClefAndKeyAt(uint16_t pos, int16_t* clef, int16_t* key) const;
    // The clef kind and key in force where this track measure starts: the last clef change and key signature of
    // the track's earlier measures, else the track's staff on the first system, else the track's clef and C.
    void GetStartClefAndKey(int16_t* clef, int16_t* key) const;
    // While one lives, GetStartClefAndKey answers for its score from a table a track, made once by carrying the
    // clef and key forward measure by measure, instead of walking back through the earlier measures for every call
    // (quadratic in a long track). Its owner changes no clef or key signature of the score meanwhile: filling
    // measures with notes, transcribing and rebuilding beat charts do not.
    class StartClefKeyCache {
    public:
        explicit StartClefKeyCache(const CScore* score);
        ~StartClefKeyCache();
        StartClefKeyCache(const StartClefKeyCache&) = delete;
        StartClefKeyCache& operator=(const StartClefKeyCache&) = delete;

    private:
        friend class CTrkBar;
        struct Entry {
            int16_t clef;
            int16_t key;
            bool changesHere; // the measure holds a clef or key signature
        };
        const CScore* m_score;
        StartClefKeyCache* m_outer;
        std::vector<std::vector<Entry>> m_tracks;
    };
    // The clef kind and key in force at a position, counted from the track's start.
    void GetClefAndKeyInForce(uint16_t pos, int16_t* clef, int16_t* key) const;

private:
    // GetStartClefAndKey, and whether the measure may change clef or key itself (false only when the table knows).
    void StartClefAndKey(int16_t* clef, int16_t* key, bool* changesHere) const;
    // The clef and key GetStartClefAndKey starts from before the earlier measures are looked at.
    void GetTrackStartClefAndKey(int16_t* clef, int16_t* key) const;

public:
    /// Notes (CTrkBarNotes.cpp)
    // Gives every visible head on this track's staff (and on the staves its cross-staff heads reach) the accidental
    // it needs against the key and the earlier accidentals of its line in the measure; notes that changed are laid
    // out again.
    void UpdateAccidentals();
    // After a clef change at a position: moves the heads of the notes from there on, up to the track's next clef
    // change, from the lines the former clef kind gave them to those of the clef now in force (pitches stay); key
    // changes on the way take that clef and the accidentals of every measure touched are worked out again. A
    // percussion or tablature track is left as it is.
    void ApplyClefChange(uint16_t pos, int oldClef);
    // Moves a clef change of this track measure to another time and position: every note whose clef in force changes
    // moves its heads to the lines of the new clef (pitches stay), here and in the following measures up to the track's
    // next clef change; key changes take the clef now in force. Answers the clef's record at its new place.
    CBarItem* MoveClefChange(CBarItem* clef, uint16_t time, uint16_t pos);
    // The last measure up to which a change of a type (clef or key) at a position governs: the measure before the
    // track's next change of that type (its own when that lies later in it), else the score's last measure.
    int16_t FindChangeEnd(BYTE type, uint16_t pos) const;
    // Lays out again every note of the voice at or after the position.
    void LayoutNotesFrom(BYTE voice, uint16_t pos);
    // Sets a key change at the measure's start: earlier key signatures there are removed, the new one shows the
    // sounding key moved by the track's transposition while the track is shown transposed, the notes up to the
    // next key change are re-spelt (direction 0) or moved (+1, -1) from the old key, and on the first measure the
    // track's staves take the key. Null when the record cannot be inserted.
    CBarItem* SetKeySignature(int soundingKey, int direction, bool beforeBarline, int cancellation, bool warning);

    /// Context
    // Makes this track measure current for drawing, layout and editing code, and with it its track, its measure
    // (and through it the system, page, score and document) and the track's staff on that system.
    void SetContext();
    /// Its places in the score, found through the score that owns the record (null when none does)
    CScore* FindScore() const;
    CBar* GetBar() const;
    CLine* GetLine() const;
    CPage* GetPage() const;
    int16_t GetPageIndex() const;
    CStaff* GetStaff() const;
    CTrack* GetTrack() const;
    bool IsFirstInLine() const;
    bool IsLastBar() const;
    // The measure's length and pickup gap in ticks, its start time in the score (0 when no score holds the record),
    // and the 0 to 1024 position of a time in it.
    uint16_t GetBarLength() const;
    uint16_t GetPickupGap() const;
    int32_t GetStartTime() const;
    int16_t TimeToPos(int16_t time) const;
    // Copies the measure's meter record with the 16-bit field after it (kMeterCopySize bytes) and returns the
    // measure; null, copying nothing, when no score holds the record.
    static constexpr int kMeterCopySize = MeterRecord::kSize + 2;
    CBar* GetMeter(BYTE* meter) const;
    void InvalidateItems();

    // Saves this track measure in the document's current task before a change reached from another measure's edit,
    // which need not have saved it (an accidental of a cross-staff head, a tie's pair found from its end note). The
    // current context stays as it was. False when the save failed: the caller leaves the measure unchanged.
    bool SaveBeforeChangeFromOutside();

    /// Finders
    CTieType* FindLinkedItem(CRawNote* note, int16_t head, BYTE type, int16_t end, bool continued);
    CTieType* FindTuplet(CBarItem* note, bool last);
    CBarItem* FindNextOfType(CBarItem* item, int16_t* barOut);
    CBarItem* FindNoteNearPos(BYTE voice, int16_t pos, int16_t width);
    CBarItem* FindItemAt(BYTE voice, uint16_t time, BYTE type);
    // The live note or rest of a two-ended item's voice from which it starts: at its start position, on its start
    // staff, carrying the item's start mark (any such note for a tuplet). FindEndNote looks in the track measure
    // end-bar measures later, at the end position and end staff, for the end mark. Null when none.
    CBarItem* FindStartNote(CBarItem* item);
    CBarItem* FindEndNote(CBarItem* item);
    // For a tie or glissando the note whose head has the item's end line, end staff and end mark (with start set:
    // the start line, start staff and start mark), and that head's index; for other kinds FindEndNote or
    // FindStartNote (head 0). The item lies in this track measure. Null when none.
    CBarItem* FindOtherEnd(CBarItem* item, int16_t* head, bool start);
    // The tie or glissando starting at, or ending at, a head of a note of this track measure (the end also looked for
    // among the items of the measure before that continue into this one). Null when none.
    CTieType* FindTieFrom(CRawNote* note, int16_t head);
    CTieType* FindTieTo(CRawNote* note, int16_t head);
    CTieType* FindGlissFrom(CRawNote* note, int16_t head);
    CTieType* FindGlissTo(CRawNote* note, int16_t head);
    // The live note or rest of a voice nearest to a position; null when the voice has none here.
    CBarItem* FindNearestNote(BYTE voice, int16_t pos);
    // The ottava record of this track measure in the same chain as the given one (the same chain number and vertical
    // offset); a removed record only when it is the given one. Null when none.
    CBarItem* FindOttavaPartner(CBarItem* ottava);
    // The live items attached to a note or rest of this track measure, added to `items`; answers how many were
    // added. Kind 0: slurs and other spanners that end at it (also from earlier measures), 1: those that start at
    // it, 2: those of kind 0 this measure holds, 4: the tuplets over it, 5: the beams over it. Other kinds find
    // nothing.
    int CollectAttached(CBarItem* note, std::vector<CBarItem*>& items, int16_t kind);
    // Clears the note's or rest's marks for starting or ending a slur or spanner, for lying in a tuplet and for
    // being beamed, each when no such item is attached any more.
    void ClearStaleLinks(CBarItem* note);
    // The track measure `count` measures after this one in the track, or null past the track's last.
    CTrkBar* GetLaterTrkBar(int count);

    /// Beams (CTrkBarBeams.cpp)
    // The beam of this track's voice over a note or rest, searched back through earlier measures for a beam that
    // continues into this one; back (when given) receives how many measures before this one it lies. Null when
    // none.
    CBarItem* FindBeam(CBarItem* note, int16_t* back = nullptr);
    // Lays a beam of this track measure out again keeping its line (after a drag); answers it, or null.
    CBarItem* RegroupBeam(CBarItem* beam);
    // Lays out again every beam marked for regrouping and clears the beamed flag of notes no beam covers.
    void UpdateMarkedItems();
    // Beams one voice by the meter from a time (ticks) to the measure's end.
    bool AutoBeamVoice(BYTE voice, int32_t from = 0);
    // Makes a tuplet item from a template and marks the voice's notes and rests in its range as its bracketed
    // members with its numbers; false when the record cannot be inserted.
    bool AddTuplet(const struct TupletTemplate& t);
    // Marks the voice's notes and rests as members of the tuplets whose range holds them (and the others as
    // none), moves each tuplet's ends to its first and last member and removes tuplets left without members.
    void RebuildTuplets(BYTE voice);
    // Re-derives the times of the notes and rests voice by voice from their durations; items that start at a note
    // take its new time. The items are sorted again afterwards. Returns the voices (bit v for voice v) whose
    // items took new times.
    unsigned RecalcTimes();

    /// Note entry (CTrkBarEntry.cpp)
    // Enters a note made from the location (value, dots, tuplet, grace flag, voice, time, position, line, pitch
    // and accidental): with add set another head of a note of the voice already at that time, else a new note. A
    // staff offset of -1 or +1 enters it in the neighbouring track's measure, at the same pitch. The voice is then
    // re-timed, joined to the tuplets that cover it, re-beamed when automatic beaming is on, and the measure's
    // accidentals are worked out again. FALSE, the measure unchanged, when the buffer cannot grow.
    BOOL EnterNote(struct CClickLocation* location, int add, int staffOffset);
    // Inserts a rest of the location's value (rest code + 11) at its time and advances the location's time by
    // the rest's length, then re-times the measure. FALSE, the measure unchanged, when the buffer cannot grow.
    BOOL EnterRest(struct CClickLocation* location);
    // Sets the item to the cursor's voice, time and position and inserts a copy of it at that time, the copy
    // flagged part-selected as the one just put in. FALSE, the measure unchanged, when the buffer cannot grow.
    BOOL InsertFromEvent(const CScoreCursor& cursor, CBarItem* item);

    /// The kinds CollectAttached takes.
    enum AttachedKind : int16_t {
        kSpannersEnding = 0,
        kSpannersStarting = 1,
        kSpannersEndingHere = 2,
        kTuplets = 4,
        kBeams = 5
    };
    // CollectAttached's items as a list of their own.
    std::vector<CBarItem*> CollectAttached(CBarItem* note, int16_t kind)
    {
        std::vector<CBarItem*> items;
        CollectAttached(note, items, kind);
        return items;
    }

    /// Voices (CTrkBarVoices.cpp)
    // Inserts a raw note of one head at the note's time and voice: its key raised by the track's transposition
    // while the track is shown transposed, placed and spelled for the clef and key in force, with the longest
    // value that its length fills. False when the record cannot be inserted. With `searchFrom`, the search for the
    // note's place starts there (every record before it is removed or starts no later than the note) and moves on
    // past the new note: notes put in in time order do not each walk the measure from its start.
    bool AddRawNote(const PendingNote& note, uint32_t* searchFrom = nullptr);
    // The stretches of the measure that no note or rest of the voice covers, from its start to its played length
    // (tuplet members count by their ratio); with replace set the voice's rests are first marked removed. The
    // start times and lengths go to the lists; answers how many.
    int FindVoiceGaps(BYTE voice, std::vector<int32_t>* starts, std::vector<int32_t>* lengths, bool replace);
    // Fills every gap of the voice with rests (a gap of the whole measure with one whole-measure rest); with
    // several voices in the measure the rests stand 8 steps above (the voice highest on the staff) or below.
    // Then the voice is timed and spaced again. False when a rest cannot be inserted.
    bool FillRests(BYTE voice, bool replace);
    // Steps the voice's rests stand off their value's usual line: 0 while no other voice has notes, raw notes or
    // rests in the measure; else 8 up for the voice highest on the staff (a voice without notes ranks by number,
    // below the voices before it), 8 down for the others.
    int GetRestLift(BYTE voice);
    // GetRestLift of all eight voices from one walk of the measure; with `middle`, also which voices rank between
    // two others (neither the highest on the staff nor the lowest).
    void GetRestLifts(int lifts[8], bool middle[8] = nullptr);
    // Places the rests of measures whose voices were written one after the other (with `all`, every rest; else
    // those on their usual line or 8 steps off it, rests moved elsewhere by hand staying): an upper or lower
    // voice's on the side GetRestLift gives, by ClearRestLine; then a middle voice's by FitMiddleRestLine.
    void PlaceRests(bool all = false);
    // The line of a rest on the side given (1 above the other voices, -1 below, 0 none): its usual line while no
    // other voice sounds during it, else just clear of the other voices' heads, stems, beams and rests then.
    int ClearRestLine(CRest* rest, int side);
    // The line of a middle voice's rest: by whole spaces from its usual line, the nearest where it stays inside the
    // staff a step clear of the other voices; where there is no such room, just clear past all of them on the
    // side it moves less far to.
    int FitMiddleRestLine(CRest* rest);
    // A rest inside a beam of its own voice (a triplet's rest between beamed notes) moved from `line` by whole
    // spaces away from that beam until it keeps a step clear of the beam's lines; `line` when no beam covers it.
    int KeepRestOffOwnBeam(CRest* rest, int line);
    // With more than one voice holding notes: the voice highest on the staff gets stems up, the lowest stems
    // down; beams are laid out again, and the ties, slurs and tuplets of those voices that start in this measure
    // turn to their stems' side (above for the upper voice, below for the lower) and are laid out again.
    void AutoStemVoices();
    // The two-ended items that start from a note on the staff's fixed line take their side from it again: ties
    // their note's own sides, slurs the side the Slur command gives (away from the stems), tuplets the stem's
    // side; items of other notes keep their side. The marked items are rebuilt.
    void SyncSpannerSides();
    // The note whose tie ends at the head (a tie from the previous measure included), or the note the tie that
    // starts at the head reaches; head takes the other end's head. The track measure where it lies becomes the
    // found track measure of the context. Null when the head is not tied that way.
    CRawNote* GetTiedFromNote(CRawNote* note, int16_t* head);
    CRawNote* GetTiedToNote(CRawNote* note, int16_t* head);
    // Follows the head's ties back to the first and on to the last tied note; answers the chain's length in ticks
    // and (when given) where it starts and ends.
    int32_t GetTieChainLength(CRawNote* note, int16_t head, TieChainSpan* span);
    // Splits a note or rest that runs past the measure's end: the part that fits stays (as tied notes, or rests,
    // of values that add up to it) and the remainder goes to the start of the following track measures, notes
    // tied across. The first piece keeps the marks and what starts at the item; ties and glissandos leaving it
    // and spanners ending at it go to the last piece. Nothing changes for an item that fits or a measure without
    // a following one. False when a buffer cannot grow.
    bool SplitOverBarline(CBarItem* item);
    // Positions of the voice's notes and rests (every voice for -1) from their times; grace notes and mid-measure
    // clefs keep their distance to the note they stand before; attached items move with their notes. A voice
    // whose only item is a whole-measure rest has it centred.
    void RespaceItems(int voice);
    // Each voice's note and rest times, in their order: what RespaceRetimed compares with.
    using VoiceTimes = std::array<std::vector<int16_t>, 8>;
    VoiceTimes GetVoiceTimes() const;
    // After a re-timing: places by its time each note and rest whose time is no longer the one `before` holds for
    // it (a grace note or clef before it keeps its distance, attached items move with it); the others keep the
    // places they have, a note placed by hand included. A voice whose count of notes and rests changed since is
    // placed whole, as RespaceItems does.
    void RespaceRetimed(const VoiceTimes& before);

    /// Item order
    // True when b must come before a at equal times.
    static bool SortItemsTieBreak(CBarItem* a, CBarItem* b);
    // What the item order reads of a record: its time and its kind at one time.
    struct SortKey {
        int16_t time { 0 };
        bool rhythm { false };    // a note, rest or raw note
        bool noteOrRaw { false }; // a note or raw note
        bool clefOrOttava { false };
        bool tuplet { false };
        int16_t firstHead { 0 }; // a note's first head's onset offset
        uint16_t endPos { 0 };   // a tuplet's end position
    };
    static SortKey SortKeyOf(CBarItem* item);
    // SortItemsTieBreak on the records' keys: whether b comes before a at their one time.
    static bool ComesFirstAtOneTime(const SortKey& b, const SortKey& a);
    // Order of the sorted view: negative when a comes first.
    static int CompareItemPtrs(CBarItem* a, CBarItem* b);

    /// Operations of the item base
    void Destroy() override { ReleaseBuffer(true); }
    // Left and right: the measure's x; top and bottom: this track's staff on the measure's system. Empty when the
    // track measure has no place in the score.
    void GetRect(CRect* rect) override;
    // Records the rectangle, widened by 6 view pixels, for repainting on the measure's page.
    void Invalidate() override;
    int32_t GetTotalSize() override { return static_cast<int32_t>(GetByteCount()); }
    void Read(CFile* file) override;
    void Write(CFile* file) override;
    void ResolveFonts(CFontArray* table) override;

    /// Walks
    // Every live item, in buffer order (see LiveRange).
    LiveRange LiveItems() const { return LiveRange(this); }
    // The record after rec inside the buffer; null after the end record or where the list is not sound.
    CBarItem* NextRecord(CBarItem* rec) const;
    // First record at or after rec that is not (or is) flagged removed; both stop at the end record and clear
    // the part-selected mark of every record they pass or stop at, the end record excepted.
    CBarItem* NextLiveRecord(CBarItem* rec) const;
    CBarItem* NextRemovedRecord(CBarItem* rec) const;

private:
    CItemBuffer Buffer() const { return CItemBuffer(const_cast<BYTE*>(Rec()) + TrkBarRecord::kByteCount); }
    // The record at a byte offset when it lies wholly inside the buffer, else null.
    CBarItem* RecordAt(uint32_t offset) const { return reinterpret_cast<CBarItem*>(Buffer().RecordAt(offset)); }
    CBarItem* Walk(CBarItem* rec, bool wantRemoved) const;
    // Places the voice's notes and rests by their times: all of them, or those `only` marks (by their order among
    // the voice's notes and rests) and the grace notes and clefs that lead them.
    void RespaceVoice(int voice, const std::vector<bool>* only);
    // A live item of the given voice and type, or of the note's kind, found by a predicate.
    template <class Match> CBarItem* FindFirst(Match match);
};

inline CTrkBar::LiveRange::Iterator& CTrkBar::LiveRange::Iterator::operator++()
{
    if (m_trkBar == nullptr) {
        return *this;
    }
    // The item in hand may have grown or moved with its buffer: its size is read where it lies now. Nothing runs
    // between that and finding the next live record, so one look-up of the buffer's block serves the whole step.
    const CItemBuffer buffer = m_trkBar->Buffer();
    BYTE* data = buffer.GetData();
    if (!buffer.ContainsAt(data, m_offset)) {
        m_trkBar = nullptr;
        return *this;
    }
    m_offset += static_cast<uint32_t>(::RecordSize(data + m_offset));
    m_rec = FirstLiveFrom(buffer, data, m_offset);
    if (m_rec == nullptr) {
        m_trkBar = nullptr;
    }
    return *this;
}
