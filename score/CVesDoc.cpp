// The model's document: the document as no window shows it, with no commands of its own, and the members the floors
// below the editor's document need defined here (the update hints it passes to the tool windows, the piano-roll
// panes' repaint, the command line's import mode, the runtime class and the ways a lower floor makes a document or
// adds the views' tool windows). Its virtual table stands here with the code it points at. The native file is read
// and written in score/CVesDocFile.cpp, the layout, repaint and undo services are in score/CVesDocLayout.cpp and
// score time in score/CVesDocTime.cpp.
#include "score/CVesDoc.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CTitleBlock.h"
#include "score/ScorePages.h"
#include "score/ViewScale.h"

namespace {

constexpr UINT kNotReadableMessage = 10030;
constexpr UINT kNewerVersionMessage = 10031;
constexpr UINT kSaveFailedMessage = 10032;
constexpr UINT kOutOfMemoryMessage = 28069;
constexpr int16_t kTitleBlockKind = 0;
// The space around every page on the desktop, in pixels.
constexpr int kPageTileGap = 6;

CVesDoc::ToolWindowNotifier& Notifier()
{
    static CVesDoc::ToolWindowNotifier notifier;
    return notifier;
}

CVesDoc::PaneInvalidator& PaneInvalidatorSlot()
{
    static CVesDoc::PaneInvalidator invalidator;
    return invalidator;
}

CVesDoc::Maker g_maker = nullptr;
CVesDoc::ToolWindowPartsMaker g_toolWindowParts = nullptr;

} // namespace

bool CVesDoc::s_commandLineImport = false;
bool CVesDoc::s_lastImportCutShort = false;

CObject* CVesDoc::CreateObject()
{
    return Make().release();
}

const CRuntimeClass CVesDoc::classCVesDoc = { "CVesDoc", static_cast<int>(sizeof(CVesDoc)), RUNTIME_CLASS(CDocument),
                                              &CVesDoc::CreateObject };

std::unique_ptr<CVesDoc> CVesDoc::Make()
{
    return std::unique_ptr<CVesDoc>(g_maker != nullptr ? g_maker() : new CVesDoc);
}

const CRuntimeClass* CVesDoc::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CVesDoc);
}

void CVesDoc::SetMaker(Maker maker)
{
    g_maker = maker;
}

CVesDoc* CVesDoc::From(CDocument* doc)
{
    return doc != nullptr && doc->IsKindOf(RUNTIME_CLASS(CVesDoc)) ? static_cast<CVesDoc*>(doc) : nullptr;
}

void CVesDoc::AddToolWindowParts(CShellParts& parts)
{
    if (g_toolWindowParts != nullptr) {
        g_toolWindowParts(parts);
    }
}

void CVesDoc::SetToolWindowPartsMaker(ToolWindowPartsMaker maker)
{
    g_toolWindowParts = maker;
}

void CVesDoc::SetToolWindowNotifier(ToolWindowNotifier notifier)
{
    Notifier() = std::move(notifier);
}

void CVesDoc::NotifyToolWindow(int kind, int hint)
{
    if (Notifier()) {
        Notifier()(kind, hint);
    }
}

void CVesDoc::InvalidateGraphicPanes(CView* except)
{
    if (PaneInvalidatorSlot()) {
        PaneInvalidatorSlot()(except);
    }
}

void CVesDoc::SetPaneInvalidator(PaneInvalidator invalidator)
{
    PaneInvalidatorSlot() = std::move(invalidator);
}

void CVesDoc::SetCommandLineImport(bool on)
{
    s_commandLineImport = on;
}

bool CVesDoc::WasLastImportCutShort()
{
    return s_lastImportCutShort;
}

CVesDoc::CVesDoc() : m_score(std::make_unique<CScore>(this)), m_selection(std::make_unique<CSelect>(this))
{
    SetFileDefaults();
    SetHasAllotTable(true);
    InitPageGeometry(FALSE);
}

CVesDoc::~CVesDoc()
{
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

bool CVesDoc::GetFramePlacement(BOOL&, RECT&) const
{
    return false;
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

BOOL CVesDoc::OnSaveDocument(const char* path)
{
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

void CVesDoc::SetPathName(LPCSTR path, BOOL addToRecentFiles)
{
    if (!m_imported) {
        CDocument::SetPathName(path, addToRecentFiles);
        return;
    }
    // An imported score is a new document: Save asks where, offering the file's stem, and never writes the native
    // format over the MIDI file.
    m_imported = false;
    m_strPathName = "";
    SetTitle(std::filesystem::path(path != nullptr ? path : "").stem().string().c_str());
}

BOOL CVesDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // A new score prints no placeholder title; the block keeps its font and place for the Title Page sheet.
    for (int b = 0; b < TitleBlockRecord::kBlockCount; ++b) {
        if (GetTitleBlock(b).GetKind() == kTitleBlockKind)
            GetTitleBlock(b).SetText(0, "");
    }
    return m_score->BuildNewScore() ? TRUE : FALSE;
}

void CVesDoc::SetTitle(LPCSTR title)
{
    if (title != nullptr)
        m_baseTitle = title;
    CString shown = m_baseTitle;
    if (m_bModified)
        shown += "*";
    CDocument::SetTitle(shown);
}

void CVesDoc::SetModifiedFlag(BOOL modified)
{
    CDocument::SetModifiedFlag(modified);
    SetTitle(nullptr);
}

void CVesDoc::SetModified(bool on)
{
    if ((m_bModified != FALSE) != on)
        SetModifiedFlag(on ? TRUE : FALSE);
}

void CVesDoc::RememberSavedContent()
{
    m_savedContentKnown = ContentBytes(&m_savedContent);
}

void CVesDoc::MarkModifiedByContent()
{
    std::vector<BYTE> now;
    SetModified(!m_savedContentKnown || !ContentBytes(&now) || now != m_savedContent);
}

SIZE CVesDoc::GetScreenPageSize() const
{
    RECT page;
    RECT area;
    GetPageGeometry(page, area);
    return SIZE { page.right - page.left, page.bottom - page.top };
}

void CVesDoc::GetDesktopSize(SIZE& size) const
{
    const SIZE page = GetScreenPageSize();
    const int count = std::max<int>(m_score->GetPageCount(), 1);
    const int across = IsHorizontalPages() ? count : 1;
    const int down = IsVerticalPages() ? count : 1;
    size = SIZE { (page.cx + kPageTileGap) * across + kPageTileGap, (page.cy + kPageTileGap) * down + kPageTileGap };
}

void CVesDoc::SetCursorStaff(int staff)
{
    HideCursor();
    const int count = m_score->GetTrackCount();
    staff = std::clamp(staff, 0, std::max(count - 1, 0));
    m_cursor.staff = static_cast<int16_t>(staff);
    m_cursor.track = static_cast<int16_t>(staff);
}

void CVesDoc::ResetCursor()
{
    HideCursor();
    m_cursor.page = 0;
    m_cursor.line = 0;
    m_cursor.bar = 0;
    m_cursor.staff = 0;
    m_cursor.track = 0;
    m_cursor.position = 0;
    m_cursor.time = 0;
}

void CVesDoc::GetPrintTiles(int& across, int& down) const
{
    const SIZE sheet = m_printer.GetPageSetup().PrintablePoints();
    across = std::max<int>((m_paper.GetWidth() + sheet.cx - 1) / sheet.cx, 1);
    down = std::max<int>((m_paper.GetHeight() + sheet.cy - 1) / sheet.cy, 1);
}

/// Without a window: no view, page panes, caret or status bar to follow the document.

CPagePane* CVesDoc::GetPagePane(int) const
{
    return nullptr;
}

CWnd* CVesDoc::GetPagePaneWindow(int) const
{
    return nullptr;
}

CWnd* CVesDoc::GetCurrentPaneWindow() const
{
    return nullptr;
}

void CVesDoc::SetViewRulerMarks(BOOL) {}

BOOL CVesDoc::AutoScrollViewTo(POINT)
{
    return FALSE;
}

void CVesDoc::SetCurrentPane()
{
    m_currentPane = nullptr;
}

void CVesDoc::GoToPage(int page)
{
    if (page < 0 || page >= m_score->GetPageCount())
        return;
    HideCursor();
    m_cursor.page = static_cast<int16_t>(page);
    SetCurrentPane();
}

BOOL CVesDoc::ScrollToBar(int bar, BOOL)
{
    HideCursor();
    SetCursorBar(bar, FALSE);
    return FALSE;
}

void CVesDoc::SetZoom(int16_t percent, BOOL relayoutView)
{
    // Fitting the page to a window: 100 % without one.
    const int zoom = std::clamp<int>(percent == 0 ? 100 : percent, kMinZoom, kMaxZoom);
    HideCursor();
    LayOutForZoom(*this, zoom);
    if (!relayoutView)
        return;
    UpdatePagePanes();
    ScrollToBar(m_cursor.bar, FALSE);
}

void CVesDoc::UpdatePageRects(BOOL, BOOL)
{
    HideCursor();
    // Page and printable rectangles from the paper, every staff at the zoom, every page laid out.
    LayOutForZoom(*this, m_zoom);
    UpdateScrollSizes();
}

void CVesDoc::UpdateScrollSizes() {}

void CVesDoc::HideCursor() {}

void CVesDoc::SetCurrentVoice(int voice)
{
    HideCursor();
    if (voice < 0) {
        m_cursor.allVoices = true;
    } else {
        m_cursor.allVoices = false;
        m_cursor.voice = static_cast<int16_t>(std::min(voice, 7));
    }
}

void CVesDoc::OnIdle() {}

void CVesDoc::InvalidateView()
{
    RedrawPanes();
}

void CVesDoc::MakeActiveScore() {}

/// Without the floors above: the tasks, the keys and the play that commands reach stand there.

BOOL CVesDoc::DoCommand(UINT)
{
    return FALSE;
}

BOOL CVesDoc::MoveTrack(int, int)
{
    return FALSE;
}

void CVesDoc::AddTiesForPaste(const CSelect::Range&)
{
    ThrowMemoryError();
}

void CVesDoc::RefreshLayoutForPrinting() {}

BOOL CVesDoc::HandleKey(UINT, UINT)
{
    return FALSE;
}
