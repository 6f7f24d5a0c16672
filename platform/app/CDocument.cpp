/*
 * Keeps a document's views, path, title and modified flag, and drives its reading, saving and
 * closing. OnOpenDocument and OnSaveDocument hand a CArchive to Serialize; the save commands end
 * in DoSave, and the question about unsaved changes is asked in SaveModified. The view list
 * decides how long the document lives: when the last view is removed and m_bAutoDelete is set,
 * OnChangedViewList calls OnCloseDocument, which deletes the object. Code that removes a view must
 * therefore not count on the document afterwards.
 */
#include "platform/app/CDocument.h"

#include <algorithm>
#include <memory>

#include "platform/app/CArchive.h"
#include "platform/app/CDocTemplate.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CView.h"
#include "platform/app/CWinApp.h"
#include "platform/app/ListPosition.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "platform/file/FilePath.h"
#include "platform/file/SafeSave.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument()
{
    // Views outlive nothing of the document: they are told it is gone.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    // Leaves the template's list, so that its walks never meet a deleted document.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

const CCommandMap* CDocument::GetCommandMap() const
{
    static const CCommandMap map(CCmdTarget::GetCommandMap(), {
                                                                  MapCommand(ID_FILE_SAVE, &CDocument::OnFileSave),
                                                                  MapCommand(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs),
                                                                  MapCommand(ID_FILE_CLOSE, &CDocument::OnFileClose),
                                                              });
    return &map;
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // Then the document's template.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

void CDocument::SetTitle(LPCSTR title)
{
    m_strTitle = title ? title : "";
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR path, BOOL addToRecentFiles)
{
    // One spelling per file, so the same file is recognised when it is opened again.
    m_strPathName = FullProgramPath(path ? path : "").c_str();
    // The title is the file's name.
    std::string p = m_strPathName.GetLength() ? static_cast<const char*>(m_strPathName) : "";
    // In "/music/song.sco" the last slash is at index 6, so the title becomes "song.sco"; a path
    // without a slash is used whole.
    size_t slash = p.find_last_of('/');
    SetTitle((slash == std::string::npos ? p : p.substr(slash + 1)).c_str());
    if (addToRecentFiles && AfxGetApp() && !p.empty())
        AfxGetApp()->AddToRecentFileList(p.c_str());
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}
void CDocument::SetModifiedFlag(BOOL modified)
{
    m_bModified = modified;
}

POSITION CDocument::GetFirstViewPosition() const
{
    return FirstListPosition(m_viewList);
}

CView* CDocument::GetNextView(POSITION& position) const
{
    return NextInList(m_viewList, position);
}

void CDocument::AddView(CView* view)
{
    // A view listed twice would get every hint twice, and one RemoveView would not take it out
    // fully.
    if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
    // May delete this document, so nothing may touch its members after this call.
    OnChangedViewList();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Uses the virtual view walk instead of m_viewList, so views that an override adds get the
    // hint as well.
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (view && view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::OnChangedViewList()
{
    // A document without views goes away (when it deletes itself).
    if (m_viewList.empty() && m_bAutoDelete) {
        // The object may be deleted when this returns, hence the return before UpdateFrameCounts.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// Counts nothing: it gathers each frame that shows the document once, even when several views
// share it, and then has these frames rebuild their titles.
void CDocument::UpdateFrameCounts()
{
    std::vector<CFrameWnd*> frames;
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (!view || !view->m_hWnd)
            continue;
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    for (CFrameWnd* frame : frames)
        frame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName = "";
    // Cleared after DeleteContents, so whatever an override does to the flag there does not last.
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The file is opened before DeleteContents runs, so a path that cannot be opened leaves the
// present contents alone.
BOOL CDocument::OnOpenDocument(LPCSTR path)
{
    CFile file;
    CFileException error;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        std::string text = std::string("The file could not be opened:\n") + (path ? path : "");
        MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, text.c_str(), nullptr,
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    // The flag stays set during the read and is cleared only at the end, so a failed read returns
    // with it still set.
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = this;
        Serialize(ar);
        // Closing inside the try block sends an error at this point to the same handler as an
        // error in Serialize. The archive itself is gone before the handler calls file.Abort.
        ar.Close();
    } catch (const CException&) {
        // A reader that gives up has reported why; the half-read contents go.
        file.Abort();
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path)
{
    // A new file replaces the old one only once it is whole, so a failed save keeps the old file.
    const BOOL saved = SaveFileSafely(path, [this](CFile& file) {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        Serialize(ar);
        // Writes out what the archive still buffers, so the file is complete before control
        // returns to SaveFileSafely.
        ar.Close();
    });
    if (!saved) {
        std::string text = std::string("The file could not be written:\n") + (path ? path : "");
        MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, text.c_str(), nullptr,
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Reached only after a successful save; after a failed one the document still counts as
    // modified and SaveModified asks again.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Close every frame showing the document; the last view leaving deletes nothing twice.
    BOOL autoDelete = m_bAutoDelete;
    // With the flag cleared, the last view leaving cannot start a second OnCloseDocument from
    // OnChangedViewList.
    m_bAutoDelete = FALSE;
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = view->m_hWnd ? view->GetParentFrame() : nullptr;
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            RemoveView(view);
        }
        // Each round must take out the first view. If destroying the frame did not do so, it is
        // removed by hand, or the loop would not end.
        if (!m_viewList.empty() && m_viewList.front() == view)
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    // Called here and not from the destructor, where a virtual call would no longer reach a
    // subclass's override.
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? GetBaseTitle() : m_strPathName;
    std::string text = std::string("Save changes to ") + static_cast<const char*>(name) + "?";
    switch (MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, text.c_str(), nullptr,
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    // Passes on the result of the save, so cancelling the file dialog stops the closing just as
    // Cancel does here.
    case IDYES:
        return DoFileSave();
    // No goes on closing without saving and leaves the modified flag set.
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Another frame still showing the document: no question.
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (view && view->m_hWnd && view->GetParentFrame() != frame)
            return TRUE;
    }
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::DoSave(LPCSTR path, BOOL replace)
{
    std::string target = path ? path : "";
    if (target.empty()) {
        FileDialogRequest request;
        request.save = true;
        request.owner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr;
        // A saved document offers its own file; a new one its title, without what the title shows of its state.
        std::string proposed = m_strPathName.IsEmpty() ? static_cast<const char*>(GetBaseTitle())
                                                       : static_cast<const char*>(m_strPathName);
        const size_t slash = proposed.find_last_of('/');
        if (!m_strPathName.IsEmpty() && slash != std::string::npos) {
            // "/music/song.sco" gives the folder "/music" and the name "song.sco". For "/song.sco"
            // the slash is at 0, and one character is kept so that the folder is "/" and not
            // empty.
            request.initialDir = proposed.substr(0, slash == 0 ? 1 : slash);
            proposed = proposed.substr(slash + 1);
        } else if (slash != std::string::npos) {
            // Cuts at the first slash: the title "Trio 3/4" is offered as "Trio 3".
            proposed.resize(proposed.find('/')); // a title is no path
        }
        request.fileName = proposed;
        request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (m_pDocTemplate) {
            CString filter, ext;
            m_pDocTemplate->GetDocString(filter, CDocTemplate::filterName);
            m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt);
            std::string e = static_cast<const char*>(ext);
            // The template may store the extension with its dot, but the dialog's default
            // extension goes without. With the filter name "Scores", ".sco" becomes "sco" and the
            // filter "Scores|*.sco||".
            if (!e.empty() && e[0] == '.')
                e = e.substr(1);
            request.defaultExt = e;
            if (!filter.IsEmpty())
                request.filter = std::string(static_cast<const char*>(filter)) + "|*." + e + "||";
        }
        if (!RunFileDialog(request, target))
            return FALSE;
    }
    if (!OnSaveDocument(target.c_str()))
        return FALSE;
    // Without replace the file is written as a copy, and the document keeps its own path and
    // title.
    if (replace)
        SetPathName(target.c_str());
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // A document without a path passes null, which turns Save into Save As.
    return DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<const char*>(m_strPathName));
}

void CDocument::OnFileSave()
{
    DoFileSave();
}
void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}
