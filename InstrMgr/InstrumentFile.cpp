/*
 * Turns the instrument definitions store into a text file of dotted sections and back, and exports
 * or imports chosen instruments on their own. Reading cuts the text into lines and hands them to
 * DefinitionsReader, whose section readers move one shared line cursor and put lists and
 * instruments straight into the global store. An instrument's lines are matched at once against
 * the lists the store holds by then, so list sections have to come before the instrument section,
 * and the writers keep that order. Import scans the text twice: first to learn which lists the
 * wanted instruments name, then to read just those.
 */
#include "InstrMgr/InstrumentFile.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <strings.h>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "foundation/CSet.h"
#include "foundation/TextCase.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"

namespace {

// Indexed by the numeric value of NameListKind, for reading and writing alike, so the order here
// must match the enum: rpn is 3 and gives "RPN Names". A change of order would send a section's
// lists to the wrong kind.
constexpr std::array<const char*, kNameListKinds> kListSections { "Patch Names", "Note Names", "Controller Names",
                                                                    "RPN Names", "NRPN Names" };
constexpr const char* kInstrumentSection = "Instrument Definitions";
// The rule starts with a semicolon, so when it follows another section's entries the section
// readers skip it as a comment.
constexpr const char* kSeparator = "\n; ----------------------------------------------------------------------\n\n";

using NameFilter = std::set<std::string>;

// The file's lines, each cut at its first carriage return (or NUL), so that CR LF ends read as LF ends.
std::vector<std::string> SplitLines(const std::string& text)
{
    // Empty text gives no lines, and a line feed at the very end adds no empty last line: "a\nb\n"
    // gives "a" and "b".
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The length 2 is passed because the string would otherwise end at the NUL and only the
        // carriage return would be searched for.
        const size_t cut = line.find_first_of(std::string("\r\0", 2));
        if (cut != std::string::npos)
            line.resize(cut);
        lines.push_back(std::move(line));
        // For a last line without a line feed, end is the text's size, so start passes it and the
        // loop ends.
        start = end + 1;
    }
    return lines;
}

// Only a dot in the first column counts; a blank before it makes the line an ordinary one of the
// current section.
bool IsHeader(const std::string& line)
{
    return !line.empty() && line[0] == '.';
}

bool SameText(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The entry name of a "[name]" line, cleaned; nullopt for another line.
std::optional<std::string> EntryName(const std::string& line)
{
    if (line.empty() || line[0] != '[')
        return std::nullopt;
    // The first closing bracket ends the name and whatever follows it on the line is ignored, so
    // "[Piano] x" is cleaned from "Piano".
    const size_t close = line.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return CleanDefinitionName(line.substr(1, close - 1));
}

// A decimal number of digits only that fits in an int; nullopt otherwise.
std::optional<int> Digits(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value is at most INT_MAX before the next multiplication and
        // the long long cannot overflow however long the text is. "2147483647" passes and
        // "2147483648" is refused.
        if (value > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

// A signed decimal number, blanks around it allowed; nullopt when the text is anything else or does not fit.
std::optional<int> SignedNumber(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const size_t last = text.find_last_not_of(' ');
    std::string number = text.substr(first, last - first + 1);
    // The text holds at least one character that is not a blank here, so reading its first
    // character is valid. A sign alone leaves an empty string, which Digits refuses, as it does a
    // blank after the sign.
    const bool negative = number[0] == '-';
    if (negative || number[0] == '+')
        number.erase(0, 1);
    const std::optional<int> value = Digits(number);
    if (!value)
        return std::nullopt;
    // The magnitude is at most INT_MAX, so negating it cannot overflow; the price is that
    // "-2147483648" is refused.
    return negative ? -*value : *value;
}

// A bank (0-16383) or patch (0-127) field: "*" is any (-1); nullopt for anything else.
std::optional<int> InstrumentFileField(const std::string& text, int highest)
{
    // The star is the only way to get -1: Digits takes no sign, so a written "-1" is refused and
    // cannot be mistaken for "any". Blanks inside the field are refused too.
    if (text == "*")
        return -1;
    const std::optional<int> value = Digits(text);
    if (!value || *value > highest)
        return std::nullopt;
    return value;
}

// The limits are inclusive: bank 16383 is accepted, while 16384 makes ParseFields fail, which
// leaves the line's kind at none and the line without effect.
constexpr int kHighestBank = 16383;
constexpr int kHighestPatch = 127;

// One key line of an instrument entry, taken apart.
struct KeyLine {
    // Stays none for an unknown or malformed line, and the callers test nothing else. The other
    // members mean something only once kind is set, since a failed ParseFields may already have
    // filled bank or program.
    enum Kind { none, patch, key, drum, control, rpn, nrpn, bankSelMethod, usesNotesAsControllers } kind { none };
    int bank { -1 };
    int program { -1 };
    std::string value;
};

// The "[bank]=" or "[bank,patch]=" part at rest; false when it is malformed or a number is out of range.
bool ParseFields(const std::string& rest, bool withPatch, KeyLine& line)
{
    if (rest.empty() || rest[0] != '[')
        return false;
    // Stopping at any of the three delimiters tells the two shapes apart: "[5]=" is refused where
    // a patch is required, and "[5,10]=" where it is not.
    const size_t bankEnd = rest.find_first_of(",=]", 1);
    if (bankEnd == std::string::npos || rest[bankEnd] != (withPatch ? ',' : ']'))
        return false;
    const std::optional<int> bank = InstrumentFileField(rest.substr(1, bankEnd - 1), kHighestBank);
    if (!bank)
        return false;
    line.bank = *bank;
    size_t end = bankEnd;
    if (withPatch) {
        end = rest.find_first_of(",=]", bankEnd + 1);
        if (end == std::string::npos || rest[end] != ']')
            return false;
        const std::optional<int> patch =
            InstrumentFileField(rest.substr(bankEnd + 1, end - bankEnd - 1), kHighestPatch);
        if (!patch)
            return false;
        line.program = *patch;
    }
    // The equals sign must follow the bracket directly. For "[5,10]=Kit" the bracket is at index
    // 5, the equals sign at 6, and the value starts at 7, giving bank 5, program 10 and "Kit". An
    // empty value is accepted.
    if (end + 1 >= rest.size() || rest[end + 1] != '=')
        return false;
    line.value = rest.substr(end + 2);
    return true;
}

// Splits a line into key, optional bracketed fields and value. The key runs up to the first
// bracket or equals sign and is not trimmed at its end, so "Patch [0]=x" has the key "Patch " and
// is not recognised. Case does not matter.
KeyLine ParseKeyLine(const std::string& text)
{
    KeyLine line;
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return line;
    const size_t keyEnd = text.find_first_of("[=", start);
    if (keyEnd == std::string::npos)
        return line;
    const std::string key = text.substr(start, keyEnd - start);
    const std::string rest = text.substr(keyEnd);
    static const std::map<std::string, KeyLine::Kind> withFields { { "patch", KeyLine::patch },
                                                                  { "key", KeyLine::key },
                                                                  { "drum", KeyLine::drum } };
    static const std::map<std::string, KeyLine::Kind> plain { { "control", KeyLine::control },
                                                             { "rpn", KeyLine::rpn },
                                                             { "nrpn", KeyLine::nrpn },
                                                             { "bankselmethod", KeyLine::bankSelMethod },
                                                             { "usesnotesascontrollers",
                                                               KeyLine::usesNotesAsControllers } };
    const std::string lower = LowerCase(key);
    if (const auto found = withFields.find(lower); found != withFields.end()) {
        // Only "patch" takes a bank alone; "key" and "drum" need bank and patch.
        if (ParseFields(rest, found->second != KeyLine::patch, line))
            line.kind = found->second;
        return line;
    }
    // These keys take no fields, so "Control[1]=x" stays none. The value is everything after the
    // equals sign, blanks included.
    if (const auto found = plain.find(lower); found != plain.end() && rest[0] == '=') {
        line.kind = found->second;
        line.value = rest.substr(1);
    }
    return line;
}

// What one pass over a file does: a whole read, or an import's second pass with its filters.
struct ReadScope {
    // The filters are borrowed, so they must outlive the reader that gets this scope. Null means
    // no filter, while an empty filter lets nothing through. Names are matched exactly, in their
    // cleaned form.
    const std::array<NameFilter, kNameListKinds>* listFilters { nullptr };
    const NameFilter* instrumentFilter { nullptr };
    bool setDefaults { true };
};

// Reads one text into the global store in a single pass. It keeps its own copy of the lines and
// never goes back, so Read does its work once per object, and Problems is complete only after it.
class DefinitionsReader {
public:
    DefinitionsReader(const std::string& text, const ReadScope& scope) : m_lines(SplitLines(text)), m_scope(scope) {}

    // What reading refused, one sentence each (lists based on each other in a loop).
    const std::string& Problems() const { return m_problems; }

    void Read()
    {
        while (m_at < m_lines.size()) {
            // The header is consumed here. The section readers stop on the next header without
            // consuming it, so that this loop sees it and can choose a reader for it. Lines under
            // an unknown header fall through one by one.
            const std::string& line = m_lines[m_at++];
            if (!IsHeader(line))
                continue;
            const std::string section = line.substr(1);
            if (SameText(section, kInstrumentSection)) {
                ReadInstruments();
                continue;
            }
            for (int kind = 0; kind < kNameListKinds; ++kind) {
                if (SameText(section, kListSections[static_cast<size_t>(kind)])) {
                    ReadLists(static_cast<NameListKind>(kind));
                    break;
                }
            }
        }
    }

private:
    // Lists based on each other round a loop show under none of them and would be written back as they came:
    // their BasedOn lines are refused, and said so by the lists' names.
    void RefuseBaseLoops(NameListArray& array, const std::map<CNameList*, std::string>& basedOn)
    {
        std::vector<CNameList*> looped;
        // In the array's (title) order, so that the message names them alike every time.
        for (int i = 0; i < array.GetCount(); ++i) {
            CNameList* list = array.GetAt(i);
            // Only lists given a BasedOn line in this section need testing: a loop that was not
            // there before contains at least one link set just now, and cutting that link breaks
            // it.
            if (!basedOn.count(list))
                continue;
            const CNameList* at = list->GetBasedOn();
            // The step limit is needed because a walk can run into a loop its start is not part
            // of. With A based on B, B on C and C on B, the walk from A never returns to A; it
            // gives up after the limit and A keeps its base, while B and C are reported.
            for (int steps = 0; at != nullptr && at != list && steps <= array.GetCount(); ++steps)
                at = at->GetBasedOn();
            if (at == list)
                looped.push_back(list);
        }
        if (looped.empty())
            return;
        std::string names;
        // Links are cut only after every loop member has been collected. Cutting during the search
        // would open the loop at its first member, and the others would no longer be found or
        // named.
        for (CNameList* list : looped) {
            names += (names.empty() ? "\"" : ", \"") + list->GetListName() + "\"";
            list->SetBasedOn(nullptr);
        }
        m_problems += (m_problems.empty() ? "" : "\n") + std::string("The name lists ") + names
                      + " are based on each other in a loop; they are read as based on no other list.";
    }

    // True on the header itself, which is left for Read to consume.
    bool AtSectionEnd() const { return m_at >= m_lines.size() || IsHeader(m_lines[m_at]); }

    // Fills the store's array of one kind from the lines up to the next header. The current list
    // is null before the first entry and after an entry that was refused or filtered out, which
    // makes the lines below such an entry be skipped. BasedOn names are only collected on the way
    // and turned into links at the end.
    void ReadLists(NameListKind kind)
    {
        NameListArray& array = GetNameLists(kind);
        const int size = (kind == NameListKind::rpn || kind == NameListKind::nrpn) ? 16384 : 128;
        const NameFilter* filter = m_scope.listFilters ? &(*m_scope.listFilters)[static_cast<size_t>(kind)] : nullptr;
        CNameList* current = nullptr;
        std::map<CNameList*, std::string> basedOn;
        for (; !AtSectionEnd(); ++m_at) {
            const std::string& line = m_lines[m_at];
            if (line.empty() || line[0] == ';')
                continue;
            if (const std::optional<std::string> name = EntryName(line)) {
                current = nullptr;
                if (name->empty() || (filter && !filter->count(*name)))
                    continue;
                if (FindNameList(array, *name, &current)) {
                    // Given again: filled afresh.
                    current->RemoveAll();
                    // The existing object is reused, so instruments and other lists that point at
                    // it stay valid. The base goes as well, along with a BasedOn line noted
                    // earlier in this section, or the refilled list would keep a base its new
                    // entry does not give.
                    current->SetBasedOn(nullptr);
                    basedOn.erase(current);
                } else {
                    current = new CRealNameList(*name, size);
                    // The array holds the list from here on if it takes it; if it refuses, the
                    // list still belongs to this code and is freed.
                    if (!InsertNameList(array, current)) {
                        delete current;
                        current = nullptr;
                    }
                }
            } else if (current == nullptr) {
                continue;
            } else if (std::isdigit(static_cast<unsigned char>(line[0]))) {
                const size_t equals = line.find('=');
                if (equals == std::string::npos)
                    continue;
                // Nothing but blanks may stand between the number and the equals sign: "60=C" and
                // "60 =C" set name 60, "60a=C" is ignored. The equals sign is known to exist, so
                // digitsEnd is a valid position. The text after it is kept as it is, blanks
                // included.
                const size_t digitsEnd = line.find_first_not_of("0123456789");
                const std::optional<int> number = Digits(line.substr(0, digitsEnd));
                if (number && line.find_first_not_of(' ', digitsEnd) == equals)
                    current->SetName(*number, line.substr(equals + 1));
            } else if (strncasecmp(line.c_str(), "BasedOn", 7) == 0 && !current->IsGenerated()) {
                // Only the first seven letters were compared, so blanks before the equals sign do
                // no harm. Where an entry has several such lines, the last one counts.
                const size_t equals = line.find('=');
                if (equals != std::string::npos)
                    basedOn[current] = CleanDefinitionName(line.substr(equals + 1));
            }
        }
        // Bases are resolved at the section's end, so a list may name one defined after it.
        for (const auto& [list, name] : basedOn) {
            CNameList* base = nullptr;
            // A base that is not in the store, is generated, or is the list itself is passed over,
            // and the list ends up without a base.
            if (FindNameList(array, name, &base) && base != list && !base->IsGenerated())
                list->SetBasedOn(base);
        }
        RefuseBaseLoops(array, basedOn);
        // An import stops here so that bringing in a "General MIDI" or "Standard" list does not
        // change which lists are the defaults.
        if (!m_scope.setDefaults)
            return;
        CNameList* list = nullptr;
        if (kind == NameListKind::patch && FindNameList(array, "General MIDI", &list))
            SetDefaultPatchNames(list);
        else if (kind == NameListKind::controller && FindNameList(array, "Standard", &list))
            SetDefaultControllerNames(list);
        else if (kind == NameListKind::rpn && FindNameList(array, "Standard", &list))
            SetDefaultRpnNames(list);
    }

    // A new, empty instrument of that name at the end of the list; one that exists (not the default) is replaced
    // and its ports and channels go to the new one. Null for the default instrument's name.
    static CInstrument* StartInstrument(const std::string& name)
    {
        InstrumentList& instruments = GetInstrumentList();
        CInstrument* old = nullptr;
        // The caller skips the lines under a null result, so an entry with the default
        // instrument's name changes nothing.
        if (FindInstrument(instruments, name, &old) && old == GetDefaultInstrument())
            return nullptr;
        auto* instrument = new CInstrument(name);
        if (old != nullptr) {
            // Assignments hold pointers to the instrument, so they are passed on while the old one
            // still exists.
            MoveAssignments(old, instrument);
            delete old;
        }
        if (!AddInstrument(instruments, instrument)) {
            delete instrument;
            return nullptr;
        }
        return instrument;
    }

    // Calls set only when the store has a list of that name; otherwise the instrument keeps what
    // it had. The lookup cleans the name itself, so the raw value from the key line will do.
    static void ApplyList(NameListKind kind, const std::string& name, const std::function<void(CNameList*)>& set)
    {
        CNameList* list = nullptr;
        if (FindNameList(GetNameLists(kind), name, &list))
            set(list);
    }

    // Each bracketed name starts a fresh instrument, and the key lines below it are applied one at
    // a time to that instrument. Unknown keys, malformed fields and names of lists not yet in the
    // store are passed over without a message.
    void ReadInstruments()
    {
        CInstrument* current = nullptr;
        for (; !AtSectionEnd(); ++m_at) {
            const std::string& line = m_lines[m_at];
            if (line.empty() || line[0] == ';')
                continue;
            if (const std::optional<std::string> name = EntryName(line)) {
                current = nullptr;
                if (!name->empty() && !(m_scope.instrumentFilter && !m_scope.instrumentFilter->count(*name)))
                    current = StartInstrument(*name);
                continue;
            }
            if (current == nullptr)
                continue;
            const KeyLine key = ParseKeyLine(line);
            CInstrument& i = *current;
            switch (key.kind) {
            case KeyLine::none:
                break;
            case KeyLine::patch:
                ApplyList(NameListKind::patch, key.value, [&](CNameList* l) { i.SetPatchNames(key.bank, l); });
                break;
            case KeyLine::key:
                ApplyList(NameListKind::note, key.value,
                          [&](CNameList* l) { i.SetNoteNames(key.bank, key.program, l); });
                break;
            case KeyLine::drum:
                // The first character decides: "1", "True" and "yes" give 1, "0" and "No" give 0.
                // The test for an empty value is needed because strchr also finds the terminating
                // NUL, so an empty value would otherwise count as yes.
                i.SetDrumPatch(key.bank, key.program,
                               (!key.value.empty() && std::strchr("1TtYy", key.value[0]) != nullptr) ? 1 : 0);
                break;
            case KeyLine::control:
                ApplyList(NameListKind::controller, key.value, [&](CNameList* l) { i.SetControllerNames(l); });
                break;
            case KeyLine::rpn:
                ApplyList(NameListKind::rpn, key.value, [&](CNameList* l) { i.SetRpnNames(l); });
                break;
            case KeyLine::nrpn:
                ApplyList(NameListKind::nrpn, key.value, [&](CNameList* l) { i.SetNrpnNames(l); });
                break;
            case KeyLine::bankSelMethod:
                // A method outside 0 to 3, or text that is not a number, leaves the instrument's
                // method as it was.
                if (const std::optional<int> method = SignedNumber(key.value); method && *method >= 0 && *method <= 3)
                    i.SetBankSelMethod(*method);
                break;
            case KeyLine::usesNotesAsControllers:
                // Any number but zero turns the flag on, so "-1" counts as 1; text that is no
                // number leaves it alone.
                if (const std::optional<int> flag = SignedNumber(key.value))
                    i.SetUsesNotesAsControllers(*flag != 0 ? 1 : 0);
                break;
            }
        }
    }

    std::vector<std::string> m_lines;
    ReadScope m_scope;
    std::string m_problems;
    // Index of the next line to look at, shared by Read and the section readers. It only moves
    // forward.
    size_t m_at { 0 };
};

// The reverse of InstrumentFileField, used for banks and patches alike: -1 becomes "*" and 5
// becomes "5".
std::string BankText(int value)
{
    return value == -1 ? std::string("*") : std::to_string(value);
}

void WriteSectionHeader(std::string& out, const char* section)
{
    out += kSeparator;
    out += '.';
    out += section;
    out += "\n\n";
}

void WriteList(std::string& out, const CNameList& list)
{
    out += "\n[" + list.GetListName() + "]\n";
    // The base is written by name only, and reading links it again once the whole section is in,
    // so the base may come later in the file.
    if (list.GetBasedOn() != nullptr)
        out += "BasedOn=" + list.GetBasedOn()->GetListName() + "\n";
    int pos = -1;
    int n = 0;
    std::string text;
    while (list.GetNextName(&pos, &n, &text)) {
        // Names past the list's size are kept for look-ups but belong to no number the file can carry.
        if (n >= 0 && n < list.GetSize())
            out += std::to_string(n) + "=" + text + "\n";
    }
}

// Writes one entry in the form ParseKeyLine takes apart. Values equal to the defaults are left
// out; as reading sets nothing for an absent line, they come back as whatever a new CInstrument
// starts with.
void WriteInstrument(std::string& out, const CInstrument& instrument)
{
    out += "\n[" + instrument.GetName() + "]\n";
    if (instrument.GetBankSelMethod() != 0)
        out += "BankSelMethod=" + std::to_string(instrument.GetBankSelMethod()) + "\n";
    if (instrument.GetUsesNotesAsControllers())
        out += "UsesNotesAsControllers=1\n";
    if (instrument.GetControllerNames() != GetDefaultControllerNames())
        out += "Control=" + instrument.GetControllerNames()->GetListName() + "\n";
    if (instrument.GetRpnNames() != GetDefaultRpnNames())
        out += "RPN=" + instrument.GetRpnNames()->GetListName() + "\n";
    if (instrument.GetNrpnNames() != GetDefaultNrpnNames())
        out += "NRPN=" + instrument.GetNrpnNames()->GetListName() + "\n";
    const auto& patches = instrument.GetPatchNameMap();
    for (int i = 0; i < patches.GetCount(); ++i) {
        int32_t key = 0;
        CNameList* list = nullptr;
        patches.GetAssocAt(i, &key, &list);
        // A key whose bank is -1 is written as "Patch[*]=", one for bank 5 as "Patch[5]=".
        out += "Patch[" + BankText(CInstrument::KeyBank(key)) + "]=" + list->GetListName() + "\n";
    }
    const auto& notes = instrument.GetNoteNameMap();
    for (int i = 0; i < notes.GetCount(); ++i) {
        int32_t key = 0;
        CNameList* list = nullptr;
        notes.GetAssocAt(i, &key, &list);
        out += "Key[" + BankText(CInstrument::KeyBank(key)) + "," + BankText(CInstrument::KeyPatch(key))
            + "]=" + list->GetListName() + "\n";
    }
    const auto& drums = instrument.GetDrumMap();
    for (int i = 0; i < drums.GetCount(); ++i) {
        int32_t key = 0;
        int flag = 0;
        drums.GetAssocAt(i, &key, &flag);
        if (flag != 0)
            out += "Drum[" + BankText(CInstrument::KeyBank(key)) + "," + BankText(CInstrument::KeyPatch(key))
                + "]=1\n";
    }
}

BOOL SaveText(const char* path, const std::string& text)
{
    return SaveFileSafely(path, [&text](CFile& file) { file.Write(text.data(), static_cast<UINT>(text.size())); });
}

} // namespace

// Gives the file's bytes unchanged. On false the string may already have been resized, so its
// content must not be used.
bool ReadWholeFile(const char* path, std::string* text)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        return false;
    try {
        const ULONGLONG length = file.GetLength();
        // The limit keeps the length within what the UINT cast below can carry.
        if (length > 0x7FFFFFFF)
            return false;
        text->resize(static_cast<size_t>(length));
        const UINT got = file.Read(text->data(), static_cast<UINT>(length));
        // A read may return fewer bytes than asked for; without this the rest of the string would
        // be NULs.
        text->resize(got);
        file.Close();
    } catch (const CException&) {
        file.Abort();
        return false;
    }
    return true;
}

void ReadInstrumentDefinitionsText(const std::string& text, std::string* problems)
{
    // The empty scope means no filters and defaults set. Reading adds to the store: lists and
    // instruments the text does not mention stay as they are.
    DefinitionsReader reader(text, ReadScope {});
    reader.Read();
    if (problems)
        *problems = reader.Problems();
}

// An empty result means the text is accepted. One known section header is enough, in any case of
// letters and even with nothing under it; the entries themselves are not checked.
std::string DefinitionsTextRefusal(const std::string& text)
{
    if (text.empty())
        return "it is empty";
    // SplitLines would merely cut lines at a NUL, so the whole text is searched here first.
    if (text.find('\0') != std::string::npos)
        return "it is not a text file";
    for (const std::string& line : SplitLines(text)) {
        if (!IsHeader(line))
            continue;
        const std::string section = line.substr(1);
        if (SameText(section, kInstrumentSection))
            return {};
        for (const char* list : kListSections)
            if (SameText(section, list))
                return {};
    }
    return "it holds no section of instrument definitions";
}

BOOL ReadInstrumentDefinitions(const char* path, std::string* reason, std::string* problems)
{
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        if (reason)
            *reason = errno > 0 ? std::strerror(errno) : "it cannot be read";
        return FALSE;
    }
    // A file that is no definitions file would read as nothing and hide the definitions it stands in for.
    if (const std::string refusal = DefinitionsTextRefusal(text); !refusal.empty()) {
        if (reason)
            *reason = refusal;
        return FALSE;
    }
    // Reached only after both checks, so a refused file leaves the store untouched. The reason is
    // filled only on failure, the problems only on success.
    ReadInstrumentDefinitionsText(text, problems);
    return TRUE;
}

std::string InstrumentDefinitionsText()
{
    std::string out;
    for (int kind = 0; kind < kNameListKinds; ++kind) {
        // Each header is written even when its section is empty, so the text of a store with
        // nothing of its own still passes DefinitionsTextRefusal.
        WriteSectionHeader(out, kListSections[static_cast<size_t>(kind)]);
        const NameListArray& array = GetNameLists(static_cast<NameListKind>(kind));
        for (int i = 0; i < array.GetCount(); ++i) {
            if (!array.GetAt(i)->IsGenerated())
                WriteList(out, *array.GetAt(i));
        }
    }
    WriteSectionHeader(out, kInstrumentSection);
    const InstrumentList& instruments = GetInstrumentList();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        // Left out because reading refuses an entry with the default instrument's name anyway.
        if (instruments.GetAt(i) != GetDefaultInstrument())
            WriteInstrument(out, *instruments.GetAt(i));
    }
    return out;
}

BOOL WriteInstrumentDefinitions(const char* path)
{
    return SaveText(path, InstrumentDefinitionsText());
}

// Gives the instrument's entry preceded by the lists it uses, in the same layout as a full file.
// An unknown name gives an empty string.
std::string ExportedInstrumentText(const std::string& instrumentName)
{
    CInstrument* instrument = nullptr;
    if (!FindInstrument(GetInstrumentList(), instrumentName, &instrument))
        return {};
    std::string out;
    // The lists of a kind are written in the store's order, so an export is the same bytes every time.
    const auto writeLists = [&out](NameListKind kind, const CSet<CNameList*>& used) {
        const NameListArray& array = GetNameLists(kind);
        for (int i = 0; i < array.GetCount(); ++i) {
            if (used.Contains(array.GetAt(i)))
                WriteList(out, *array.GetAt(i));
        }
    };
    // The set keeps one entry for a list used by several banks, so it is written once. Default and
    // generated lists are left out here, though the instrument's own lines still name them.
    const auto collect = [](const CDict<int32_t, CNameList*>& map, CNameList* leaveOut, CSet<CNameList*>& used) {
        for (int i = 0; i < map.GetCount(); ++i) {
            CNameList* list = nullptr;
            map.GetAssocAt(i, nullptr, &list);
            if (list != leaveOut && !list->IsGenerated())
                used.Add(list);
        }
    };
    WriteSectionHeader(out, kListSections[0]);
    CSet<CNameList*> patches;
    collect(instrument->GetPatchNameMap(), GetDefaultPatchNames(), patches);
    writeLists(NameListKind::patch, patches);
    WriteSectionHeader(out, kListSections[1]);
    CSet<CNameList*> notes;
    collect(instrument->GetNoteNameMap(), GetDefaultNoteNames(), notes);
    writeLists(NameListKind::note, notes);
    const std::array<std::pair<NameListKind, CNameList*>, 3> single { {
        { NameListKind::controller, instrument->GetControllerNames() },
        { NameListKind::rpn, instrument->GetRpnNames() },
        { NameListKind::nrpn, instrument->GetNrpnNames() },
    } };
    // The same comparison as in WriteInstrument decides here, so a section appears exactly when
    // the entry names a list of that kind. For a generated list the section stays empty.
    for (const auto& [kind, list] : single) {
        if (list == GetDefaultNames(kind))
            continue;
        WriteSectionHeader(out, kListSections[static_cast<size_t>(kind)]);
        if (!list->IsGenerated())
            WriteList(out, *list);
    }
    WriteSectionHeader(out, kInstrumentSection);
    WriteInstrument(out, *instrument);
    return out;
}

BOOL ExportInstrument(const char* path, const std::string& instrumentName)
{
    CInstrument* instrument = nullptr;
    // Looked up before saving, because the text for an unknown name is empty and would otherwise
    // be saved as an empty file.
    if (!FindInstrument(GetInstrumentList(), instrumentName, &instrument))
        return FALSE;
    return SaveText(path, ExportedInstrumentText(instrumentName));
}

void ImportInstrumentsText(const std::string& text, const std::vector<std::string>& names)
{
    // Compared exactly, case included, with the cleaned entry names, so the names should be passed
    // as ReadInstrumentNamesText gives them.
    const NameFilter wanted(names.begin(), names.end());
    std::array<NameFilter, kNameListKinds> filters;
    // These two are taken from the file whether or not a wanted instrument names them. Like any
    // list read, one the store already has is filled afresh.
    filters[static_cast<size_t>(NameListKind::patch)].insert("General MIDI");
    filters[static_cast<size_t>(NameListKind::controller)].insert("Standard");
    // Pass 1: the lists the wanted instruments name.
    const std::vector<std::string> lines = SplitLines(text);
    bool inInstruments = false;
    bool wantedEntry = false;
    for (const std::string& line : lines) {
        if (IsHeader(line)) {
            inInstruments = SameText(line.substr(1), kInstrumentSection);
            // A new section ends the entry, so lines at its top are not credited to the last
            // wanted instrument.
            wantedEntry = false;
            continue;
        }
        if (!inInstruments || line.empty() || line[0] == ';')
            continue;
        if (const std::optional<std::string> name = EntryName(line)) {
            wantedEntry = wanted.count(*name) != 0;
            continue;
        }
        if (!wantedEntry)
            continue;
        const KeyLine key = ParseKeyLine(line);
        // Drum flags, the bank select method and the notes flag name no list, so they are missing
        // from the map and add nothing to the filters.
        const std::map<KeyLine::Kind, NameListKind> kinds { { KeyLine::patch, NameListKind::patch },
                                                           { KeyLine::key, NameListKind::note },
                                                           { KeyLine::control, NameListKind::controller },
                                                           { KeyLine::rpn, NameListKind::rpn },
                                                           { KeyLine::nrpn, NameListKind::nrpn } };
        // Cleaned because ReadLists looks the filter up with cleaned entry names; the raw value
        // might not match.
        if (const auto kind = kinds.find(key.kind); kind != kinds.end())
            filters[static_cast<size_t>(kind->second)].insert(CleanDefinitionName(key.value));
    }
    // Pass 2: those lists and instruments only; the defaults stay.
    ReadScope scope;
    scope.listFilters = &filters;
    scope.instrumentFilter = &wanted;
    scope.setDefaults = false;
    // The filters and the wanted names are locals that last until this call is over, as the
    // borrowed pointers in the scope require.
    DefinitionsReader(text, scope).Read();
}

// TRUE means the file could be read, not that each name was found; names the file does not have
// are passed over.
BOOL ImportInstruments(const char* path, const std::vector<std::string>& names)
{
    std::string text;
    if (!ReadWholeFile(path, &text))
        return FALSE;
    ImportInstrumentsText(text, names);
    return TRUE;
}

// Appends to what names already holds, in file order and with repeated names kept. Only the first
// instrument section is looked at, and the store is not touched.
void ReadInstrumentNamesText(const std::string& text, std::vector<std::string>* names)
{
    const std::vector<std::string> lines = SplitLines(text);
    size_t at = 0;
    while (at < lines.size() && !(IsHeader(lines[at]) && SameText(lines[at].substr(1), kInstrumentSection)))
        ++at;
    // The first step skips the header found above. When there was none, at moves past the end and
    // the loop does not run.
    for (++at; at < lines.size() && !IsHeader(lines[at]); ++at) {
        if (const std::optional<std::string> name = EntryName(lines[at]); name && !name->empty())
            names->push_back(*name);
    }
}

BOOL ReadInstrumentNames(const char* path, std::vector<std::string>* names)
{
    std::string text;
    if (!ReadWholeFile(path, &text))
        return FALSE;
    ReadInstrumentNamesText(text, names);
    return TRUE;
}
