/*
 * Keeps the list of chord kinds that chord symbols can name, each stored as a suffix record, and
 * turns played pitches into an entry and an entry into drawn text. Pitches are reduced to a 16-bit
 * code, and lookups compare that code with the entries' codes, so recognizing and drawing meet in
 * FindChord. The four style choices decide how triad qualities are spelled, and through
 * GetElementTextFor they also affect fonts, offsets and widths. Drawing and measuring come in
 * pairs that must stay in step, and both use the current artist, drawing nothing or answering 0
 * when there is none. GetChordLib gives the installed library or a built-in one holding the plain
 * triad.
 */
#include "InstrMgr/CChordLib.h"

#include "InstrMgr/CChordDlg.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CFontArray.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/EmbeddedResources.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "items/CSuffix.h"
#include "items/PitchSpelling.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/file/CFile.h"
#include "platform/win/Menu.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/ItemFactory.h"

namespace {

constexpr UINT kChordNotRecognized = 10002;
// Exclusive upper bounds for the style choices: ReadHeader accepts 0-6 for major, 0-3 for minor
// and 0-2 for the other two. A menu that gains or loses a spelling needs its count changed here
// too.
constexpr int kSpellingCounts[4] = { 7, 4, 3, 3 }; // items of the menus 139-142: major, minor, dim, aug

// The entries: suffix records only, each exactly its elements long (the stored-item check of the list kind).
class SuffixArray : public CItemArray {
public:
    ItemListKind ListKind() const override { return ItemListKind::chordSuffixes; }
    size_t GetObjectSize() const override { return sizeof(SuffixArray); }

protected:
    // Gives an empty list of this same kind, or null when memory runs out, since the allocation
    // does not throw.
    std::unique_ptr<CStdArray> NewEmpty() const override
    {
        return std::unique_ptr<CStdArray>(new (std::nothrow) SuffixArray);
    }
};

} // namespace

// Starts the library with its one required entry, the plain triad. The entry list must be the
// suffix kind before AddEntry runs, so ReplaceEntries comes first.
CChordLib::CChordLib()
{
    SetMagic(LibraryMagic(LibraryKind::kChord));
    ReplaceEntries(std::make_unique<SuffixArray>());
    CreateFonts();
    // The triad is built in a zeroed scratch buffer because a suffix is a variable-length record,
    // not an ordinary object. AddEntry copies it into the list, so the buffer can go when the
    // constructor ends.
    std::vector<BYTE> memory(ItemRecord::kObjectWord + SuffixRecord::kStoredSize, 0);
    CSuffix* triad = new (memory.data()) CSuffix;
    const int tones[] = { 0, 4, 7 };
    triad->SetChord(0, 3, tones);
    // No elements: the record is its header alone, as files hold it.
    triad->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
    AddEntry(triad);
}

// Answers null both when the object cannot be allocated and when CopiedWhole reports that the copy
// is not complete, so a caller does not get a library with entries missing.
std::unique_ptr<CLibrary> CChordLib::Clone() const
{
    std::unique_ptr<CChordLib> copy(new (std::nothrow) CChordLib(*this));
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

// The other library must be a chord library too, as the cast is unchecked. A field added to this
// class has to be swapped here as well, or it would stay behind while the entries change places.
void CChordLib::SwapWith(CLibrary& other)
{
    CLibrary::SwapWith(other);
    auto& chords = static_cast<CChordLib&>(other);
    std::swap(m_styleChoices, chords.m_styleChoices);
    std::swap(m_rootFont, chords.m_rootFont);
    std::swap(m_accidentalFont, chords.m_accidentalFont);
    std::swap(m_reservedByte, chords.m_reservedByte);
    std::swap(m_reserved, chords.m_reserved);
}

void CChordLib::LoadDefault()
{
    const std::string name = GetPreferences().GetLibraryName(static_cast<int>(LibraryKind::kChord));
    Open(GetLibraryRecord(LibraryKind::kChord), name.c_str());
}

// Reads the base header, then a fixed block: the root font, the accidental font, a reserved byte
// at 12, the version at 13, the four style choices from 14 and reserved bytes from 18. WriteHeader
// must keep the same offsets. A short read or a choice outside its menu raises a user error. The
// reserved bytes are kept so that saving writes them back unchanged.
void CChordLib::ReadHeader(CFile& file)
{
    CLibrary::ReadHeader(file);
    BYTE raw[kHeaderFieldsSize];
    if (file.Read(raw, sizeof raw) != sizeof raw)
        ThrowUserError(kErrNotReadable);
    m_rootFont = FontSpec::Load(raw);
    m_accidentalFont = FontSpec::Load(raw + FontSpec::kStoredSize);
    m_reservedByte = raw[12];
    // The chord library's own version (byte 13) is read and not used, as the base's is.
    // Each spelling is a place in its quality's menu; one past the menu would spell the quality as nothing (a Cm
    // drawn as "C"), so the file is refused as damaged.
    for (int quality = 0; quality < 4; ++quality)
        if (raw[14 + quality] >= kSpellingCounts[quality])
            ThrowUserError(kErrNotReadable);
    // Copied only after all four choices have passed, so a damaged file does not replace some of
    // them and leave the others.
    std::memcpy(m_styleChoices, raw + 14, sizeof m_styleChoices);
    std::memcpy(m_reserved, raw + 18, sizeof m_reserved);
}

void CChordLib::WriteHeader(CFile& file) const
{
    CLibrary::WriteHeader(file);
    BYTE raw[kHeaderFieldsSize];
    m_rootFont.Store(raw);
    m_accidentalFont.Store(raw + FontSpec::kStoredSize);
    raw[12] = m_reservedByte;
    raw[13] = kChordVersion;
    std::memcpy(raw + 14, m_styleChoices, sizeof m_styleChoices);
    std::memcpy(raw + 18, m_reserved, sizeof m_reserved);
    file.Write(raw, sizeof raw);
}

// Passes the face number of the root font, the accidental font and each suffix element through the
// font table. The style choices must already be loaded, because IsDorirGlyphElement depends on
// them to tell which elements are music glyphs.
void CChordLib::MapFonts(BOOL beforeSave)
{
    CFontArray* table = GetFonts();
    // Saving records the program's numbers afresh; loading turns the file's numbers into the program's.
    CFontArray::SetKeepMissingFaces(beforeSave != FALSE);
    // The table is emptied before a save so that it ends up holding the faces resolved below and
    // not leftovers from an earlier load or save.
    if (beforeSave)
        table->RemoveAll();
    const int16_t music = GetDefaultFonts().defaultMusic.face;
    CFontArray::ResolveFont(table, &m_rootFont.face);
    // Whatever face was stored, accidentals take the default music face, as do the glyph elements
    // in the loop below. Their character codes mean the intended signs only in that font.
    m_accidentalFont.face = music;
    CFontArray::ResolveFont(table, &m_accidentalFont.face);
    for (int e = 0; e < GetCount(); ++e) {
        CSuffix* entry = GetEntry(e);
        for (int i = 0; i < entry->GetElementCount(); ++i) {
            // The face sits inside the element's packed bytes, so it is loaded into a local,
            // resolved there and stored back instead of being passed by address.
            BYTE* font = entry->GetElement(i) + SuffixRecord::Element::kFont + FontSpec::kFaceOffset;
            int16_t face = LoadI16(font);
            if (IsDorirGlyphElement(LoadU8(entry->GetElement(i) + SuffixRecord::Element::kPiece)))
                face = music;
            CFontArray::ResolveFont(table, &face);
            StoreI16(font, face);
        }
    }
    CFontArray::SetKeepMissingFaces(false);
}

void CChordLib::PlayChord(int count, const int* pitches, BOOL show)
{
    (void)count;
    (void)pitches;
    if (show)
        ShowMessageRes(kMessageInformation, kChordNotRecognized, MB_OK);
}

// Builds the key entries are looked up by: bit k is set when some tone lies k semitones above the
// reference, octaves ignored. Tones 0, 4, 7 with reference 0 give bits 0, 4 and 7, or 0x91; the
// same tones with reference 4 give bits 0, 3 and 8, or 0x109. Tones beyond the twelfth are
// ignored, and an empty chord gives 0.
uint16_t CChordLib::MakeChordCode(int reference, const int8_t* tones, int count)
{
    const int n = std::min(count, 12);
    if (n < 1)
        return 0;
    uint16_t code = 0;
    const int base = ((reference % 12) + 12) % 12;
    // The difference modulo 12 runs from -11 to 11; adding 144 before the second remainder makes
    // it 0 to 11, a valid shift. A tone 5 semitones below the reference becomes (-5 + 144) % 12 =
    // 7.
    for (int i = 0; i < n; ++i)
        code |= static_cast<uint16_t>(1u << (((tones[i] - base) % 12 + 144) % 12));
    // Bit 12 marks a chord whose first and last tones are the same pitch class. Tones 0, 4, 7, 12
    // therefore give 0x1091, a different key from the 0x91 of the plain triad. A single tone does
    // not count as doubled.
    if (((tones[0] - tones[n - 1]) % 12) == 0 && n > 1)
        code |= 0x1000;
    return code;
}

// Null outside the list. GetChord relies on this: it passes on FindChord's -1 for an unknown code
// and gets null back.
CSuffix* CChordLib::GetEntry(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return static_cast<CSuffix*>(GetEntries().GetAt(i));
}

namespace {

// A suffix record as an entry holds it: exactly its elements long, as files hold it (a record being edited may
// have room for more). Empty when the record claims fewer bytes than its elements take.
std::vector<BYTE> ExactSuffix(const CSuffix* record)
{
    const int size = ItemRecord::kObjectWord + SuffixRecord::kElements +
                     SuffixRecord::Element::kSize * record->GetElementCount();
    if (size > record->GetSize())
        return {};
    std::vector<BYTE> exact(reinterpret_cast<const BYTE*>(record), reinterpret_cast<const BYTE*>(record) + size);
    StoreI16(StoredPart(exact.data()) + ItemRecord::kSize, static_cast<int16_t>(size));
    return exact;
}

} // namespace

CSuffix* CChordLib::AddEntry(const CSuffix* record)
{
    return InsertSuffix(GetCount(), record);
}

// An index equal to the count appends; anything beyond that, or a record too short for its
// elements, gives null and leaves the list as it was. The record is copied, so the caller keeps
// its own, and the answer is the item made from the library's copy.
CSuffix* CChordLib::InsertSuffix(int index, const CSuffix* record)
{
    const std::vector<BYTE> exact = ExactSuffix(record);
    if (exact.empty() || index < 0 || index > GetCount())
        return nullptr;
    void* added = GetEntries().InsertCopyAt(index, exact.data());
    return added ? static_cast<CSuffix*>(CreateItem(kSuffixItem, added)) : nullptr;
}

// Unlike InsertSuffix, the index must name an existing entry. The new record may have a different
// number of elements, so the result is fetched from the list again after SetEntry; use that and
// not a pointer obtained earlier.
CSuffix* CChordLib::ReplaceSuffix(int index, const CSuffix* record)
{
    const std::vector<BYTE> exact = ExactSuffix(record);
    if (exact.empty() || index < 0 || index >= GetCount() || !SetEntry(index, exact.data()))
        return nullptr;
    return static_cast<CSuffix*>(CreateItem(kSuffixItem, GetEntries().GetAt(index)));
}

BOOL CChordLib::Edit()
{
    CChordDlg dialog;
    return dialog.EditLibrary(*this, CChordDlg::kTemplateId, GetLibraryRecord(LibraryKind::kChord));
}

// The whole code must match, including the doubling bit. When two entries share a code, the one
// nearer the front wins, so reordering the library can change which suffix a symbol shows.
int CChordLib::FindChord(uint16_t code) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i)->GetCode() == code)
            return i;
    return -1;
}

CSuffix* CChordLib::GetChord(uint16_t code) const
{
    return GetEntry(FindChord(code));
}

int CChordLib::FindChordFrom(int reference, const int8_t* tones, int count) const
{
    return FindChord(MakeChordCode(reference, tones, count));
}

int CChordLib::FindChordForTones(const int8_t* tones, int count) const
{
    return count > 0 ? FindChordFrom(tones[0], tones, count) : -1;
}

// Tries three readings in turn and stops at the first match: the lowest note as reference, then
// each other note, then each other note with the lowest left out as a foreign bass. Pitches must
// come lowest first, as the first is taken as the bass; those past the twelfth are ignored. On
// failure it answers -1 and leaves the outputs untouched. Each output pointer may be null.
int CChordLib::RecognizeChord(const int* pitches, int count, int* root, int* bass, uint16_t* code) const
{
    const int n = std::clamp(count, 0, 12);
    if (n == 0)
        return -1;
    int8_t tones[12];
    // Tones are counted from the C of the first pitch's octave, which keeps them small enough for
    // int8_t. Pitches 64, 67, 72 become 4, 7, 12.
    for (int i = 0; i < n; ++i)
        tones[i] = static_cast<int8_t>(pitches[i] % 12 + 12 * (pitches[i] / 12 - pitches[0] / 12));
    int found = FindChordForTones(tones, n);
    int rootCandidate = pitches[0];
    // Finds inversions. For tones 4, 7, 12 the references 4 and 7 give 0x109 and 0x221; 12 gives
    // 0x91, the triad, so the root is C and the bass E. Entries with a root offset are passed
    // over, since their offset is measured from the lowest note and would be added to the wrong
    // pitch here.
    for (int i = 1; i < n && found < 0; ++i) {
        const int e = FindChordFrom(tones[i], tones, n);
        if (e >= 0 && GetEntry(e)->GetRootOffset() == 0) {
            found = e;
            rootCandidate = pitches[i];
        }
    }
    // The lowest note set aside as a bass.
    for (int i = 1; i < n && found < 0; ++i) {
        const int e = FindChordFrom(tones[i], tones + 1, n - 1);
        if (e >= 0 && GetEntry(e)->GetRootOffset() == 0) {
            found = e;
            rootCandidate = pitches[i];
        }
    }
    if (found < 0)
        return -1;
    if (bass)
        *bass = pitches[0] % 12;
    // The matched reference need not be the root: the entry's offset is added to reach it. With
    // lowest pitch 64 and an offset of 8, (64 + 8) % 12 = 0, a C.
    if (root)
        *root = (rootCandidate + GetEntry(found)->GetRootOffset()) % 12;
    if (code)
        *code = GetEntry(found)->GetCode();
    return found;
}

int CChordLib::GetStyleChoice(int quality) const
{
    return m_styleChoices[std::clamp(quality, 0, 3)];
}

namespace {

constexpr UINT kChordLibFirstStyleMenu = 139;
constexpr UINT kFirstElementString = 12000;
constexpr UINT kLetterNames = 3000;
constexpr int kMaxElementText = 31;
constexpr int kStyleQualities = 4;
constexpr int kMinorQuality = 1;
// Place 3 in the minor menu is the minus sign; GetElementTextFor answers its music glyph directly
// and does not read the menu text.
constexpr int kMinusChoice = 3;

constexpr unsigned char kChordLibSharpGlyph = 0x21;
constexpr unsigned char kChordLibFlatGlyph = 0x22;
constexpr unsigned char kNaturalGlyph = 0x23;
constexpr unsigned char kMinusGlyph = 200;
constexpr unsigned char kDiminishedGlyph = 0xED;
constexpr unsigned char kHalfDiminishedGlyph = 0xEE;
constexpr unsigned char kTriangleGlyph = 0xEF;

} // namespace

// Splits the embedded text into blocks, each a "MENU <number>" line followed by that menu's items,
// and registers them. The work is done once, on the first call; its outcome is remembered, so a
// failure is not retried later.
bool CChordLib::RegisterStyleMenus()
{
    static const bool registered = [] {
        const EmbeddedResource* resource = FindEmbeddedResource("chord-menus.txt");
        if (resource == nullptr) {
            return false;
        }
        const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
        bool ok = true;
        size_t at = text.find("MENU ");
        while (at != std::string::npos) {
            const size_t next = text.find("\nMENU ", at);
            const size_t lineEnd = text.find('\n', at);
            const UINT id = static_cast<UINT>(std::stoul(text.substr(at + 5, lineEnd - at - 5)));
            // The block keeps its closing newline but stops before the next "MENU", where the
            // following turn of the loop starts.
            const size_t end = next == std::string::npos ? text.size() : next + 1;
            // The call stands to the left of && so that a menu is still registered after an
            // earlier one has failed.
            ok = RegisterMenuResource(id, text.substr(lineEnd + 1, end - lineEnd - 1).c_str()) && ok;
            at = next == std::string::npos ? next : next + 1;
        }
        return ok;
    }();
    return registered;
}

namespace {

// Item `position` of a style menu; empty when the menu or the item is missing.
std::string StyleMenuText(int quality, int position)
{
    if (!CChordLib::RegisterStyleMenus()) {
        return {};
    }
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(kChordLibFirstStyleMenu + quality));
    if (menu == nullptr) {
        return {};
    }
    // The menu's one pop-up holds the spellings, as the chord dialog shows them.
    HMENU popup = GetSubMenu(menu, 0);
    char buffer[kMaxElementText + 1] = {};
    const int n = popup != nullptr
                      ? GetMenuString(popup, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION)
                      : 0;
    // The text is already in the local buffer, so the menu can be released before the string is
    // built.
    DestroyMenu(menu);
    return n > 0 ? std::string(buffer) : std::string();
}

CArtist* ChordLibArtist()
{
    return Current().artist;
}

} // namespace

std::string CChordLib::GetElementText(int code)
{
    return GetChordLib().GetElementTextFor(code);
}

// Turns an element code into the text to draw. Codes 0-3 are the triad qualities, spelled by the
// style choices; 4-31 come from the string table; 32-255 stand for the character itself; others
// give an empty string. Signs at the start are then swapped for music font glyphs, so the first
// character tells IsDorirGlyphElement which font is needed.
std::string CChordLib::GetElementTextFor(int code) const
{
    std::string text;
    if (code >= 0 && code < kStyleQualities) {
        const int choice = GetStyleChoice(code);
        if (code == kMinorQuality && choice == kMinusChoice) {
            text = std::string(1, static_cast<char>(kMinusGlyph));
        } else {
            text = StyleMenuText(code, choice);
        }
    } else if (code >= kStyleQualities && code < 32) {
        text = LoadCachedString(kFirstElementString + static_cast<UINT>(code));
        // The natural is matched as the whole string, while a sharp or flat may be followed by
        // more: "b5" keeps its 5 and only the b becomes a glyph.
        if (text == "n") {
            text[0] = static_cast<char>(kNaturalGlyph);
        } else if (!text.empty() && text[0] == '#') {
            text[0] = static_cast<char>(kChordLibSharpGlyph);
        } else if (!text.empty() && text[0] == 'b') {
            text[0] = static_cast<char>(kChordLibFlatGlyph);
        }
    } else if (code >= 32 && code < 256) {
        text = std::string(1, static_cast<char>(code));
    }
    if (text.size() > kMaxElementText) {
        text.resize(kMaxElementText);
    }
    if (!text.empty()) {
        switch (static_cast<unsigned char>(text[0])) {
        case '-':
            text[0] = static_cast<char>(kMinusGlyph);
            break;
        case 0xB0:
            text[0] = static_cast<char>(kDiminishedGlyph);
            break;
        case 0xF8:
            text[0] = static_cast<char>(kHalfDiminishedGlyph);
            break;
        case '^':
            text[0] = static_cast<char>(kTriangleGlyph);
            break;
        default:
            break;
        }
    }
    return text;
}

bool CChordLib::IsAccidentalElement(int code) const
{
    const std::string text = GetElementTextFor(code);
    const unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    return c == kChordLibSharpGlyph || c == kChordLibFlatGlyph || c == kNaturalGlyph;
}

// True when the element's first character is one of the music font glyphs. For codes 0-3 the
// answer can change with the style choice, which is why SetStyleChoice asks again after storing a
// new one.
bool CChordLib::IsDorirGlyphElement(int code) const
{
    const std::string text = GetElementTextFor(code);
    const unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    return c == kTriangleGlyph || c == kMinusGlyph || c == kHalfDiminishedGlyph || c == kDiminishedGlyph ||
           c == kChordLibSharpGlyph || c == kChordLibFlatGlyph || c == kNaturalGlyph;
}

// The default vertical offset of an element, in twentieths of a point, negative being up. A root
// font of size 12 gives s = 240, so accidentals and the minus rise 120, the triangle, plus and
// diminished signs 80, and the listed codes 60. The order of the tests matters: a string-table
// element that starts with an accidental must get the larger rise before its code is looked at.
int CChordLib::GetElementRise(int code) const
{
    const int s = GetRootFont().size * 20;
    const std::string text = GetElementTextFor(code);
    const unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    if (IsAccidentalElement(code) || c == kMinusGlyph) {
        return -s / 2;
    }
    if (c == kTriangleGlyph || c == '+' || c == kDiminishedGlyph || c == kHalfDiminishedGlyph) {
        return -s / 3;
    }
    if ((code >= 4 && code <= 21) || code == 23 || code == 25 || code == 26) {
        return -s / 4;
    }
    return 0;
}

// Changes how a quality is spelled and updates the entries already using it. The choice must be
// below the quality's count in kSpellingCounts, or ReadHeader would refuse the saved library. The
// answer is the vertical shift applied, 0 when nothing changed, so a caller can move a suffix it
// holds outside the library by the same amount.
int CChordLib::SetStyleChoice(int quality, int choice)
{
    if (quality < 0 || quality >= kStyleQualities || choice == GetStyleChoice(quality)) {
        return 0;
    }
    // The old rise has to be measured before the choice is stored, because GetElementRise reads
    // the current spelling. At size 12, going from a spelling with no rise to the minus gives
    // -120, and going back gives 120.
    const int before = GetElementRise(quality);
    m_styleChoices[quality] = static_cast<BYTE>(choice);
    const int delta = GetElementRise(quality) - before;
    const bool glyph = IsDorirGlyphElement(quality);
    const int16_t music = GetDefaultFonts().defaultMusic.face;
    const int16_t text = GetDefaultFonts().text.face;
    for (int e = 0; e < GetCount(); ++e) {
        CSuffix* entry = GetEntry(e);
        for (int i = 0; i < entry->GetElementCount(); ++i) {
            BYTE* element = entry->GetElement(i);
            if (LoadU8(element + SuffixRecord::Element::kPiece) != quality) {
                continue;
            }
            BYTE* face = element + SuffixRecord::Element::kFont + FontSpec::kFaceOffset;
            if (glyph) {
                StoreI16(face, music);
            } else if (LoadI16(face) == music) {
                StoreI16(face, text);
            }
            // Shifting by the difference, instead of setting the new rise, keeps any placing done
            // by hand.
            StoreI16(element + SuffixRecord::Element::kYOffset,
                     static_cast<int16_t>(LoadI16(element + SuffixRecord::Element::kYOffset) + delta));
        }
    }
    return delta;
}

// A negative face means no font was chosen, and the default text face stands in. The size and
// style still come from the stored font.
FontSpec CChordLib::GetRootFont() const
{
    FontSpec spec = m_rootFont;
    if (spec.face < 0) {
        spec.face = GetDefaultFonts().text.face;
    }
    return spec;
}

FontSpec CChordLib::GetAccidentalFont() const
{
    FontSpec spec = m_accidentalFont;
    spec.face = GetDefaultFonts().defaultMusic.face;
    return spec;
}

void CChordLib::SelectRootFont() const
{
    if (CArtist* artist = ChordLibArtist()) {
        artist->SetScaledFontSpec(GetRootFont());
    }
}

// Draws a letter and its accidental (1 sharp, 2 flat, 3 natural) with the baseline at y, and
// answers the x where the next text goes. It may leave the accidental font selected, so callers
// select the root font again before drawing more. Changes in spacing or naming must be repeated in
// GetNoteNameWidth.
int CChordLib::DrawNoteName(int x, int y, int step, int accidental) const
{
    CArtist* artist = ChordLibArtist();
    if (artist == nullptr) {
        return x;
    }
    SelectRootFont();
    const FontMetrics metrics = artist->GetFontMetrics();
    step = ((step % 7) + 7) % 7;
    std::string name = LoadCachedString(kLetterNames + static_cast<UINT>(step));
    // In German naming, B flat is written B with no accidental, and B with any other accidental,
    // or none, is written H.
    if (GetPreferences().IsGermanNames() && step == 6) {
        if (accidental == 2) {
            accidental = 0;
        } else {
            name.assign(1, 'H');
        }
    }
    artist->DrawTextLeft(x, y, name.c_str());
    x += artist->GetTextWidth(name.c_str());
    int glyph = 0;
    int raise = 0;
    if (accidental == 2) {
        glyph = kChordLibFlatGlyph;
        // The metrics are those of the root font, taken before the accidental font is selected, so
        // the raise follows the letter's height. With ascent 16 and descent 4, a flat is raised 3
        // and a sharp or natural 6.
        raise = (metrics.ascent - metrics.descent) / 4;
    } else if (accidental == 1 || accidental == 3) {
        glyph = accidental == 1 ? kChordLibSharpGlyph : kNaturalGlyph;
        raise = (metrics.ascent - metrics.descent) / 2;
    }
    if (glyph != 0) {
        artist->SetScaledFontSpec(GetAccidentalFont());
        artist->DrawSymbol(x + 1, y - raise, glyph);
        x += 1 + artist->GetSymbolWidth(glyph) + 1;
    }
    return x;
}

void CChordLib::DrawChordSymbol(int x, int y, int rootStep, int rootAccidental, int bassStep, int bassAccidental,
                                bool hasBass, bool bassUnderLine, uint16_t code) const
{
    CArtist* artist = ChordLibArtist();
    if (artist == nullptr) {
        return;
    }
    const int x1 = DrawNoteName(x, y, rootStep, rootAccidental);
    CSuffix* entry = GetChord(code);
    // A code the library does not know shows the root and a question mark; the bass is left out.
    // GetChordSymbolWidth measures the same.
    if (entry == nullptr) {
        SelectRootFont();
        artist->DrawTextLeft(x1, y, "?");
        return;
    }
    const int x2 = entry->DrawText(x1, y);
    if (!hasBass) {
        return;
    }
    SelectRootFont();
    int xb = 0;
    int yb = y;
    if (!bassUnderLine) {
        xb = x2 + artist->Scale(1);
        artist->DrawTextLeft(xb, y, "/");
        xb += artist->GetTextWidth("/") + artist->Scale(1);
    } else {
        const int yl = y + artist->Scale(3);
        artist->DrawLine(x, yl, x2, yl);
        const std::string letter = LoadCachedString(kLetterNames + static_cast<UINT>(((bassStep % 7) + 7) % 7));
        int w = artist->GetTextWidth(letter.substr(0, 1).c_str());
        const int glyph = bassAccidental == 1   ? kChordLibSharpGlyph
                          : bassAccidental == 2 ? kChordLibFlatGlyph
                          : bassAccidental == 3 ? kNaturalGlyph
                                                : 0;
        if (glyph != 0) {
            artist->SetScaledFontSpec(GetAccidentalFont());
            w += artist->GetSymbolWidth(glyph);
            SelectRootFont();
        }
        // Centres the bass name under the line. With x = 100, x2 = 160 and a name 10 wide, it
        // starts at 100 + (60 - 10) / 2 = 125.
        xb = x + ((x2 - x) - w) / 2;
        yb = yl + artist->Scale(GetRootFont().size - 1);
    }
    DrawNoteName(xb, yb, bassStep, bassAccidental);
}

// The built-in library is created on first use and serves while none is installed. Ask again
// instead of keeping the reference, since installing a library changes the answer.
CChordLib& GetChordLib()
{
    if (CLibrary* installed = GetLibrary(LibraryKind::kChord))
        return static_cast<CChordLib&>(*installed);
    static CChordLib builtIn;
    return builtIn;
}

// Measures what DrawNoteName advances, including the German names and the one-unit gap on each
// side of the accidental. Unlike drawing, it restores the caller's font.
int CChordLib::GetNoteNameWidth(int step, int accidental) const
{
    CArtist* artist = ChordLibArtist();
    if (artist == nullptr) {
        return 0;
    }
    artist->PushFont();
    SelectRootFont();
    step = ((step % 7) + 7) % 7;
    std::string name = LoadCachedString(kLetterNames + static_cast<UINT>(step));
    if (GetPreferences().IsGermanNames() && step == 6) {
        if (accidental == 2) {
            accidental = 0;
        } else {
            name.assign(1, 'H');
        }
    }
    int width = artist->GetTextWidth(name.c_str());
    const int glyph = accidental == 1   ? kChordLibSharpGlyph
                      : accidental == 2 ? kChordLibFlatGlyph
                      : accidental == 3 ? kNaturalGlyph
                                        : 0;
    if (glyph != 0) {
        artist->SetScaledFontSpec(GetAccidentalFont());
        width += 1 + artist->GetSymbolWidth(glyph) + 1;
    }
    artist->PopFont();
    return width;
}

// Adds up the advances of DrawChordSymbol with the bass after a slash; there is no argument for
// the bass under a line, which takes no such extra width.
int CChordLib::GetChordSymbolWidth(int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                                   uint16_t code) const
{
    CArtist* artist = ChordLibArtist();
    if (artist == nullptr) {
        return 0;
    }
    int width = GetNoteNameWidth(rootStep, rootAccidental);
    artist->PushFont();
    CSuffix* entry = GetChord(code);
    if (entry == nullptr) {
        SelectRootFont();
        width += artist->GetTextWidth("?");
    } else {
        const int suffix = entry->GetTextWidth();
        width += suffix;
        if (hasBass) {
            // An empty suffix still moves the bass one pixel on, as drawing does.
            width += suffix == 0 ? 1 : 0;
            SelectRootFont();
            width += artist->Scale(1) + artist->GetTextWidth("/") + artist->Scale(1);
        }
    }
    artist->PopFont();
    if (entry != nullptr && hasBass) {
        width += GetNoteNameWidth(bassStep, bassAccidental);
    }
    return width;
}

// Draws an entry as a full symbol centred in a box, named from the lowest pitch of the chord. With
// lowest pitch 64 and a root offset of 8 the root is C and the bass E, giving C, the suffix, then
// /E. The slash has no gaps around it here, in the width as in the drawing.
void CChordLib::DrawChordInBox(int lowestPitch, CSuffix* entry, const RECT& rect) const
{
    CArtist* artist = ChordLibArtist();
    if (artist == nullptr || entry == nullptr) {
        return;
    }
    const int lowest = ((lowestPitch % 12) + 12) % 12;
    const SpelledNote root = SpellPitchInKey(60 + (lowest + entry->GetRootOffset()) % 12, 0);
    const SpelledNote bass = SpellPitchInKey(60 + lowest, 0);
    const bool hasBass = entry->HasRootOffset();
    int width = entry->GetTextWidth() + GetNoteNameWidth(root.step, root.accidental);
    if (hasBass) {
        artist->PushFont();
        SelectRootFont();
        width += artist->GetTextWidth("/");
        artist->PopFont();
        width += GetNoteNameWidth(bass.step, bass.accidental);
    }
    // A symbol too wide for the box starts one unit inside the left edge, so its root stays
    // visible and the excess runs off to the right. In a box from 0 to 66, width 40 starts at 13,
    // while width 80 would start at -7 and is moved to 1.
    const int x = std::max((rect.left + rect.right) / 2 - width / 2, static_cast<int>(rect.left) + 1);
    const int y = (rect.top + rect.bottom) / 2 + 4;
    int after = entry->DrawText(DrawNoteName(x, y, root.step, root.accidental), y);
    if (!hasBass) {
        return;
    }
    SelectRootFont();
    artist->DrawTextLeft(after, y, "/");
    after += artist->GetTextWidth("/");
    DrawNoteName(after, y, bass.step, bass.accidental);
}
