#pragma once
// The framework's document: data shown by one or more views, with a title, a path, a modified flag, file
// reading and writing through Serialize, the save prompt on closing, and hints to its views. The view walk is
// virtual so a document can also reach views that live in other windows.

#include <vector>

#include "platform/app/CCmdTarget.h"
#include "platform/core/CString.h"

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // The title without what a document adds to it to show its state (a modified mark): the name Save As offers
    // and the save question names.
    virtual const CString& GetBaseTitle() const { return m_strTitle; }
    // Sets the title and retitles every frame that shows the document.
    virtual void SetTitle(LPCSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    // Keeps the path made absolute (FullProgramPath) and titles the document with the file's name.
    virtual void SetPathName(LPCSTR path, BOOL addToRecentFiles = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    /// Views
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& position) const;
    void AddView(CView* view);
    void RemoveView(CView* view);
    // Tells every view but sender (OnUpdate) what changed.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    virtual void OnChangedViewList();
    virtual void UpdateFrameCounts();

    /// Life and files
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual BOOL OnSaveDocument(LPCSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks to save a modified document: TRUE to go on closing, FALSE when the user cancels or saving failed.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void PreCloseFrame(CFrameWnd* frame);
    // Saves to path, or asks for a path (Save As) when path is null or replace is set with no path.
    virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;

    CDocTemplate* m_pDocTemplate { nullptr };
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified { FALSE };
    BOOL m_bAutoDelete { TRUE };
    BOOL m_bEmbedded { FALSE };

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    std::vector<CView*> m_viewList;
};
