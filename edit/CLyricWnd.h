#pragma once
// The floating Lyrics window: one tab per lyric line of the active score, a multi-font field in which the line is
// typed, the line's name, track, first measure, voice and verse, and the buttons that add, delete and apply
// lines. Applying a line cuts its text into syllables and hangs them on the notes. The window is modeless: it is
// made once and handed the active document.

#include <memory>
#include <string>

#include "draw/FontSpec.h"
#include "edit/CStdDlg.h"
#include "foundation/CommandIds.h"
#include "platform/core/WinTypes.h"

class CScore;
class CTextEdit;
class CVesDoc;

class CLyricWnd : public CStdDlg {
public:
    static constexpr UINT kTemplate = 272;
    static constexpr UINT kNewLineName = 6040;
    static constexpr UINT kShowCommand = Cmd::kLyricsWindow;
    // Controls.
    static constexpr int kFont = 3;
    static constexpr int kSize = 4;
    static constexpr int kStyle = 5;
    static constexpr int kTabs = 6;
    static constexpr int kName = 7;
    static constexpr int kTrack = 8;
    static constexpr int kMeasure = 9;
    static constexpr int kVoice = 10;
    static constexpr int kVerse = 11;
    static constexpr int kInsert = 12;
    static constexpr int kDelete = 13;
    static constexpr int kApply = 14;
    static constexpr int kText = 15;
    static constexpr int kHelp = 57670;
    // Item hits 3-32 come back as commands from this base on.
    static constexpr UINT kItemCommandBase = 20000;

    CLyricWnd();
    ~CLyricWnd() override;

    // Registers the window's template from the program's resources, once; false when it is missing or faulty.
    static bool RegisterTemplate();
    // Makes the (hidden) window and its text field; FALSE when the window cannot be made.
    BOOL Create(CWnd* parent = nullptr);

    // Another document comes forward: the line typed for the one shown so far is stored into it first.
    void SetDocument(CVesDoc* doc);
    // A lyric task of the document was undone or redone: the window takes the task's line (and gives the task the
    // one it had) and loads its tabs and that line again from the score. Nothing when the window (the one made last)
    // shows another document or none.
    static void ResyncAfterUndo(CVesDoc* doc, int& line);
    // The document is about to be saved or closed: the line typed in the window (the one made last, while it shows
    // that document) goes into its score first, so the file holds it and closing asks to save it. A line the person
    // has not changed since it was loaded or stored is left as the score holds it.
    static void StorePendingLine(CVesDoc* doc);
    // The document is going away: the window lets go of it without storing anything into it.
    static void DocumentClosing(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    void Show();
    // Stores the line in hand first.
    void Hide();

    void OnCommand(UINT id);
    void OnItemHit(int id) override;
    BOOL WantsKeys() override { return FALSE; }

    void Reset();
    void RefreshTabs();
    void LoadLine(int i);
    // Writes the line in hand into the score's lyric array; the score is marked modified when that changes its
    // bytes.
    BOOL StoreLine();
    void UpdateControls();

    int GetCurrentLine() const { return m_current; }
    int GetTrack() const { return m_track; }
    CTextEdit* GetTextField() const { return m_text.get(); }
    // The "LyricText" text-style font, or Times New Roman 12 until one is chosen.
    static FontSpec DefaultFont();

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    using CStdDlg::OnCommand;
    // Close (and Escape) hides the window; Enter belongs to the text field and closes nothing.
    void OnCancel() override { Hide(); }
    void OnOK() override {}

private:
    // The window made last, for the lyric tasks' Undo; null once it is gone.
    static CLyricWnd*& Made();
    void InsertLine();
    void DeleteLine();
    void ApplyLine();
    // Lets go of the document and its score, storing nothing.
    void Detach();
    void ApplyComboToSelection(int id);
    void ShowSpecInCombos(const BYTE* spec);
    void SetDefaultFieldFont();
    void SetNumericFields(int track, int measure, int voice, int verse);
    // What the fields show (name, numbers, words and their fonts), to tell whether the person changed the line.
    std::string FieldState();
    void RefreshViews();
    int LineCount() const;
    bool IsFieldInRange(int id, int low, int high) const;
    // The tab control's calls.
    int TabCount() const;
    void SetTab(int index, const char* text, bool insert);
    void DeleteTab(int index);
    void DeleteAllTabs();
    void SelectTab(int index);
    int SelectedTab() const;

    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
    std::unique_ptr<CTextEdit> m_text;
    int m_current { -1 };
    int m_track { 0 };
    // FieldState() as the current line was loaded or last stored.
    std::string m_shownState;
};
