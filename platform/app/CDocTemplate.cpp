/*
 * Joins a document class, a frame class and a view class into one document type and makes matching
 * sets of them at run time. OpenDocumentFile creates the document, then a frame that receives the
 * document and the view class through a CCreateContext, then fills the document and gives the
 * views their first update. The base class walks documents through the virtual GetFirstDocPosition
 * and GetNextDoc, so matching, saving and closing work on whatever list a subclass keeps.
 * CMultiDocTemplate keeps plain pointers and deletes those left at its end.
 */
#include "platform/app/CDocTemplate.h"

#include <algorithm>
#include <string>

#include "platform/app/CDocument.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/app/ListPosition.h"
#include "platform/file/FilePath.h"
#include "platform/res/StringTable.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Menu.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
    // Without the string resource m_strDocStrings stays empty, and GetDocString then returns FALSE
    // for every index.
    std::string text;
    if (LoadStringResource(resourceId, text))
        m_strDocStrings = text.c_str();
    // The documents' shared menu and accelerators of the type.
    m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
    m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
}

CDocTemplate::~CDocTemplate()
{
    // A window destroys the menu attached to it, so this handle may be gone already; IsMenu skips
    // it then.
    if (m_hMenuShared && IsMenu(m_hMenuShared))
        DestroyMenu(m_hMenuShared);
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

// Skips index separators, then takes the text up to the next one or the end. With "\nScore\n",
// docName (1) gives "Score", while windowTitle (0) gives an empty text and FALSE. An empty field
// and a field past the end look the same to the caller.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    std::string all = static_cast<const char*>(m_strDocStrings);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) {
            text = "";
            return FALSE;
        }
        start = nl + 1;
    }
    size_t end = all.find('\n', start);
    text = all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str();
    return !text.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    if (doc)
        doc->m_pDocTemplate = this;
}

// A document that meanwhile belongs to another template keeps that link.
void CDocTemplate::RemoveDocument(CDocument* doc)
{
    if (doc && doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    // AddDocument is virtual, so the document is already in the subclass's list here, before it
    // has contents or a frame.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    if (!m_pFrameClass)
        return nullptr;
    // The context lives on the stack: the frame and view may read it while LoadFrame runs, but
    // must not keep its address.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window never came is deleted here; one that came deletes itself.
        if (!frame->m_hWnd)
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    if (frame)
        frame->InitialUpdateFrame(doc, makeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR path, CDocument*& match)
{
    match = nullptr;
    if (!path)
        return noAttempt;
    // Open documents are tried before the extension, so a file that is already open is found
    // whatever its name ends in.
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && !doc->GetPathName().IsEmpty() && IsSameFile(static_cast<const char*>(doc->GetPathName()), path)) {
            match = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        std::string p = path, e = static_cast<const char*>(ext);
        auto lower = [](std::string s) {
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        // With the extension ".sco", "/a/Song.SCO" matches on its last four characters. The size
        // test comes first because the subtraction would wrap round for a path shorter than the
        // extension.
        if (p.size() >= e.size() && lower(p.substr(p.size() - e.size())) == lower(e))
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

// Stops at the first document that refuses. Documents asked before it may be saved by then, but
// none is closed.
BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && !doc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Starts again from the head each time, because closing a document changes the list and would
    // leave a kept position stale.
    for (;;) {
        POSITION pos = GetFirstDocPosition();
        if (!pos)
            break;
        CDocument* doc = GetNextDoc(pos);
        if (!doc)
            break;
        doc->OnCloseDocument();
        // A document that stays (not auto-deleting) is taken out of the list by force.
        POSITION again = GetFirstDocPosition();
        // Only the address is compared, as doc may be deleted by now. Without the removal a
        // document that stays first would keep the loop running for ever.
        if (again && GetNextDoc(again) == doc)
            RemoveDocument(doc);
    }
}

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                                     const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents left over are deleted with their template.
    std::vector<CDocument*> docs = m_docList;
    // RemoveDocument edits m_docList, hence the walk over a copy. It also clears the document's
    // template pointer, so the document's destructor does not call back here.
    for (CDocument* doc : docs) {
        RemoveDocument(doc);
        delete doc;
    }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return FirstListPosition(m_docList);
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& position) const
{
    return NextInList(m_docList, position);
}

void CMultiDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    if (doc && std::find(m_docList.begin(), m_docList.end(), doc) == m_docList.end())
        m_docList.push_back(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), doc), m_docList.end());
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = "Untitled";
    // With the name "Score" the titles run "Score1", "Score2" and so on; closing a document does
    // not give its number back.
    std::string title = std::string(static_cast<const char*>(name)) + std::to_string(++m_nUntitledCount);
    doc->SetTitle(title.c_str());
}

// The views exist before the document is read, but get their first update only from
// InitialUpdateFrame, when there is something to show.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE; // a failed frame must not take the document with it yet
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // The document's destructor also takes it out of the list that CreateNewDocument put it
        // in.
        delete doc;
        return nullptr;
    }
    if (!path) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            // The document is not deleted here: with m_bAutoDelete set it closes itself when its
            // last view is removed, so doc must not be used after this call.
            frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // The path is set only after a successful read, and titles the document with the file's
        // name.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
