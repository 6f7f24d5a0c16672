#include "score/CVesDoc.h"

#include <string>

#include "app/CPagePane.h"
#include "app/CVesWnd.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "edit/CLyricWnd.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "midi/CMidi.h"
#include "midi/CTapeDeck.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/ViewScale.h"

namespace {

constexpr UINT kNotReadableMessage = 10030;
constexpr UINT kNewerVersionMessage = 10031;
constexpr UINT kSaveFailedMessage = 10032;
constexpr UINT kOutOfMemoryMessage = 28069;

} // namespace

CVesDoc::CVesDoc() : m_score(std::make_unique<CScore>(this)), m_selection(std::make_unique<CSelect>(this))
{
    SetFileDefaults();
    SetHasAllotTable(true);
    InitPageGeometry(FALSE);
    // Keys played (a take, the step input) are taken only into a score that is whole: not while this one is built
    // or read. A score built or read takes them again.
    if (CMidi* midi = GetMidi()) {
        midi->SetInputCapture(FALSE);
    }
}

CVesDoc::~CVesDoc()
{
    CLyricWnd::DocumentClosing(this);
    GetTapeDeck().DocumentClosing(this);
    if (m_fontMap && CFontMap::GetCurrent() == m_fontMap.get()) {
        CFontMap::SetCurrent(nullptr);
    }
    CurrentContext& c = Current();
    if (c.doc == this || c.score == m_score.get()) {
        ClearDocumentContext();
    }
}

CFontMap* CVesDoc::MakeFontMap()
{
    if (!m_fontMap) {
        m_fontMap = std::make_unique<CFontMap>();
    }
    return m_fontMap.get();
}

int16_t CVesDoc::GetPageScale() const
{
    return LoadI16(m_header + DocHeaderRecord::kPageScale);
}

void CVesDoc::GetPageGeometry(RECT& page, RECT& area) const
{
    // Twips to pixels: a point is a pixel at 100 %.
    auto pixels = [this](int32_t twips) { return TwipsToPixelsAt(twips, m_zoom); };
    page = RECT { 0, 0, pixels(m_paper.GetWidthTwips()), pixels(m_paper.GetHeightTwips()) };
    const RECT& margins = m_paper.GetMargins();
    area = RECT { pixels(margins.left), pixels(margins.top), pixels(m_paper.GetWidthTwips() - margins.right),
                  pixels(m_paper.GetHeightTwips() - margins.bottom) };
}

void CVesDoc::RecalcPageRects()
{
    RECT page;
    RECT area;
    GetPageGeometry(page, area);
    CPageArray* pages = m_score->GetPageArray();
    for (int i = 0; i < pages->GetCount(); ++i) {
        pages->GetPage(i)->SetRect(page);
        pages->GetPage(i)->SetAreaRect(area);
    }
}

int16_t CVesDoc::GetStaffDistance() const
{
    return m_engraving.Get(EngravingRecord::kStaffSpacing);
}

int16_t CVesDoc::GetSystemDistance() const
{
    return m_engraving.Get(EngravingRecord::kSystemSpacing);
}

int16_t CVesDoc::GetGroupDistance() const
{
    return m_engraving.Get(EngravingRecord::kGroupSpacing);
}

int16_t CVesDoc::GetPageSetting(int i) const
{
    return m_engraving.Get(i == 0 ? EngravingRecord::kBarsPerSystem : EngravingRecord::kSystemsPerPage);
}

bool CVesDoc::GetFramePlacement(BOOL& maximized, RECT& rect) const
{
    if (m_frame == nullptr || m_frame->m_hWnd == nullptr) {
        return false;
    }
    m_frame->GetPlacement(maximized, rect);
    return true;
}

void CVesDoc::ReportReadError(WORD code) const
{
    switch (code) {
    case kErrNotReadable:
        ShowMessageRes(kMessageStop, kNotReadableMessage);
        break;
    case kErrNewerVersion:
        // The user learns why the file did not open.
        ShowMessageRes(kMessageStop, kNewerVersionMessage);
        break;
    case kErrOutOfMemory:
        ShowMessageRes(kMessageStop, kOutOfMemoryMessage);
        break;
    default:
        break;
    }
}

BOOL CVesDoc::OnOpenDocument(const char* path)
{
    if (IsMidiFileName(path)) {
        return ImportMidi(path);
    }
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        ReportReadError(kErrNotReadable);
        return FALSE;
    }
    try {
        // The reader seeks and measures the file at every record; from memory that costs no system call.
        CMemFile bytes;
        bytes.LoadFrom(file);
        file.Close();
        m_readingPath = path;
        ReadNative(bytes);
        m_readingPath.clear();
        RememberSavedContent();
        if (CMidi* midi = GetMidi()) {
            midi->SetInputCapture(TRUE);
        }
    } catch (const CUserException&) {
        m_readingPath.clear();
        ReportReadError(GetErrorCode());
        return FALSE;
    } catch (const CMemoryException&) {
        ReportReadError(kErrOutOfMemory);
        return FALSE;
    } catch (const CFileException&) {
        ReportReadError(kErrNotReadable);
        return FALSE;
    }
    return TRUE;
}

BOOL CVesDoc::SaveModified()
{
    if (m_textEditor != nullptr && m_currentPane != nullptr) {
        m_currentPane->EndTextEdit();
    }
    // Words typed in the Lyrics window count as an edit of the score: closing asks to save them.
    CLyricWnd::StorePendingLine(this);
    return CDocument::SaveModified();
}

BOOL CVesDoc::OnSaveDocument(const char* path)
{
    // The file holds the words typed in the Lyrics window so far.
    CLyricWnd::StorePendingLine(this);
    // The old file is replaced only by a complete new one that is on the disk.
    if (!SaveFileSafely(path, [this](CFile& file) { WriteNative(file); })) {
        ShowMessageRes(kMessageStop, kSaveFailedMessage);
        return FALSE;
    }
    // What is on the disk now is the score: the title loses its mark and closing asks nothing.
    SetModified(false);
    RememberSavedContent();
    return TRUE;
}
