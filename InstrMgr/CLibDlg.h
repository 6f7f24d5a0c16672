#pragma once
// The base of the library editors. The library is edited in place while its dialog runs; a backup made at the
// start puts it back on Cancel. The dialog works on its own copy of the caller's file record (the working record),
// which Save As and Load change; Save writes to it, and so does the automatic save on OK, so that a file chosen
// with Save As is the one later edits go to. Items shared by every library template: 1 OK, 2 Cancel,
// 3 "Save &As...", 4 "&Save", and a static for the file title after "Name:".

#include "InstrMgr/CLibrary.h"
#include "edit/CStdDlg.h"

class CLibDlg : public CStdDlg {
public:
    static constexpr int kSaveAs = 3;
    static constexpr int kSave = 4;
    // The shown title holds at most this many bytes and a terminator.
    static constexpr int kShownTitleSize = 64;

    CLibDlg();

    // Runs the dialog of templateId on library. Cancel puts the library back as it was; OK keeps the edits and,
    // when the library changed and "Auto&Save Changed Libraries" is on, saves it to the working record (the dialog
    // stays open, saying why, when that save does not happen). Either way
    // the caller's record becomes the working record. TRUE when the dialog ended with OK; FALSE without showing
    // anything when no backup can be made.
    BOOL EditLibrary(CLibrary& library, UINT templateId, CFileRecord& record);
    // Open File dialog in the library folder; the chosen file is loaded into the library and becomes the working
    // record. FALSE, nothing changed, on Cancel or a file that does not load.
    BOOL LoadFromFile();

    // Save As and Save; -1 is the call a subclass gets when the title changed, to show it again.
    void OnItemHit(int id) override;
    // Save is enabled exactly while the working record names a file.
    void OnTimerTick() override;

    const CFileRecord& GetWorkingRecord() const { return m_working; }
    const char* GetShownTitle() const { return m_shownTitle; }
    // The title cut to fit kShownTitleSize: longer ones keep their start and end with "...", never splitting a
    // character.
    static void ShortenTitle(const char* title, char* shown);

protected:
    BOOL OnInitDialog() override;
    // OK saves a changed library when "Auto&Save Changed Libraries" is on; when that save fails or is not given a
    // name the dialog stays open and a message names the file and the reason.
    void OnOK() override;
    CLibrary* GetEditedLibrary() const { return m_library; }
    // Writes the shown title into the dialog's title item.
    void ShowTitle(int itemId);
    // The dialog's library has no file any more: an empty working record and title.
    void ForgetFile();

private:
    void TakeWorkingRecord(const CFileRecord& record);

    CFileRecord m_working {};
    char m_shownTitle[kShownTitleSize] {};
    CLibrary* m_library { nullptr };
};
