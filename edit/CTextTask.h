#pragma once
// Typing a text on the page: the task opens the in-place text control at the text's place (a new text, or an
// existing one taken out of the score while it is edited) and, when editing ends, turns the control's contents
// back into a text record: the text, its font runs, the metrics of its lines, its box and its place. The task is
// in the undo list from the start, so Undo gives back the score as it was before the edit.

#include <functional>
#include <memory>
#include <vector>

#include "foundation/CommandIds.h"
#include "platform/core/CRect.h"
#include "score/CScoreTask.h"

class CBar;
class CStaff;
class CText;
class CTextEdit;
class CTrkBar;
class CWnd;

class CTextTask : public CScoreTask {
public:
    static constexpr uint32_t kCommand = Cmd::kEnterText;
    // A text record never grows past what its 16-bit size can say; lines beyond this many are not kept apart.
    static constexpr int kMaxRecordSize = 32767;
    static constexpr int kMaxLines = 1024;
    // The characters the control takes: a text of that many, each in a font of its own and on every line, still
    // fits a record.
    static constexpr int kMaxChars = (kMaxRecordSize - 44 - 2 - 6 - 8 - 8 * kMaxLines - 2) / 9;

    CTextTask();
    ~CTextTask() override;

    // Starts editing on the pane window at a click point: an existing text (its record's fixed part kept, the text
    // taken out of the score) or, for null, a new text of a kind (0 measure text, 1 system text, 2 rehearsal mark,
    // 3 page text) in the measure, track measure and staff of the current context (the page for a page text).
    // With the button still `pressed` from the click, the user may drag out the field of a new text; a drag of
    // at most 8 pixels is a click, which opens a field that grows as it is typed in.
    BOOL Begin(CVesDoc* doc, CWnd* pane, CText* text, int kind, CPoint point, bool pressed);
    // Ends editing: the new record goes into the score unless the text is empty; the control is destroyed.
    void End();
    // The control's resize request, followed only while the field grows by itself.
    void ResizeEdit(const RECT& requested);

    CTextEdit* GetEdit() const { return m_edit.get(); }

    // Set by the shell: hands the text-style bar the open control (null when editing ends) and shows or hides it.
    static std::function<void(CTextEdit*)> s_setStyleBarEditor;
    bool IsAutoGrow() const { return m_autoGrow; }

    // Builds the stored record from the control's contents and a fixed part; empty when the text is empty or the
    // record would pass kMaxRecordSize. Exposed for the lyrics window and the tests.
    std::vector<BYTE> BuildRecord();

private:
    // Units of the text's kind: the page's, or the staff's.
    int32_t PixelsToUnits(int32_t pixels) const;

    int m_kind { 0 };
    int m_alignment { 0 };
    bool m_opaque { false };
    bool m_autoGrow { false };
    int m_margin { 4 };
    CPoint m_point;
    // Where the control stands on the pane.
    CRect m_editRect;
    std::vector<BYTE> m_fixed;
    std::unique_ptr<CTextEdit> m_edit;
    CBar* m_bar { nullptr };
    CTrkBar* m_trkBar { nullptr };
    CStaff* m_staff { nullptr };
    int16_t m_pageIndex { 0 };
    // An existing text was taken out at the start; a record went in at the end.
    bool m_tookOut { false };
    bool m_inserted { false };
};
