// Running tasks and the history of undoable ones: Undo, Redo and the Edit menu's state.

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "app/CVesApp.h"
#include "document/CScoreWindowDoc.h"
#include "edit/CClipboard.h"
#include "edit/CTextEdit.h"
#include "foundation/AppCursor.h"
#include "foundation/CommandIds.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "platform/app/CCmdUI.h"
#include "platform/core/CException.h"
#include "score/CCruise.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"

namespace {

constexpr UINT kVesDocTasksOutOfMemoryMessage = 28069;
constexpr UINT kTaskFailedMessage = 10040;
constexpr UINT kUndoPrefix = 1440;
constexpr UINT kRedoPrefix = 1441;

// A command's name as the Undo and Redo items show it: the key hint some tool tips end with in parentheses
// ("Record (Enter Key on Numeric Pad)", "Play (Space Bar)", "Eraser Tool (E)") is left off; a part of the name in
// parentheses ("Glissando (Wavy)") stays.
std::string WithoutKeyHint(std::string name)
{
    if (name.size() < 4 || name.back() != ')') {
        return name;
    }
    const size_t open = name.rfind(" (");
    if (open == std::string::npos) {
        return name;
    }
    const std::string inside = name.substr(open + 2, name.size() - open - 3);
    const bool key = inside.size() == 1 || inside.find("Key") != std::string::npos ||
                     inside.find("Space Bar") != std::string::npos || inside.find('+') != std::string::npos;
    return key ? name.substr(0, open) : name;
}

} // namespace

void CScoreWindowDoc::MakeActiveScore()
{
    if (CVesApp* app = GetVesApp()) {
        app->SetActiveDoc(this);
    }
}

void CScoreWindowDoc::RunTask(std::unique_ptr<CCruise> task)
{
    if (!task || !ScoreEditsAllowed()) {
        return;
    }
    UINT message = 0;
    bool inHistory = false;
    bool abandoned = false;
    try {
        if (!task->DoDialog()) {
            return;
        }
        CBusyCursorScope busy;
        m_selection->RemoveAll();
        task->Execute();
        if (task->BackupFailed()) {
            // Nothing was changed: the walk never ran.
            message = kVesDocTasksOutOfMemoryMessage;
        } else {
            if (!ScrollToBar(m_cursor.bar, TRUE)) {
                task->UpdateViews();
            }
            if (task->IsUndoable()) {
                // Room first: once the task is in the history it belongs there, whatever happens next.
                m_history.Reserve();
                inHistory = true;
                if (AddUndoTask(std::move(task))) {
                    NotifyToolWindow(kGraphicWindow, kHintRebuildAll);
                }
            } else if (!task->LeftChange()) {
                // No step, and a run that changed nothing leaves the modified mark as it found it.
                SetModified(task->WasModifiedAtStart());
            }
        }
    } catch (const CMemoryException&) {
        message = kVesDocTasksOutOfMemoryMessage;
    } catch (const std::bad_alloc&) {
        message = kVesDocTasksOutOfMemoryMessage;
    } catch (const CUserException&) {
        // The user called the command off part-way (a question answered Cancel): undone without a word.
        abandoned = GetErrorCode() == kErrCancelled;
        message = abandoned ? 0 : kTaskFailedMessage;
    } catch (const std::exception&) {
        message = kTaskFailedMessage;
    }
    if (inHistory) {
        // The edit is done and undoable; what failed after it was only telling the tool windows.
        return;
    }
    if (abandoned && task) {
        SetErrorCode(kErrNone);
        task->Undo();
        task.reset();
        return;
    }
    if (message != 0 && task) {
        // What the task saved goes back; the user learns that the command did not happen.
        if (message != kVesDocTasksOutOfMemoryMessage || !task->BackupFailed()) {
            task->Undo();
        }
        task.reset();
    }
    if (message != 0) {
        ShowMessageRes(kMessageStop, message);
    }
}

void CScoreWindowDoc::UpdateEditMenu(CCmdUI* cmdUI)
{
    if (cmdUI == nullptr) {
        return;
    }
    const UINT id = cmdUI->m_nID;
    if (!ScoreEditsAllowed() || m_printing) {
        cmdUI->Enable(FALSE);
        return;
    }
    if (m_textEditor != nullptr) {
        // The open text edit decides the commands it takes; the score's are off meanwhile.
        auto* edit = dynamic_cast<CTextEdit*>(m_textEditor);
        bool enabled = id == Cmd::kCut || id == Cmd::kCopy || id == Cmd::kClear;
        if (edit != nullptr && id == Cmd::kPaste) {
            enabled = edit->CanPaste() != FALSE;
        } else if (edit != nullptr && id == Cmd::kUndo) {
            enabled = edit->CanUndo() != FALSE;
            char text[kResStringSize];
            cmdUI->SetText(LoadResString(CTextEdit::kUndoText, text));
        }
        cmdUI->Enable(enabled ? TRUE : FALSE);
        return;
    }
    if (!IsCommandWired(id)) {
        // Its task is not part of the program yet.
        cmdUI->Enable(FALSE);
        return;
    }
    switch (id) {
    case Cmd::kSelectAll:
    case Cmd::kMidiData:
        cmdUI->Enable(TRUE);
        break;
    case Cmd::kPaste:
    case Cmd::kPasteSpecial:
    case Cmd::kMerge:
        cmdUI->Enable(m_score->GetBarCount() > 0 && !TheClipboard().IsEmpty() ? TRUE : FALSE);
        break;
    case Cmd::kClear:
    case Cmd::kCopy:
    case Cmd::kCut:
    case Cmd::kMakeInvisible:
    case Cmd::kMakeVisible:
        cmdUI->Enable(m_selection->IsEmpty() ? FALSE : TRUE);
        break;
    case Cmd::kUndo:
    case Cmd::kRedo: {
        CScoreTask* task = id == Cmd::kUndo ? GetUndoTask() : GetRedoTask();
        char prefix[kResStringSize];
        LoadResString(id == Cmd::kUndo ? kUndoPrefix : kRedoPrefix, prefix);
        std::string text = prefix;
        if (task != nullptr) {
            char name[kResStringSize];
            LoadTipString(task->GetCommandID(), name);
            text += WithoutKeyHint(name);
        }
        // The accelerator after the tab stays at the end.
        char current[kResStringSize] = {};
        if (cmdUI->GetMenuText(current, sizeof current)) {
            if (const char* tab = std::strchr(current, '\t')) {
                text += tab;
            }
        }
        cmdUI->SetText(text.c_str());
        cmdUI->Enable(task != nullptr ? TRUE : FALSE);
        break;
    }
    default:
        break;
    }
}
