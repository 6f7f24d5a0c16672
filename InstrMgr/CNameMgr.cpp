#include "InstrMgr/CNameMgr.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CLibrary.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentFile.h"
#include "foundation/CFolderState.h"
#include "foundation/Messages.h"
#include "items/PitchSpelling.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"
#include "score/CDevices.h"
#include "score/PortRecord.h"

namespace {

// LoadDefinitions calls that FreeDefinitions has not yet undone.
int g_loadCount = 0;

constexpr int kHighestPort = 0x7FFF;

// The assignment key of a port and channel; -1 for a pair no key can stand for.
long long AssignmentKey(int port, int channel)
{
    if (port < 0 || port > kHighestPort || channel < 0 || channel > 15)
        return -1;
    return static_cast<long long>(port) * 256 + channel;
}

int BankSelMethod(const CInstrument& instrument)
{
    const int method = instrument.GetBankSelMethod();
    return (method >= 1 && method <= 3) ? method : 0;
}

// The bank a packed patch value selects by the instrument's method; -1 when it carries no bank select.
int16_t BankOf(const CInstrument* instrument, int32_t patchValue)
{
    const uint32_t value = static_cast<uint32_t>(patchValue);
    if ((value & 0xFFFFFF00u) == 0xFFFFFF00u)
        return -1;
    const int msb = static_cast<int>(value >> 24);
    const int lsb = static_cast<int>((value >> 16) & 0xFF);
    switch (instrument ? BankSelMethod(*instrument) : 0) {
    case 1:
        return static_cast<int16_t>(msb);
    case 2:
        return static_cast<int16_t>(lsb);
    case 3:
        return static_cast<int16_t>((value >> 8) & 0xFF);
    default:
        return static_cast<int16_t>(msb * 128 + lsb);
    }
}

std::string PitchText(int key)
{
    std::string text;
    FormatPitchWithOctave(key, 0, 0, text);
    return text;
}

} // namespace

CNameMgr& NameMgr()
{
    static CNameMgr manager;
    return manager;
}

std::string UserDefinitionsPath()
{
    return (std::filesystem::path(UserLibraryFolder()) / "MASTER.INS").string();
}

std::string UserInstrumentMapPath()
{
    return (std::filesystem::path(UserLibraryFolder()) / "INSTRMAP.INI").string();
}

namespace {

std::string& ShippedFolderOverride()
{
    static std::string folder;
    return folder;
}

} // namespace

std::string ShippedDefinitionsPath()
{
    if (!ShippedFolderOverride().empty())
        return (std::filesystem::path(ShippedFolderOverride()) / "MASTER.INS").string();
    char path[MAX_PATH] = "";
    GetProgramFilePath(path, sizeof path, "MASTER.INS");
    return path;
}

void SetShippedDefinitionsFolder(const std::string& folder)
{
    ShippedFolderOverride() = folder;
}

void CNameMgr::LoadDefinitions()
{
    if (g_loadCount != 0)
        return;
    m_loaded = FALSE;
    InitInstrumentDefinitions();
    SetInstrMgrHost(this);
    g_loadCount = 1;
    m_loaded = TRUE;
    // The user's copy, which the definitions editor writes, comes before the shipped one. A copy there that is no
    // definitions file is told by its name and reason, and the shipped one read in its place.
    const std::string user = UserDefinitionsPath();
    std::string reason;
    std::string problems;
    std::error_code error;
    const bool userThere = std::filesystem::exists(user, error);
    bool read = userThere && ReadInstrumentDefinitions(user.c_str(), &reason, &problems);
    if (userThere && !read) {
        const std::string refused = "The instrument definitions file \"" + user + "\" was not read: " + reason + ".";
        read = ReadInstrumentDefinitions(ShippedDefinitionsPath().c_str(), nullptr, &problems);
        ShowMessage(kMessageExclamation,
                    (refused + (read ? " The definitions shipped with the program are used." : "")).c_str());
    } else if (!read) {
        read = ReadInstrumentDefinitions(ShippedDefinitionsPath().c_str(), nullptr, &problems);
        if (!read)
            ShowMessage(kMessageExclamation, "The instrument definitions file, MASTER.INS, was not found");
    }
    if (!problems.empty())
        ShowMessage(kMessageExclamation, problems.c_str());
    ReadInstrumentMap(UserInstrumentMapPath().c_str());
}

void CNameMgr::FreeDefinitions()
{
    if (g_loadCount == 0 || --g_loadCount != 0)
        return;
    m_loaded = FALSE;
    FreeInstrumentDefinitions();
}

int CNameMgr::GetOutPortCount() const
{
    return MidiOutPorts().GetCount();
}

std::string CNameMgr::GetOutPortName(int index) const
{
    const CDevices& ports = MidiOutPorts();
    if (index < 0 || index >= ports.GetCount())
        return {};
    char name[PortRecord::kNameSize + 1] = "";
    ports.GetPortName(ports.GetPortId(index), name, sizeof name);
    return name;
}

void CNameMgr::ShowStatus(const char* format, ...)
{
    // One line of a status bar: longer texts are cut, never written past the buffer.
    char text[256] = "";
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    }
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame == nullptr || frame->m_hWnd == nullptr)
        return;
    frame->SetMessageText(text);
    if (CWnd* bar = frame->GetMessageBar())
        bar->UpdateWindow();
}

void CNameMgr::ShowMessageBox(const char* text)
{
    ShowMessage(-1, text, MB_OK);
}

void CNameMgr::AssignInstrument(int port, int channel, CInstrument* instrument)
{
    const long long key = AssignmentKey(port, channel);
    if (key >= 0 && instrument != nullptr && InstrumentDefinitionsExist())
        GetInstrumentAssignments().SetAt(static_cast<uint32_t>(key), instrument);
}

CInstrument* CNameMgr::GetAssignedInstrument(int port, int channel) const
{
    if (!InstrumentDefinitionsExist())
        return nullptr;
    CInstrument* instrument = nullptr;
    const long long key = AssignmentKey(port, channel);
    if (key >= 0 && GetInstrumentAssignments().Lookup(static_cast<uint32_t>(key), &instrument))
        return instrument;
    return GetDefaultInstrument();
}

BOOL CNameMgr::IsInstrumentAssigned(const CInstrument* instrument) const
{
    if (!InstrumentDefinitionsExist())
        return FALSE;
    const InstrumentAssignments& assignments = GetInstrumentAssignments();
    for (int i = 0; i < assignments.GetCount(); ++i) {
        CInstrument* value = nullptr;
        assignments.GetAssocAt(i, nullptr, &value);
        if (value == instrument)
            return TRUE;
    }
    return FALSE;
}

void CNameMgr::UnassignInstrument(const CInstrument* instrument)
{
    if (InstrumentDefinitionsExist())
        MoveAssignments(instrument, GetDefaultInstrument());
}

void CNameMgr::ReadInstrumentMapText(const std::string& text)
{
    if (!InstrumentDefinitionsExist())
        return;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (const size_t cut = line.find_first_of(std::string("\r\0", 2)); cut != std::string::npos)
            line.resize(cut);
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == ';' || equals == std::string::npos || equals == 0)
            continue;
        long long key = 0;
        bool digits = true;
        for (size_t i = 0; i < equals && digits; ++i) {
            digits = line[i] >= '0' && line[i] <= '9';
            key = key * 10 + (line[i] - '0');
            digits = digits && key <= INT_MAX;
        }
        if (!digits)
            continue;
        CInstrument* instrument = nullptr;
        if (FindInstrument(GetInstrumentList(), line.substr(equals + 1), &instrument))
            AssignInstrument(static_cast<int>(key / 256), static_cast<int>(key % 256), instrument);
    }
}

BOOL CNameMgr::ReadInstrumentMap(const char* path)
{
    std::string text;
    if (!ReadWholeFile(path, &text))
        return FALSE;
    ReadInstrumentMapText(text);
    return TRUE;
}

std::string CNameMgr::InstrumentMapText() const
{
    std::string text = "; Brevano Instrument Assignments.\n; We recommend that you do not edit this file by hand.\n";
    if (!InstrumentDefinitionsExist())
        return text;
    const InstrumentAssignments& assignments = GetInstrumentAssignments();
    for (int i = 0; i < assignments.GetCount(); ++i) {
        uint32_t key = 0;
        CInstrument* instrument = nullptr;
        assignments.GetAssocAt(i, &key, &instrument);
        text += std::to_string(key) + "=" + instrument->GetName() + "\n";
    }
    return text;
}

BOOL CNameMgr::WriteInstrumentMap(const char* path) const
{
    const std::string text = InstrumentMapText();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return SaveFileSafely(path, [&text](CFile& file) { file.Write(text.data(), static_cast<UINT>(text.size())); });
}

BOOL CNameMgr::GetAssignedInstrumentName(int port, int channel, std::string* name) const
{
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    *name = instrument ? instrument->GetName() : std::string(kDefaultInstrumentName);
    return *name == kDefaultInstrumentName ? FALSE : TRUE;
}

BOOL CNameMgr::GetControllerName(int port, int channel, int controller, std::string* name) const
{
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    *name = instrument ? instrument->GetControllerNames()->GetNameOrNumber(controller) : std::to_string(controller);
    return TRUE;
}

BOOL CNameMgr::GetPatchName(int port, int channel, int32_t patchValue, std::string* name) const
{
    const int program = patchValue & 0xFF;
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    if (program == 255 || instrument == nullptr) {
        name->clear();
        return FALSE;
    }
    *name = instrument->GetPatchNames(GetBankNumber(port, channel, patchValue))->GetNameOrNumber(program);
    return TRUE;
}

CNameList* CNameMgr::NoteListFor(const CInstrument& instrument, int32_t patchValue) const
{
    const int program = GetProgramNumber(patchValue);
    return instrument.GetNoteNames(BankOf(&instrument, patchValue), program < 0 ? 0 : program);
}

BOOL CNameMgr::GetNoteName(int port, int channel, int32_t patchValue, int key, std::string* name) const
{
    *name = PitchText(key);
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    if (instrument == nullptr)
        return TRUE;
    const CNameList* list = NoteListFor(*instrument, patchValue);
    if (!list->UsesPitchNames())
        *name = list->GetNameOrNumber(key);
    return TRUE;
}

int16_t CNameMgr::GetBankNumber(int port, int channel, int32_t patchValue) const
{
    return BankOf(GetAssignedInstrument(port, channel), patchValue);
}

int32_t CNameMgr::MakePatchValue(int port, int channel, int bank, int32_t patchValue) const
{
    const uint32_t program = static_cast<uint32_t>(patchValue) & 0xFF;
    if (bank == -1)
        return static_cast<int32_t>(0xFFFFFF00u | program);
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    const uint32_t b = static_cast<uint32_t>(bank);
    uint32_t value = 0;
    switch (instrument ? BankSelMethod(*instrument) : 0) {
    case 1:
        value = b << 24;
        break;
    case 2:
        value = b << 16;
        break;
    case 3:
        value = b << 8;
        break;
    default:
        value = (((b / 128) & 0xFF) << 24) | ((b % 128) << 16);
        break;
    }
    return static_cast<int32_t>((value & 0xFFFFFF00u) | program);
}

const CDict<int32_t, CNameList*>& CNameMgr::GetPatchNameMap(int port, int channel) const
{
    static const CDict<int32_t, CNameList*> none;
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    return instrument ? instrument->GetPatchNameMap() : none;
}

BOOL CNameMgr::GetBankName(int port, int channel, int bank, std::string* name) const
{
    CNameList* list = nullptr;
    if (!GetPatchNameMap(port, channel).Lookup(CInstrument::PatchKey(bank), &list)) {
        name->clear();
        return FALSE;
    }
    *name = list->GetListName();
    return TRUE;
}

BOOL CNameMgr::UsesPitchNames(int port, int channel, int32_t patchValue) const
{
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    if (instrument == nullptr)
        return TRUE;
    return NoteListFor(*instrument, patchValue)->UsesPitchNames();
}

int CNameMgr::OutputPortIndex(int16_t portId)
{
    const CDevices& ports = MidiOutPorts();
    return ports.HasPort(portId) ? ports.FindPortIndex(portId) : -1;
}
