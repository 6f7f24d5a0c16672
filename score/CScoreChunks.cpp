// The score part of the document file: the "SCOR" header chunk and the array chunks in their fixed order, and the
// device and patch tables brought in line with the tracks before writing and with this machine after reading.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <cstring>
#include <vector>

#include "draw/CFontArray.h"
#include "draw/CurrentContext.h"
#include "foundation/ChunkIo.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "foundation/Profile.h"
#include "foundation/RecordIo.h"
#include "items/ExpressionRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDevices.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CPatchTable.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/InstrumentLookup.h"
#include "score/LineRecord.h"
#include "score/PageRecord.h"
#include "score/PatchNaming.h"

namespace {

// The writing and the reading side both take their tags from here, so the values are part of the
// file format. ReadChunks refuses a file whose first chunk does not carry kScoreTag, so changing
// that value would shut out files already written.
const DWORD kScoreTag = MakeTag("SCOR");
const DWORD kTrackListTag = MakeTag("TRKL");
const DWORD kPageListTag = MakeTag("PAGL");
const DWORD kLineListTag = MakeTag("LINL");
const DWORD kBarListTag = MakeTag("BARL");
const DWORD kTrkBarListTag = MakeTag("TKBL");
const DWORD kPageTextTag = MakeTag("PGTX");
const DWORD kLyricTag = MakeTag("LYRC");
const DWORD kScoreChunksFontTag = MakeTag("FNTS");
const DWORD kDeviceTag = MakeTag("VDEV");
const DWORD kPatchTag = MakeTag("PACH");

// Voices are numbered 0 to 7 in each track, and every one has its own device, channel and patch,
// which the loops below visit.
constexpr int kScoreChunksVoices = 8;
constexpr UINT kMissingDevicesMessage = 10005;
// Per file opened: the missing ports the user was last told of.
constexpr const char* kMissingDevicesSection = "Missing Devices Told";

// Pixel coordinates a page can hold: a system keeps its x positions in 16-bit fields. Stored rectangles beyond
// them would make layout arithmetic overflow, so such a file is refused.
constexpr int32_t kMaxPagePixels = PageRecord::kMaxPixels;

// Callers count on this not returning. CheckCounts, for instance, dereferences the staff array
// right after the test that refuses a null one.
void Refuse()
{
    ThrowUserError(kErrNotReadable);
}

// A stored rectangle whose coordinates lie within [low, high], refused otherwise.
void CheckRect(const BYTE* stored, int32_t low, int32_t high)
{
    RECT r;
    LoadRect(stored, r);
    // Both limits are inclusive, and the order of the edges is not looked at here. Callers that
    // need left before right test it themselves, as CheckPageGeometry does.
    for (const LONG v : { r.left, r.top, r.right, r.bottom }) {
        if (v < low || v > high) {
            Refuse();
        }
    }
}

// The page rectangle and its printable area lie on the page's pixel grid, each the right way round.
void CheckPageGeometry(const BYTE* page)
{
    for (const int field : { PageRecord::kPageRect, PageRecord::kAreaRect }) {
        CheckRect(page + field, 0, kMaxPagePixels);
        RECT r;
        LoadRect(page + field, r);
        // Equal edges pass, so an empty rectangle such as 0, 0, 0, 0 is accepted. Only a reversed
        // one is refused.
        if (r.left > r.right || r.top > r.bottom) {
            Refuse();
        }
    }
}

} // namespace

// The order matters. The tables are matched to the tracks first, and the counts are synchronised
// before DeriveFirsts, which works from them. WriteContent is const and writes what it finds, so
// anything that has to be current must be brought up to date before that call.
void CScore::WriteChunks(CFile& file)
{
    PrepareTables();
    SyncCounts();
    // The first system of each page and the first measure of each system are written as the counts give them,
    // which is what the reader checks.
    DeriveFirsts();
    WriteContent(file);
}

// The chunks carry no index, so their order is what the reader goes by, and ReadArrays must be
// changed together with this. The track measure lists all share one tag, and a list belongs to the
// track whose turn it is.
void CScore::WriteContent(CFile& file) const
{
    WriteChunkHead(file, kScoreTag, ScoreHeader::kSize);
    file.Write(m_header, ScoreHeader::kSize);
    m_tracks->WriteArray(file, kTrackListTag);
    m_pages->WriteArray(file, kPageListTag);
    m_lines->WriteArray(file, kLineListTag);
    m_bars->WriteArray(file, kBarListTag);
    for (int t = 0; t < GetTrackCount() && t < ScoreHeader::kMaxTracks; ++t) {
        if (const auto& list = m_trkBars[static_cast<size_t>(t)]) {
            list->WriteArray(file, kTrkBarListTag);
        }
    }
    m_pageTexts->Write(file, kPageTextTag);
    m_lyrics->Write(file, kLyricTag);
    m_fonts->Write(file, kScoreChunksFontTag);
    m_devices->Write(file, kDeviceTag);
    m_patches->Write(file, kPatchTag);
}

void CScore::ReadChunks(CFile& file)
{
    // Record code reaches the document through the current context, as CScoreItem::ViewZoom does,
    // so score and document are made current before anything is read. They stay current after the
    // call.
    CurrentContext& context = Current();
    context.score = this;
    context.doc = m_doc;
    const ChunkHead head = ReadChunkHead(file);
    if (head.tag != kScoreTag) {
        Refuse();
    }
    // The header takes at most its own size; a longer body's excess is skipped, a shorter one leaves the rest.
    const uint32_t known = head.length < ScoreHeader::kSize ? head.length : ScoreHeader::kSize;
    // The header is read into a copy that starts out with the present values. That gives a short
    // body its defaults for the missing tail, and a refusal in the count test below leaves
    // m_header untouched.
    BYTE header[ScoreHeader::kSize];
    std::memcpy(header, m_header, sizeof header);
    ReadExact(&file, header, known);
    SkipBytes(&file, head.length - known);
    // The counts are signed 16-bit values, so a damaged one can be negative. The track count also
    // has an upper limit because it indexes the per-track lists in ReadArrays.
    const int16_t tracks = LoadI16(header + ScoreHeader::kTrackCount);
    if (tracks < 0 || tracks > ScoreHeader::kMaxTracks || LoadI16(header + ScoreHeader::kPageCount) < 0 ||
        LoadI16(header + ScoreHeader::kLineCount) < 0 || LoadI16(header + ScoreHeader::kBarCount) < 0) {
        Refuse();
    }
    // The header goes in before the arrays are read, because ReadArrays loops up to the track
    // count and compares each list with the measure count.
    std::memcpy(m_header, header, sizeof header);
    ReadArrays(file);
    // Relinking and the signature update walk pages, systems and measures by their counts, so they
    // wait until CheckCounts has found the counts and the arrays in agreement.
    CheckCounts();
    Relink();
    UpdateSignatures(0, FALSE);
}

// Reads the chunks in the order in which WriteContent puts them out. The measure array comes
// before the track measure lists, and each list is compared with the measure count as soon as it
// is read, so a mismatch stops the reading early.
void CScore::ReadArrays(CFile& file)
{
    m_tracks->ReadArray(file, kTrackListTag);
    m_pages->ReadArray(file, kPageListTag);
    m_lines->ReadArray(file, kLineListTag);
    m_bars->ReadArray(file, kBarListTag);
    for (int t = 0; t < GetTrackCount(); ++t) {
        CTrkBarArray* list = m_trkBars[static_cast<size_t>(t)].get();
        list->ReadArray(file, kTrkBarListTag);
        // Every track holds one track measure per measure.
        if (list->GetCount() != GetBarCount()) {
            Refuse();
        }
    }
    // From here on the tag is taken by ExpectTag before each table reads its body, while the array
    // chunks above are handed their tag and deal with it themselves.
    ExpectTag(file, kPageTextTag);
    m_pageTexts->Read(file);
    ExpectTag(file, kLyricTag);
    m_lyrics->Read(file);
    ExpectTag(file, kScoreChunksFontTag);
    m_fonts->Read(file);
    ExpectTag(file, kDeviceTag);
    m_devices->Read(file);
    ExpectTag(file, kPatchTag);
    m_patches->Read(file);
}

// Compares the arrays with the header counts, then walks pages and systems with a running index.
// With three systems and pages holding 2 and 1, the stored first systems must be 0 and 2, and the
// index must end at 3. Gaps, overlaps and leftovers all break that sum and are refused.
void CScore::CheckCounts() const
{
    if (m_tracks->GetCount() != GetTrackCount() || m_pages->GetCount() != GetPageCount() ||
        m_lines->GetCount() != GetLineCount() || m_bars->GetCount() != GetBarCount()) {
        Refuse();
    }
    // The pages take the systems in order, each system once; so do the systems with the measures. The stored
    // first indices must be the ones the counts give, since every later pass derives them from the counts.
    int nextLine = 0;
    for (int p = 0; p < GetPageCount(); ++p) {
        const BYTE* page = GetPage(p)->Rec();
        const int count = LoadI16(page + PageRecord::kLineCount);
        // The count is held against the systems still left before the inner loop runs, so GetLine
        // is not asked for an index past the end. Comparing with the remainder also avoids adding
        // an unchecked count to nextLine.
        if (LoadI16(page + PageRecord::kFirstLine) != nextLine || count < 0 || count > GetLineCount() - nextLine) {
            Refuse();
        }
        for (int l = nextLine; l < nextLine + count; ++l) {
            // The link is stored at both ends: the page gives its range of systems, and each
            // system names its page. The two must agree.
            if (LoadI16(GetLine(l)->Rec() + LineRecord::kPage) != p) {
                Refuse();
            }
        }
        nextLine += count;
        CheckPageGeometry(page);
    }
    if (nextLine != GetLineCount()) {
        Refuse();
    }
    int nextBar = 0;
    for (int l = 0; l < GetLineCount(); ++l) {
        const CLine* line = GetLine(l);
        const CStaffArray* staves = line->GetStaffArray();
        // A system holds one staff per track.
        if (staves == nullptr || staves->GetCount() != GetTrackCount() || line->GetStaffCount() != GetTrackCount()) {
            Refuse();
        }
        const int count = line->GetBarCount();
        if (line->GetFirstBar() != nextBar || count < 0 || count > GetBarCount() - nextBar) {
            Refuse();
        }
        nextBar += count;
        // Systems and staves may have negative coordinates, unlike the page rectangles, which
        // start at 0. Their size is still limited, to keep layout arithmetic in range.
        CheckRect(line->Rec() + LineRecord::kRect, -kMaxPagePixels, kMaxPagePixels);
        for (int s = 0; s < staves->GetCount(); ++s) {
            CheckRect(staves->GetStaff(s)->Rec() + StaffRecord::kRect, -kMaxPagePixels, kMaxPagePixels);
        }
    }
    if (nextBar != GetBarCount()) {
        Refuse();
    }
}

// Ports are matched by name first, so that the search for missing devices sees this machine's port
// ids and not those stored in the file. The source is used just to remember which message was
// shown for it.
void CScore::FinishRead(const char* source)
{
    RemapDevices();
    CheckMissingDevices(source);
}

// Visits every live patch-change expression of every track measure with the track it belongs to.
template <class Visit> void CScore::ForEachPatchChange(Visit visit) const
{
    for (int t = 0; t < GetTrackCount(); ++t) {
        const CTrack* track = GetTrack(t);
        const CTrkBarArray* list = GetTrkBarArray(t);
        for (int j = 0; j < list->GetCount(); ++j) {
            CTrkBar* trkBar = list->GetTrkBar(j);
            for (CBarItem* rec : trkBar->LiveItems()) {
                // The flags byte keeps the kind in its upper bits, so it is shifted down before
                // the comparison. The lower bits do not take part.
                if (rec->IsExpression() && (LoadU8(rec->Rec() + ExpressionRecord::kFlags) >>
                                            ExpressionRecord::kKindShift) == ExpressionRecord::kPatchChange) {
                    visit(track, rec);
                }
            }
        }
    }
}

// Calls visit with port, channel and patch for every voice of every track, then for every patch
// change, which takes port and channel from the voice it belongs to. Repeated combinations are
// passed on as they come, and a patch of -1 is too, so visit has to cope with both.
template <class Visit> void CScore::ForEachUsedPatch(Visit visit) const
{
    for (int t = 0; t < GetTrackCount(); ++t) {
        const CTrack* track = GetTrack(t);
        for (int v = 0; v < kScoreChunksVoices; ++v) {
            visit(track->GetVoiceDevice(v), track->GetVoiceChannel(v), track->GetVoicePatch(v));
        }
    }
    ForEachPatchChange([&](const CTrack* track, CBarItem* rec) {
        const int voice = rec->GetVoice();
        visit(track->GetVoiceDevice(voice), track->GetVoiceChannel(voice),
              static_cast<int32_t>(LoadU32(rec->Rec() + ExpressionRecord::kValue)));
    });
}

// Marks the table's record for a patch as used, or adds one if the patch needs it. PrepareTables
// clears the marks beforehand and drops what is still unmarked afterwards. A patch of -1 means
// that none is set and leaves the table alone.
void CScore::MarkPatch(int16_t port, int16_t channel, int32_t patch)
{
    if (patch == -1) {
        return;
    }
    if (BYTE* record = m_patches->Find(port, channel, patch)) {
        StoreU8(record + PatchRecord::kInUse, 1);
        return;
    }
    // Only ports and channels without instrument names keep patches of their own.
    if (MidiOutPorts().UsesInstrumentNames(port, channel, patch)) {
        return;
    }
    BYTE record[PatchRecord::kSize];
    // A result of 0 means that the record was built. On any other result nothing is added, and the
    // patch stays without a record.
    if (BuildPatchRecord(port, channel, patch, record) == 0) {
        StoreU8(record + PatchRecord::kInUse, 1);
        m_patches->Add(record);
    }
}

// Works by mark and sweep: clear every mark, mark what the tracks use while adding what is
// lacking, then remove the rest. Ports in use thus keep their stored record, and with it the name
// by which RemapDevices finds them on another machine.
void CScore::PrepareTables()
{
    for (int i = 0; i < m_devices->GetCount(); ++i) {
        // The mark is 32 bits wide in a port record but a single byte in a patch record. Each
        // access has to use the matching width, or it would touch neighbouring fields.
        StoreU32(static_cast<BYTE*>(m_devices->GetAt(i)) + PortRecord::kInUse, 0);
    }
    for (int i = 0; i < m_patches->GetCount(); ++i) {
        StoreU8(static_cast<BYTE*>(m_patches->GetAt(i)) + PatchRecord::kInUse, 0);
    }
    for (int t = 0; t < GetTrackCount(); ++t) {
        const CTrack* track = GetTrack(t);
        for (int v = 0; v < kScoreChunksVoices; ++v) {
            const int16_t port = track->GetVoiceDevice(v);
            BYTE* record = m_devices->FindPort(port);
            if (record == nullptr) {
                // A port the document has no record of is taken from this machine's ports. If the
                // machine lacks it as well, record stays null and the voice keeps its port number
                // without an entry in the table.
                if (const BYTE* machinePort = MidiOutPorts().FindPort(port)) {
                    record = static_cast<BYTE*>(m_devices->Add(machinePort));
                }
            }
            if (record != nullptr) {
                StoreU32(record + PortRecord::kInUse, 1);
            }
        }
    }
    ForEachUsedPatch([this](int16_t port, int16_t channel, int32_t patch) { MarkPatch(port, channel, patch); });
    // Running from the end keeps the indexes still to be visited valid after a removal. A forward
    // loop would skip the record that moves into the freed place.
    for (int i = m_devices->GetCount() - 1; i >= 0; --i) {
        if (LoadU32(static_cast<BYTE*>(m_devices->GetAt(i)) + PortRecord::kInUse) == 0) {
            m_devices->RemoveAt(i);
        }
    }
    for (int i = m_patches->GetCount() - 1; i >= 0; --i) {
        if (LoadU8(static_cast<BYTE*>(m_patches->GetAt(i)) + PatchRecord::kInUse) == 0) {
            m_patches->RemoveAt(i);
        }
    }
}

// Port ids differ between machines, so ports are recognised by their stored names, and ids held
// elsewhere are moved along.
void CScore::RemapDevices()
{
    // The whole map is made before any voice moves: two ports whose ids were exchanged must not end up as one.
    struct Move {
        int16_t from;
        int16_t to;
    };
    std::vector<Move> moves;
    for (int i = 0; i < m_devices->GetCount(); ++i) {
        BYTE* record = static_cast<BYTE*>(m_devices->GetAt(i));
        char name[PortRecord::kNameSize + 1];
        CopyPortName(record, name, sizeof name);
        const int16_t stored = LoadI16(record + PortRecord::kId);
        const int16_t found = MidiOutPorts().FindPortByName(name);
        // A port whose name is not found here keeps its stored id. One that already has the right
        // id needs no move.
        if (found != -1 && found != stored) {
            moves.push_back({ stored, found });
            StoreI16(record + PortRecord::kId, found);
        }
    }
    // Looks a port up once and does not follow the result further. With the moves 2 to 5 and 5 to
    // 2, a voice on 2 ends on 5 and one on 5 ends on 2. Applying the moves one after the other
    // would bring the first voice back to 2.
    auto mapped = [&moves](int16_t port, int16_t* to) {
        for (const Move& m : moves) {
            if (m.from == port) {
                *to = m.to;
                return true;
            }
        }
        return false;
    };
    for (int t = 0; t < GetTrackCount(); ++t) {
        CTrack* track = GetTrack(t);
        for (int v = 0; v < kScoreChunksVoices; ++v) {
            int16_t to = 0;
            if (mapped(track->GetVoiceDevice(v), &to)) {
                track->SetVoiceDevice(v, to);
            }
        }
    }
    for (int d = 0; d < CPreferences::kDefaultDeviceCount; ++d) {
        int16_t to = 0;
        if (mapped(GetPreferences().GetDefaultDevice(d), &to)) {
            GetPreferences().SetDefaultDevice(d, to);
        }
    }
    // Patches of ports without instrument names are found again by their names.
    for (int i = 0; i < m_patches->GetCount(); ++i) {
        const BYTE* record = static_cast<BYTE*>(m_patches->GetAt(i));
        const int16_t port = LoadI16(record + PatchRecord::kPort);
        const int16_t channel = LoadU8(record + PatchRecord::kChannel);
        const int32_t stored = LoadI16(record + PatchRecord::kPatch);
        if (MidiOutPorts().UsesInstrumentNames(port, channel, stored)) {
            continue;
        }
        char name[PatchRecord::kNameSize + 1];
        CopyPatchName(record, name, sizeof name);
        const int32_t found = FindNamedPatch(port, channel, name);
        if (found == -1 || found == stored) {
            continue;
        }
        for (int t = 0; t < GetTrackCount(); ++t) {
            CTrack* track = GetTrack(t);
            for (int v = 0; v < kScoreChunksVoices; ++v) {
                if (track->GetVoiceDevice(v) == port && track->GetVoiceChannel(v) == channel &&
                    track->GetVoicePatch(v) == stored) {
                    track->SetVoicePatch(v, found);
                }
            }
        }
    }
    ForEachPatchChange([&](const CTrack* track, CBarItem* rec) {
        const int16_t port = track->GetVoiceDevice(rec->GetVoice());
        const int16_t channel = track->GetVoiceChannel(rec->GetVoice());
        const int32_t value = static_cast<int32_t>(LoadU32(rec->Rec() + ExpressionRecord::kValue));
        if (MidiOutPorts().UsesInstrumentNames(port, channel, value)) {
            return;
        }
        const BYTE* record = m_patches->Find(port, channel, value);
        if (record == nullptr) {
            return;
        }
        char name[PatchRecord::kNameSize + 1];
        CopyPatchName(record, name, sizeof name);
        const int32_t found = FindNamedPatch(port, channel, name);
        if (found != -1) {
            StoreU32(rec->Rec() + ExpressionRecord::kValue, static_cast<uint32_t>(found));
        }
    });
}

// The names of the ports the voices name but this machine lacks, sorted, one a line: why the user is told.
std::string CScore::MissingDeviceNames() const
{
    const CDevices& ports = MidiOutPorts();
    std::vector<std::string> names;
    for (int t = 0; t < GetTrackCount(); ++t) {
        const CTrack* track = GetTrack(t);
        for (int v = 0; v < kScoreChunksVoices; ++v) {
            const int16_t port = track->GetVoiceDevice(v);
            if (ports.HasPort(port)) {
                continue;
            }
            char name[PortRecord::kNameSize + 1] = {};
            // The document's table still knows the name of a port from another machine. Without a
            // record the number stands in for it, for instance "#7".
            if (const BYTE* record = m_devices->FindPort(port)) {
                CopyPortName(record, name, sizeof name);
            } else {
                std::snprintf(name, sizeof name, "#%d", port);
            }
            names.emplace_back(name);
        }
    }
    // Sorting brings equal names together, which unique needs, and makes the text independent of
    // track order. Voices on "B", "A" and "B" give "A" and "B", each followed by a line break, so
    // TellMissingDevices can compare the text with an earlier one.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string joined;
    for (const std::string& name : names) {
        joined += name + "\n";
    }
    return joined;
}

// Tries two remedies in turn. A voice on a missing port first gets the output its track's
// instrument is set up for. What is still missing after that goes to the port chosen in the
// preferences or, if remapping is off, is reported to the user.
void CScore::CheckMissingDevices(const char* source)
{
    const CDevices& ports = MidiOutPorts();
    for (int t = 0; t < GetTrackCount(); ++t) {
        CTrack* track = GetTrack(t);
        for (int v = 0; v < kScoreChunksVoices; ++v) {
            if (ports.HasPort(track->GetVoiceDevice(v)) || track->GetInstrument() == -1) {
                continue;
            }
            InstrumentOutput output;
            if (LookupInstrumentOutput(track->GetInstrument(), &output)) {
                track->SetVoiceDevice(v, output.port);
                track->SetVoiceChannel(v, output.channel);
                track->SetVoicePatch(v, output.patch);
                track->SetVoiceInstrumentLink(v, 0xFF);
            }
        }
    }
    // The ports are tested again from the start, because the instrument lookup can fail or give a
    // port that is missing too.
    for (int t = 0; t < GetTrackCount(); ++t) {
        CTrack* track = GetTrack(t);
        for (int v = 0; v < kScoreChunksVoices; ++v) {
            if (ports.HasPort(track->GetVoiceDevice(v))) {
                continue;
            }
            if (!GetPreferences().GetRemapUnknown()) {
                // One call is enough, since TellMissingDevices gathers the names of all missing
                // ports itself. Returning here keeps the message from appearing once per voice.
                TellMissingDevices(source);
                return;
            }
            const int16_t port = GetPreferences().GetRemapPort();
            track->SetVoiceDevice(v, port);
            // The voice keeps its channel if the new port has it enabled. Otherwise the channel
            // from the preferences replaces it.
            if (!ports.IsChannelEnabled(port, track->GetVoiceChannel(v))) {
                track->SetVoiceChannel(v, GetPreferences().GetRemapChannel());
            }
        }
    }
}

void CScore::TellMissingDevices(const char* source) const
{
    // Opening the same file again with the same ports missing tells nothing new.
    const std::string reason = MissingDeviceNames();
    std::string key;
    if (source != nullptr && source[0] != '\0') {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(source, error);
        // The normalised absolute path lets different spellings of one file share an entry:
        // "songs/../a" and "a" give the same key. If the path cannot be made absolute, the source
        // text itself is the key.
        key = error ? std::string(source) : full.lexically_normal().string();
        // The buffer has room for the terminator and one character more than reason. A longer
        // stored text that begins with reason would still differ after being cut to fit, where a
        // tighter buffer would make the two look equal.
        std::vector<char> told(reason.size() + 2, '\0');
        ReadProfileText(kMissingDevicesSection, key.c_str(), told.data(), static_cast<int32_t>(told.size()));
        if (reason == told.data()) {
            return;
        }
    }
    ShowMessageRes(kMessageExclamation, kMissingDevicesMessage);
    // Without a source there is no key, so the message appears each time and nothing is
    // remembered.
    if (!key.empty()) {
        WriteProfileText(kMissingDevicesSection, key.c_str(), reason.c_str());
    }
}

// Returns TRUE when the name comes from the document's table because this machine lacks the port,
// and FALSE when this machine's port list supplied it. A channel of -1 asks for the port alone.
BOOL CScore::GetDeviceName(int16_t port, int16_t channel, char* text, size_t size) const
{
    const CDevices& ports = MidiOutPorts();
    if (!ports.HasPort(port) && port != -1) {
        if (const BYTE* record = m_devices->FindPort(port)) {
            char name[PortRecord::kNameSize + 1];
            CopyPortName(record, name, sizeof name);
            if (channel == -1) {
                std::snprintf(text, size, "%s", name);
            } else {
                // Channels count from 0 inside and from 1 on display, so channel 0 of "Synth"
                // reads "Synth-1".
                std::snprintf(text, size, "%s-%d", name, channel + 1);
            }
            return TRUE;
        }
    }
    if (channel == -1) {
        ports.GetPortName(port, text, size);
    } else {
        ports.GetPortChannelName(port, channel, text, size);
    }
    return FALSE;
}

void CScore::GetPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size) const
{
    if (!MidiOutPorts().UsesInstrumentNames(port, channel, patch)) {
        if (const BYTE* record = m_patches->FindPatch(patch)) {
            CopyPatchName(record, text, size);
            return;
        }
    }
    // Reached for patches with instrument names and also for those the document's table has no
    // record of, so text is left to this lookup in both cases.
    LookupDefinedPatchName(port, channel, patch, text, size);
}
