// The dialogs of the structure commands driven by a responder as their user: counts kept in range, the meter's
// fields checked on OK, its presets by click and by arrow key, the tempo's note strips, and the measure number's
// interval and the sample dragged in its picker.
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "edit/CAddBarDlg.h"
#include "edit/CAddBarTask.h"
#include "edit/CAddPageDlg.h"
#include "edit/CBarNumDlg.h"
#include "edit/CMeterDlg.h"
#include "edit/CTempoDlg.h"
#include "edit/MeasureDialogs.h"
#include "foundation/ResString.h"
#include "items/BarNumberRecord.h"
#include "items/CBarNumber.h"
#include "items/CTempo.h"
#include "items/TempoRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Input.h"
#include "platform/win/ScriptedInput.h"
#include "score/CMeter.h"
#include "score/CPreferences.h"
#include "score/MeterRecord.h"

using namespace wintest;

namespace {

// Runs each dialog modally and plays its user through a responder, which is called with a turn
// number while DoModal or Run is still in progress. A responder must therefore be set before the
// dialog starts, and it has to press a button that ends the dialog. Most checks read the outcome
// afterwards from the dialog or from the record it edited, while what shows only when the dialog
// is open is copied into locals first. The fixture registers the dialogs, resets the preferences
// and gathers message beeps in m_beeps, so that a refused OK can be counted.
class MeasureDialogs : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(RegisterMeasureDialogs());
        SetMessageBeepRecorder([this](UINT type) { m_beeps.push_back(type); });
    }
    void TearDown() override
    {
        // Responders capture locals of the test body by reference, and the beep recorder captures
        // the fixture. Both are dropped here so that neither can be called once those objects are
        // gone.
        SetDialogResponder({});
        SetMessageBeepRecorder({});
        WinTest::TearDown();
    }
    std::vector<UINT> m_beeps;
};

bool OkEnabled(HWND dialog)
{
    return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
}

// Gives 0 when nothing has the focus or when the focus lies outside the dialog's children, so 0
// can stand for "no field" in the comparisons.
int FocusedId(HWND dialog)
{
    HWND focus = GetFocus();
    return focus != nullptr && IsChild(dialog, focus) ? GetDlgCtrlID(focus) : 0;
}

// A click on a drawn item at a point of the dialog's client area, as its item hit reads it.
void ClickItemAt(HWND dialog, int id, int x, int y)
{
    POINT screen { x, y };
    ClientToScreen(dialog, &screen);
    // The command message carries only the item's id and handle, not a point, so the cursor has to
    // be in place before the message is sent.
    SetCursorPos(screen.x, screen.y);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// GetWindowRect answers in screen coordinates. Both corners are converted to the dialog's client
// area, the space in which ClickItemAt and the scripted drag are given their points.
RECT ItemRect(HWND dialog, int id)
{
    RECT rect {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT corners[2] = { { rect.left, rect.top }, { rect.right, rect.bottom } };
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
}

std::string MeasureItemText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

TEST_F(MeasureDialogs, TheMeasureCountStaysInRangeAndOneMeasureAlwaysStays)
{
    // Deleting from measure index 0 of 5 could reach all five, but one has to stay, so the limit
    // is 4. From index 2 the three measures to the end are the limit, and from index 4 only the
    // last one. Inserting has a fixed limit wherever it starts.
    EXPECT_EQ(CAddBarTask::MaxCount(false, 0, 5), 4);
    EXPECT_EQ(CAddBarTask::MaxCount(false, 2, 5), 3);
    EXPECT_EQ(CAddBarTask::MaxCount(false, 4, 5), 1);
    EXPECT_EQ(CAddBarTask::MaxCount(true, 4, 5), CAddBarTask::kMaxInsert);

    struct Seen {
        std::string typed;
        bool enabled;
    };
    std::vector<Seen> seen;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn == 0) {
            EXPECT_EQ(t.templateId, CAddBarDlg::kDeleteTemplate);
            // The limit is 4, so these are one too many, one too few, no number at all, and the
            // largest count that fits. The state of OK is noted after each text, while the dialog
            // is still open.
            for (const char* typed : { "5", "0", "x", "4" }) {
                SetDlgItemText(t.hwnd, CAddBarDlg::kCount, typed);
                seen.push_back({ typed, OkEnabled(t.hwnd) });
            }
            // The loop ended on a valid "4". Without this line the OK press below would close the
            // dialog in turn 0 and the refusal would go untested.
            SetDlgItemText(t.hwnd, CAddBarDlg::kCount, "5");
        }
        // OK pressed anyway with a count out of range leaves the dialog open; the next turn types one that fits.
        if (t.turn == 1) {
            SetDlgItemText(t.hwnd, CAddBarDlg::kCount, "4");
        }
        PressDialogButton(t.hwnd, IDOK);
    });
    CAddBarDlg dialog(false, CAddBarTask::MaxCount(false, 0, 5));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetCount(), 4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_FALSE(seen[1].enabled);
    EXPECT_FALSE(seen[2].enabled);
    EXPECT_TRUE(seen[3].enabled);
}

TEST_F(MeasureDialogs, InsertingAfterIsTheRadioChoice)
{
    SetDialogResponder([&](const DialogTurn& t) {
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CAddBarDlg::kBefore), BST_CHECKED);
        PressDialogButton(t.hwnd, CAddBarDlg::kAfter);
        PressDialogButton(t.hwnd, IDOK);
    });
    CAddBarDlg dialog(true, CAddBarTask::kMaxInsert);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.IsAfter());
}

TEST_F(MeasureDialogs, APageCountOutOfRangeBeepsAndStays)
{
    std::vector<int> turns;
    SetDialogResponder([&](const DialogTurn& t) {
        turns.push_back(t.turn);
        // The limit is 2, so the first turn is refused and the second accepted. The refusal shows
        // as a beep and the focus back on the count, and one beep over two turns proves that the
        // valid count passed silently.
        SetDlgItemText(t.hwnd, CAddPageDlg::kCount, t.turn == 0 ? "3" : "2");
        PressDialogButton(t.hwnd, IDOK);
        if (t.turn == 0) {
            EXPECT_EQ(FocusedId(t.hwnd), CAddPageDlg::kCount);
        }
    });
    CAddPageDlg dialog(false, 2);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(turns, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(m_beeps, (std::vector<UINT> { MB_ICONEXCLAMATION }));
    EXPECT_EQ(dialog.GetCount(), 2);
}

// A 4/4 meter record with its lengths.
std::vector<BYTE> Meter(int numerator, int denominator, BYTE signs = 0)
{
    std::vector<BYTE> meter(MeterRecord::kSize, 0);
    // CMeter works on the vector's own bytes, so what the setters write is what the caller gets
    // back.
    CMeter m(meter.data());
    m.SetNumerator(numerator);
    m.SetDenominator(denominator);
    m.SetPulses(numerator);
    m.SetSigns(signs);
    // Comes after the setters because the lengths are worked out from the figures they store.
    m.Recalc();
    return meter;
}

TEST_F(MeasureDialogs, TheMeterIsCheckedFieldByFieldOnOk)
{
    // Each refused row has one field the dialog won't take: 4 or 0 pulses in 6/8, a denominator of
    // 12, a numerator of 100, a first group of 33. The last row is accepted.
    const struct {
        const char* numerator;
        const char* denominator;
        const char* pulses;
        const char* group;
        int refused; // 0: accepted
    } cases[] = {
        { "6", "8", "4", "3", CMeterDlg::kPulses },       { "6", "8", "0", "3", CMeterDlg::kPulses },
        { "4", "12", "4", "4", CMeterDlg::kDenominator }, { "100", "4", "4", "4", CMeterDlg::kNumerator },
        { "4", "4", "4", "33", CMeterDlg::kFirstGroup },  { "6", "8", "2", "3", 0 },
    };
    for (const auto& c : cases) {
        std::vector<BYTE> meter = Meter(4, 4);
        int pickup = 0;
        int refusedAt = 0;
        m_beeps.clear();
        SetDialogResponder([&](const DialogTurn& t) {
            // A second turn comes only if OK was refused, and the focus then tells which field was
            // at fault. When OK is accepted the dialog is already closed and refusedAt keeps its
            // 0, which is also the table's mark for accepted.
            if (t.turn > 0) {
                refusedAt = FocusedId(t.hwnd);
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            SetDlgItemText(t.hwnd, CMeterDlg::kNumerator, c.numerator);
            SetDlgItemText(t.hwnd, CMeterDlg::kDenominator, c.denominator);
            SetDlgItemText(t.hwnd, CMeterDlg::kPulses, c.pulses);
            SetDlgItemText(t.hwnd, CMeterDlg::kFirstGroup, c.group);
            PressDialogButton(t.hwnd, IDOK);
        });
        const BOOL ok = CMeterDlg::Run(meter.data(), &pickup);
        EXPECT_EQ(ok != FALSE, c.refused == 0) << c.numerator << "/" << c.denominator << " " << c.pulses;
        EXPECT_EQ(refusedAt, c.refused) << c.numerator << "/" << c.denominator << " " << c.pulses;
        EXPECT_EQ(m_beeps.size(), c.refused == 0 ? 0u : 1u);
        if (ok) {
            EXPECT_EQ(meter[MeterRecord::kNumerator], 6);
            // Only the 6/8 row gets this far. At 480 units a quarter an eighth is 240, so the bar
            // is 6 * 240 = 1440, and its two pulses make a beat of 720.
            EXPECT_EQ(LoadU16(meter.data() + MeterRecord::kBarLength), 1440);
            EXPECT_EQ(LoadU16(meter.data() + MeterRecord::kBeatLength), 720);
        }
    }
}

TEST_F(MeasureDialogs, TheMeterOpensOnItsPreset)
{
    // A meter that matches no cell, such as 7/8, opens with preset -1. Common and cut time have
    // cells of their own, 0 and 1, reached here with the sign set.
    const struct {
        int numerator;
        int denominator;
        BYTE signs;
        int preset;
    } cases[] = { { 6, 8, 0, 8 },
                  { 5, 4, 0, 5 },
                  { 7, 8, 0, -1 },
                  { 4, 4, CMeter::kCommonTime, 0 },
                  { 2, 2, CMeter::kCutTime, 1 },
                  { 12, 8, 0, 10 } };
    for (const auto& c : cases) {
        std::vector<BYTE> meter = Meter(c.numerator, c.denominator, c.signs);
        // Neither a cell nor the -1 for no match, so a responder that never ran can't pass for a
        // result.
        int preset = -2;
        SetDialogResponder([&](const DialogTurn& t) {
            preset = static_cast<CMeterDlg*>(t.dialog)->GetPreset();
            PressDialogButton(t.hwnd, IDCANCEL);
        });
        int pickup = 0;
        CMeterDlg::Run(meter.data(), &pickup);
        EXPECT_EQ(preset, c.preset) << c.numerator << "/" << c.denominator;
    }
}

TEST_F(MeasureDialogs, PresetsByClickAndArrowKeysAndTypedFiguresReplaceASign)
{
    std::vector<BYTE> meter = Meter(4, 4, CMeter::kCommonTime);
    struct Seen {
        std::string figures;
        int preset;
    };
    std::vector<Seen> seen;
    bool showAfterTyping = false;
    SetDialogResponder([&](const DialogTurn& t) {
        auto* dialog = static_cast<CMeterDlg*>(t.dialog);
        // Takes the figures from the controls as numerator/denominator:pulses, together with the
        // selected cell, at the moment of the call.
        auto note = [&] {
            seen.push_back({ MeasureItemText(t.hwnd, CMeterDlg::kNumerator) + "/" +
                                 MeasureItemText(t.hwnd, CMeterDlg::kDenominator) + ":" +
                                 MeasureItemText(t.hwnd, CMeterDlg::kPulses),
                             dialog->GetPreset() });
        };
        const RECT strip = ItemRect(t.hwnd, CMeterDlg::kPresets);
        // Lands 5 pixels inside cell 8, the 6/8 preset.
        ClickItemAt(t.hwnd, CMeterDlg::kPresets, strip.left + 8 * CMeterDlg::kCellSize + 5, strip.top + 5);
        note();
        dialog->OnKey(0x1D, 0); // right
        note();
        // The selection stands on cell 9, so nine presses reach cell 0 and three are left over.
        // Ending on cell 0 with 4/4 shows that the selection stops there instead of wrapping
        // round.
        for (int i = 0; i < 12; ++i) {
            dialog->OnKey(0x1C, 0); // left, past the first cell
        }
        note();
        // Typing figures over common time: the sign goes and the meter shows.
        CheckDlgButton(t.hwnd, CMeterDlg::kShow, BST_UNCHECKED);
        PressDialogButton(t.hwnd, CMeterDlg::kShow);
        SetDlgItemText(t.hwnd, CMeterDlg::kNumerator, "3");
        showAfterTyping = IsDlgButtonChecked(t.hwnd, CMeterDlg::kShow) == BST_CHECKED;
        note();
        PressDialogButton(t.hwnd, IDOK);
    });
    int pickup = 0;
    ASSERT_TRUE(CMeterDlg::Run(meter.data(), &pickup));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].figures, "6/8:2");
    EXPECT_EQ(seen[0].preset, 8);
    EXPECT_EQ(seen[1].figures, "9/8:3");
    EXPECT_EQ(seen[2].figures, "4/4:4");
    EXPECT_EQ(seen[2].preset, 0);
    // Only the numerator was typed, yet the pulses went from 4 to 3 with it.
    EXPECT_EQ(seen[3].figures, "3/4:3");
    EXPECT_TRUE(showAfterTyping);
    CMeter result(meter.data());
    EXPECT_EQ(result.GetSigns() & (CMeter::kCommonTime | CMeter::kCutTime), 0);
    EXPECT_NE(result.GetDisplay() & CMeter::kShow, 0);
    EXPECT_EQ(result.GetNumerator(), 3);
}

TEST_F(MeasureDialogs, TheTempoStripsChooseNotesAndTheDotToggles)
{
    alignas(8) BYTE buffer[256] = {};
    CTempo* tempo = MakeTempoItem(buffer, 100);
    SetDialogResponder([&](const DialogTurn& t) {
        const RECT beat = ItemRect(t.hwnd, CTempoDlg::kBeatStrip);
        const RECT second = ItemRect(t.hwnd, CTempoDlg::kSecondStrip);
        // Gives an x 5 pixels inside cell i, in the dialog's client coordinates that ClickItemAt
        // expects.
        auto cell = [](const RECT& strip, int i) { return strip.left + i * CTempoDlg::kCellSize + 5; };
        ClickItemAt(t.hwnd, CTempoDlg::kBeatStrip, cell(beat, 3), beat.top + 5);
        // Cell 6 is the dot. It is clicked twice on the beat strip, which sets it and clears it
        // again, but once on the second strip, where it stays set.
        ClickItemAt(t.hwnd, CTempoDlg::kBeatStrip, cell(beat, 6), beat.top + 5);
        ClickItemAt(t.hwnd, CTempoDlg::kBeatStrip, cell(beat, 6), beat.top + 5);
        ClickItemAt(t.hwnd, CTempoDlg::kSecondStrip, cell(second, 6), second.top + 5);
        SetDlgItemText(t.hwnd, CTempoDlg::kNumber, "88");
        EXPECT_EQ(MeasureItemText(t.hwnd, CTempoDlg::kNumberEcho), "88");
        EXPECT_EQ(IsDlgButtonChecked(t.hwnd, CTempoDlg::kAsNotes), BST_CHECKED);
        PressDialogButton(t.hwnd, IDOK);
    });
    CTempoDlg dialog(tempo);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const BYTE flags = tempo->Rec()[TempoRecord::kMarkFlags];
    // The stored note value is one more than the cell's index, so cell 3 is kept as 4.
    EXPECT_EQ(flags >> TempoRecord::kBeatNoteShift, 4); // cell 3
    EXPECT_EQ(flags & TempoRecord::kDottedBeat, 0);     // the dot clicked twice
    const BYTE second = tempo->Rec()[TempoRecord::kSecondFlags];
    EXPECT_NE(second & 0x08, 0); // the second note dotted
    EXPECT_NE(second & 0x04, 0); // note = note
    EXPECT_EQ(tempo->GetValue(), 88);
}

class BarNumberDialog : public MeasureDialogs {
protected:
    void SetUp() override
    {
        MeasureDialogs::SetUp();
        // Has to come before the item is constructed in the buffer, since clearing it afterwards
        // would wipe the object.
        std::memset(m_buffer, 0, sizeof m_buffer);
        m_item = new (m_buffer) CBarNumber;
        BYTE* rec = m_item->Rec();
        // Starts in a mode other than the one the interval test ends in, so that test can tell
        // that the dialog changed it.
        rec[BarNumberRecord::kMode] = BarNumberRecord::kModeSystemStart;
        StoreI16(rec + BarNumberRecord::kYOffset, -480);
        StoreI16(rec + BarNumberRecord::kInterval, 1);
    }
    alignas(8) BYTE m_buffer[256];
    // Points into m_buffer, where the item was built by placement new, so it must not be deleted.
    CBarNumber* m_item { nullptr };
};

TEST_F(BarNumberDialog, TheIntervalIsAtLeastOneAndOnlyForEveryNMeasures)
{
    bool enabledAtSystem = true;
    SetDialogResponder([&](const DialogTurn& t) {
        EXPECT_EQ(MeasureItemText(t.hwnd, CBarNumDlg::kStart), "5"); // measure 5: base 4, start 0
        PressDialogButton(t.hwnd, CBarNumDlg::kSystem);
        enabledAtSystem = IsWindowEnabled(GetDlgItem(t.hwnd, CBarNumDlg::kInterval)) != FALSE;
        // The field was just seen disabled under the system choice. No button but OK is pressed
        // after this, yet the saved mode is every Nth measure, so the typing itself moves the
        // choice. The 0 is stored as 1, the smallest interval.
        SetDlgItemText(t.hwnd, CBarNumDlg::kInterval, "0");
        SetDlgItemText(t.hwnd, CBarNumDlg::kStart, "10");
        PressDialogButton(t.hwnd, IDOK);
    });
    CBarNumDlg dialog(m_item, 4, 2);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(enabledAtSystem);
    const BYTE* rec = m_item->Rec();
    EXPECT_EQ(LoadI16(rec + BarNumberRecord::kInterval), 1);
    EXPECT_EQ(rec[BarNumberRecord::kMode], BarNumberRecord::kModeEveryNth);
    // The dialog shows base + offset + 1, so the typed 10 over a base of 4 is stored as 10 - 4 - 1
    // = 5.
    EXPECT_EQ(LoadI16(rec + BarNumberRecord::kNumberOffset), 5);
    EXPECT_EQ(rec[BarNumberRecord::kStaff], 2);
}

TEST_F(BarNumberDialog, TheSampleDraggedToAnEdgeAlignsThere)
{
    const struct {
        const char* name;
        int toX; // 1 the picker's right edge, -1 its left edge, 0 its middle
        int anchor;
    } cases[] = { { "right", 1, 2 }, { "left", -1, 0 }, { "middle", 0, 1 } };
    for (const auto& c : cases) {
        // The cases share one item, so the options, and with them the alignment left by the case
        // before, are cleared first.
        m_item->SetOptions(0);
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn == 0) {
                const RECT sample = ItemRect(t.hwnd, CBarNumDlg::kSample);
                const RECT picker = ItemRect(t.hwnd, CBarNumDlg::kPicker);
                const POINT from { (sample.left + sample.right) / 2, (sample.top + sample.bottom) / 2 };
                const int centre = (picker.left + picker.right) / 2;
                // Aims 3 pixels inside the picker's edge, or at its middle for the centred case.
                const int x = c.toX > 0 ? picker.right - 3 : c.toX < 0 ? picker.left + 3 : centre;
                // The sample follows the mouse by the distance moved; its centre lands near x.
                const POINT to { from.x + (x - from.x), from.y + 6 };
                ScriptedInput().Drag(t.hwnd, from, to, 6);
                // The dialog is left open after the drag, and OK is pressed in a later turn.
                return;
            }
            PressDialogButton(t.hwnd, IDOK);
        });
        CBarNumDlg dialog(m_item, 0, 0);
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.name;
        EXPECT_EQ(m_item->GetAnchor(), c.anchor) << c.name;
        // Dragged 6 pixels down: 20 units a pixel.
        EXPECT_EQ(LoadI16(m_item->Rec() + BarNumberRecord::kYOffset), -480 + 120) << c.name;
        // Puts the offset back. Otherwise the next case would start from -360 and its 6 pixels
        // would end at -240.
        StoreI16(m_item->Rec() + BarNumberRecord::kYOffset, -480);
    }
}

} // namespace
