/*
 * Turns presses and typed keys of the notes palette into the shared record that CurrentTool()
 * returns. OnKey maps a character to a button index and passes it to SelectButton, which updates
 * the record, settles conflicts between dots, tuplet, grace and entry mode, and then activates the
 * palette through the main bar, or directly when there is none. ActivateTool redraws the checks
 * from the record and m_selected, so both must be settled before it runs. The dot, tuplet and
 * grace buttons change the record without becoming m_selected.
 */
#include "app/CNoteTools.h"

#include <cctype>

#include "app/CMainToolBar.h"
#include "foundation/ClickCount.h"
#include "foundation/CurrentTool.h"
#include "platform/app/CFrameWnd.h"
#include "platform/win/Input.h"

CNoteTools::CNoteTools() : CToolBox(1000, kToolNotes, 3)
{
    m_selected = kQuarter;
}

void CNoteTools::SetEntryMode(int index)
{
    CurrentToolRecord& tool = CurrentTool();
    // Cleared first, so leaving the accidentals also drops the flag. Indexes 22 to 26 give an
    // accidental without caution, 27 to 31 one with it.
    tool.caution = 0;
    if (index < kTuplet) {
        tool.entryMode = kToolNotes;
    } else if (index >= 11 && index <= 19) {
        tool.entryMode = kEntryRest;
    } else if (index >= 22 && index <= 31) {
        tool.entryMode = kEntryAccidental;
        tool.caution = index > 26 ? 1 : 0;
    }
}

void CNoteTools::SelectButton(int i)
{
    CurrentToolRecord& tool = CurrentTool();
    const bool dotButton = i == kSingleDot || i == kDoubleDots || i == kTripleDots;
    if (dotButton) {
        const uint16_t dots = i == kSingleDot ? 1 : i == kDoubleDots ? 2 : 3;
        // A second press of the same dot button takes the dots away; another one replaces the
        // count. With 2 dots set, kDoubleDots gives 0 and kTripleDots gives 3.
        tool.dots = tool.dots == dots ? 0 : dots;
        tool.grace = 0;
    } else if (i == kTuplet) {
        tool.dots = 0;
        // A double click puts the default number back to 3 and clears the active tuplet, so the
        // test below finds 0 and switches a tuplet on.
        if (g_clickCount == 2) {
            DefaultTupletNumber() = 3;
            tool.tupletNumber = tool.tupletBase = 0;
        }
        if (tool.tupletNumber == 0) {
            tool.tupletNumber = DefaultTupletNumber();
            tool.tupletBase = DefaultTupletBase();
        } else {
            tool.tupletNumber = tool.tupletBase = 0;
        }
    } else if (i == kGrace) {
        tool.grace = tool.grace ? 0 : 1;
        if (tool.entryMode == kEntryRest) {
            // A grace rest does not exist: the rest becomes its note.
            CheckButton(m_selected, FALSE);
            // Rests lie kRestOffset above their notes: rest 14 becomes note 3, the quarter.
            const int note = tool.noteValue - kRestOffset;
            tool.entryMode = kToolNotes;
            tool.noteValue = static_cast<int16_t>(note);
            m_selected = m_lastSelected = static_cast<int16_t>(note);
            CheckButton(note, TRUE);
        }
    } else {
        m_selected = m_lastSelected = static_cast<int16_t>(i);
        tool.grace = 0;
        tool.dots = 0;
        tool.tupletNumber = tool.tupletBase = 0;
        if (i != tool.noteValue) {
            CheckButton(tool.noteValue, FALSE);
            tool.noteValue = static_cast<int16_t>(i);
        }
        SetEntryMode(i);
    }
    if (tool.entryMode == kEntryAccidental && dotButton) {
        // Dots belong to notes: an accidental gives way to the quarter note.
        CheckButton(m_selected, FALSE);
        tool.caution = 0;
        m_selected = m_lastSelected = kQuarter;
        tool.noteValue = kQuarter;
        tool.entryMode = kToolNotes;
        CheckButton(kQuarter, TRUE);
    }
    // Dots and a tuplet exclude each other: the tuplet branch clears the dots, and dots still set
    // here clear the tuplet.
    if (tool.dots != 0)
        tool.tupletNumber = tool.tupletBase = 0;
    if (m_mainButton != nullptr)
        m_mainButton->SetImage(m_selected);
    if (m_mainBar != nullptr)
        m_mainBar->SetCurrentTool(kToolNotes);
    else
        ActivateTool();
}

void CNoteTools::CheckDots()
{
    const uint16_t dots = CurrentTool().dots;
    CheckButton(kSingleDot, dots == 1);
    CheckButton(kDoubleDots, dots == 2);
    CheckButton(kTripleDots, dots == 3);
}

void CNoteTools::ActivateTool()
{
    CurrentToolRecord& tool = CurrentTool();
    tool.tool = kToolNotes;
    tool.paletteCell = m_selected;
    CheckButton(m_selected, TRUE);
    CheckDots();
    CheckButton(kGrace, tool.grace != 0);
    CheckButton(kTuplet, tool.tupletNumber != 0);
    SetEntryMode(m_selected);
}

BOOL CNoteTools::OnKey(UINT character)
{
    // The cast keeps the argument within the range std::toupper accepts.
    const int c = std::toupper(static_cast<unsigned char>(character));
    int button = -1;
    switch (c) {
    case '.':
        button = kSingleDot;
        break;
    case '3':
    case 'T':
        button = kTuplet;
        break;
    case 'F':
        button = kFlat;
        break;
    case 'G':
        button = kGrace;
        break;
    case 'N':
        button = kNatural;
        break;
    case 'S':
        button = kSharp;
        break;
    case 'R': {
        // R switches between a value and its rest: 3 gives 14, and 14 gives 3. With an accidental
        // chosen neither range matches, button stays -1 and the key is not handled.
        const int value = CurrentTool().noteValue;
        if (value >= 0 && value <= 8)
            button = value + kRestOffset;
        else if (value >= 11 && value <= 19)
            button = value - kRestOffset;
        break;
    }
    case 'P':
        if (m_pDockSite != nullptr && m_hWnd != nullptr) {
            POINT at {};
            GetCursorPos(&at);
            const CSize size = CalcFixedLayout(FALSE, TRUE);
            m_pDockSite->FloatControlBar(this, CPoint(at.x - size.cx / 2, at.y - size.cy / 2), CBRS_ALIGN_TOP);
            m_pDockSite->ShowControlBar(this, TRUE, FALSE);
        }
        return TRUE;
    default:
        // Digits name note values; one without a value (3 is the tuplet, 7 and others none) is not handled.
        button = DigitKeyToNoteButton(c);
        break;
    }
    if (button < 0)
        return FALSE;
    SelectButton(button);
    return TRUE;
}
