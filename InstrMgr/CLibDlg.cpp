#include "InstrMgr/CLibDlg.h"

#include <cstring>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/Messages.h"
#include "score/CPreferences.h"

namespace {

constexpr char kEllipsis[] = "...";

// Puts the drawing surface at 100 % while a library dialog runs, and back afterwards.
class FullSizeScope {
public:
    FullSizeScope() : m_artist(Current().artist)
    {
        if (m_artist) {
            m_zoom = m_artist->GetZoom();
            m_artist->SetZoom(100);
        }
    }
    ~FullSizeScope()
    {
        if (m_artist)
            m_artist->SetZoom(m_zoom);
    }
    FullSizeScope(const FullSizeScope&) = delete;
    FullSizeScope& operator=(const FullSizeScope&) = delete;

private:
    CArtist* m_artist;
    int m_zoom { 100 };
};

} // namespace

CLibDlg::CLibDlg() = default;

void CLibDlg::ShortenTitle(const char* title, char* shown)
{
    const size_t length = title ? std::strlen(title) : 0;
    if (length < kShownTitleSize) {
        std::memcpy(shown, title ? title : "", length);
        shown[length] = 0;
        return;
    }
    // Cut before a character's first byte, never inside one (titles are UTF-8).
    size_t cut = kShownTitleSize - sizeof kEllipsis;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
        --cut;
    std::memcpy(shown, title, cut);
    std::memcpy(shown + cut, kEllipsis, sizeof kEllipsis);
}

BOOL CLibDlg::EditLibrary(CLibrary& library, UINT templateId, CFileRecord& record)
{
    m_library = &library;
    m_working = record;
    const std::unique_ptr<CLibrary> backup = library.Clone();
    if (!backup)
        return FALSE;
    ShortenTitle(m_working.m_title, m_shownTitle);
    BOOL ok = FALSE;
    {
        FullSizeScope fullSize;
        ok = RunModal(templateId);
    }
    // OK has saved a changed library already (OnOK): a save that did not happen kept the dialog open.
    if (!ok)
        backup->CopyTo(library);
    record = m_working;
    return ok;
}

BOOL CLibDlg::LoadFromFile()
{
    if (!m_library)
        return FALSE;
    CFileRecord chosen = m_working;
    if (!m_library->ChooseAndLoad(chosen))
        return FALSE;
    TakeWorkingRecord(chosen);
    OnItemHit(-1);
    return TRUE;
}

void CLibDlg::OnItemHit(int id)
{
    if (m_library && (id == kSaveAs || id == kSave)) {
        CFileRecord target = m_working;
        const bool hadTitle = m_working.m_title[0] != 0;
        // Save on a record without a file asks for one, like Save As: the file chosen becomes the dialog's.
        std::string failure;
        if (!m_library->Save(target, id == kSaveAs ? TRUE : FALSE, &failure)) {
            if (!failure.empty())
                ShowMessage(kMessageExclamation, failure.c_str());
        } else {
            // The record now names the user's copy, which later saves and the next start read.
            const bool retitled = id == kSaveAs || !hadTitle;
            TakeWorkingRecord(target);
            if (retitled)
                OnItemHit(-1);
        }
    }
    CStdDlg::OnItemHit(id);
}

void CLibDlg::OnOK()
{
    if (m_library && m_library->IsModified() && GetPreferences().GetAutoSaveLibraries()) {
        // The working record: after a Save As it names the file the user chose, which the edits belong to. A save
        // that fails or is not given a name keeps the dialog, and the edits, open and says why.
        CFileRecord target = m_working;
        std::string failure;
        if (!m_library->Save(target, FALSE, &failure)) {
            if (failure.empty())
                failure = SaveFailureText(target.m_title, {}, "no file name was chosen");
            ShowMessage(kMessageExclamation, failure.c_str());
            return;
        }
        const bool retitled = std::strcmp(target.m_title, m_working.m_title) != 0;
        TakeWorkingRecord(target);
        if (retitled)
            OnItemHit(-1);
    }
    CStdDlg::OnOK();
}

void CLibDlg::OnTimerTick()
{
    EnableItem(kSave, m_working.m_title[0] != 0 ? TRUE : FALSE);
}

BOOL CLibDlg::OnInitDialog()
{
    const BOOL result = CStdDlg::OnInitDialog();
    OnTimerTick();
    return result;
}

void CLibDlg::ShowTitle(int itemId)
{
    SetItemTextQuietly(itemId, m_shownTitle);
}

void CLibDlg::ForgetFile()
{
    TakeWorkingRecord(CFileRecord {});
}

void CLibDlg::TakeWorkingRecord(const CFileRecord& record)
{
    m_working = record;
    ShortenTitle(m_working.m_title, m_shownTitle);
}
