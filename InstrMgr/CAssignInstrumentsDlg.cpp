/*
 * Lets the user give one instrument to several port and channel pairs at once. Each row of the
 * left list stands for one pair, numbered port * 16 + channel, and the other methods divide by 16
 * to get the pair back. Choosing an instrument changes the shared assignments at once, not at OK.
 * OnInitDialog therefore records the whole map first, and OnCancel rebuilds it from that record.
 * OnOK has only to write the file, if asked, and report the change.
 */
#include "InstrMgr/CAssignInstrumentsDlg.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CInstrumentTreeDlg.h"
#include "InstrMgr/CListBoxPairLine.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "platform/app/CPaintDC.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Window.h"

namespace {

constexpr const char* kAssignInstrumentsDlgResourceName = "assign-instruments-dialog.txt";
constexpr int kChannels = 16;

constexpr UINT kCloseString = 28009;

// The program as the definitions see it; the name manager when nothing registered itself yet.
IInstrMgrHostApp& Host()
{
    IInstrMgrHostApp* host = GetInstrMgrHost();
    // Either way the caller gets an object it can use without a null test.
    return host != nullptr ? *host : NameMgr();
}

std::string ListText(const CListBox& list, int index)
{
    CString text;
    list.GetText(index, text);
    return static_cast<const char*>(text);
}

// The row of an instrument name, compared exactly (instrument names differ by case too).
int FindExactRow(const CListBox& list, const std::string& name)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (ListText(list, i) == name)
            return i;
    return -1;
}

} // namespace

CAssignInstrumentsDlg::CAssignInstrumentsDlg(int port, int channel, CWnd* parent)
    : CDialog(kTemplateId, parent), m_port(port), m_channel(channel)
{
    RegisterTemplate();
}

CAssignInstrumentsDlg::~CAssignInstrumentsDlg() = default;

bool CAssignInstrumentsDlg::RegisterTemplate()
{
    return RegisterDialogFile(kAssignInstrumentsDlgResourceName, { kTemplateId });
}

void CAssignInstrumentsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, kSaveChanges, m_saveChanges);
}

BOOL CAssignInstrumentsDlg::OnInitDialog()
{
    // The base call comes first, because the list controls must exist before they can be
    // subclassed and filled.
    CDialog::OnInitDialog();
    m_portChannels.SubclassDlgItem(kPortChannels, this);
    m_instruments.SubclassDlgItem(kInstruments, this);

    // Kept by name: Cancel finds each instrument again by its name.
    m_openingMap.clear();
    const InstrumentAssignments& assignments = GetInstrumentAssignments();
    for (int i = 0; i < assignments.GetCount(); ++i) {
        uint32_t key = 0;
        CInstrument* instrument = nullptr;
        // Keys without an instrument are left out, so Cancel restores them as unassigned.
        if (assignments.GetAssocAt(i, &key, &instrument) && instrument != nullptr)
            m_openingMap.push_back(OpeningPair { key, instrument, instrument->GetName() });
    }

    IInstrMgrHostApp& host = Host();
    for (int i = 0; i < host.GetOutPortCount(); ++i) {
        const std::string name = host.GetOutPortName(i);
        for (int channel = 0; channel < kChannels; ++channel) {
            char row[300];
            std::snprintf(row, sizeof row, "%d: %s / %d", i + 1, name.c_str(), channel + 1);
            // Rows go in at their computed index. Port 2, channel 3 lands on row 2 * 16 + 3 = 35
            // and reads "3: name / 4", since both numbers are shown from 1.
            m_portChannels.InsertString(i * kChannels + channel, row);
        }
    }
    FillInstruments();

    const int row = m_port * kChannels + m_channel;
    // A port or channel outside the list opens the dialog with nothing selected.
    if (m_port >= 0 && m_channel >= 0 && m_channel < kChannels && row < m_portChannels.GetCount()) {
        m_portChannels.SetSel(row, TRUE);
        m_portChannels.SetCaretIndex(row);
    }

    m_pairLine =
        std::make_unique<CListBoxPairLine>(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
    m_pairLine->Attach(this, &m_portChannels, &m_instruments);
    UpdateInstrumentSelection();
    if (CWnd* define = GetDlgItem(kDefine))
        define->EnableWindow(m_portChannels.GetCount() > 0 ? TRUE : FALSE);
    return TRUE;
}

void CAssignInstrumentsDlg::FillInstruments()
{
    m_instruments.ResetContent();
    const InstrumentList& instruments = GetInstrumentList();
    for (int i = 0; i < instruments.GetCount(); ++i)
        m_instruments.AddString(instruments.GetAt(i)->GetName().c_str());
}

void CAssignInstrumentsDlg::Define()
{
    CInstrument* chosen = nullptr;
    const int row = m_instruments.GetCurSel();
    // The instrument is looked up by the row's text, not its index, because a list box may sort
    // its rows. With no row chosen the editor opens on null.
    if (row >= 0)
        FindInstrument(GetInstrumentList(), ListText(m_instruments, row), &chosen);
    if (RunInstrumentTreeDlg(chosen, this)) {
        // Drawing is off while the list is refilled, so it does not flicker. The Invalidate
        // afterwards paints the result once.
        m_instruments.SetRedraw(FALSE);
        FillInstruments();
        m_instruments.SetRedraw(TRUE);
        m_instruments.Invalidate();
        // The definitions are saved: leaving no longer undoes anything.
        SetDlgItemText(IDCANCEL, LoadCachedString(kCloseString));
        // Refilling dropped the selection, so it is worked out again from the assignments.
        UpdateInstrumentSelection();
    }
    m_portChannels.SetFocus();
}

std::vector<int> CAssignInstrumentsDlg::SelectedRows() const
{
    const int count = m_portChannels.GetSelCount();
    if (count <= 0)
        return {};
    std::vector<int> rows(static_cast<size_t>(count));
    // Cut to the number of rows actually delivered. An error code below zero gives an empty list.
    rows.resize(static_cast<size_t>(std::max(0, m_portChannels.GetSelItems(count, rows.data()))));
    return rows;
}

void CAssignInstrumentsDlg::InvalidatePairLine()
{
    // May run before the line object is made or without a window, and then does nothing.
    if (!m_pairLine || m_hWnd == nullptr)
        return;
    const RECT gap = m_pairLine->GetRect();
    InvalidateRect(&gap, TRUE);
}

void CAssignInstrumentsDlg::UpdateInstrumentSelection()
{
    const CInstrument* shared = nullptr;
    bool same = true;
    std::vector<int> rows;
    try {
        rows = SelectedRows();
    } catch (const std::bad_alloc&) {
        // Out of memory is treated as no selection, so the instrument list simply shows none.
        rows.clear();
    }
    for (size_t i = 0; i < rows.size() && same; ++i) {
        // Row 35 asks for port 35 / 16 = 2 and channel 35 % 16 = 3. The loop stops at the first
        // instrument that differs from that of the first selected row.
        const CInstrument* instrument = NameMgr().GetAssignedInstrument(rows[i] / kChannels, rows[i] % kChannels);
        if (i == 0)
            shared = instrument;
        else if (instrument != shared)
            same = false;
    }
    // Rows that are all unassigned agree too, but share null, so they clear the selection just as
    // differing rows do.
    const int row = (same && shared != nullptr) ? FindExactRow(m_instruments, shared->GetName()) : -1;
    m_instruments.SetCurSel(row);
    InvalidatePairLine();
}

void CAssignInstrumentsDlg::AssignChosenInstrument()
{
    const int chosen = m_instruments.GetCurSel();
    if (chosen < 0)
        return;
    CInstrument* instrument = nullptr;
    // A name that is no longer in the definitions assigns nothing.
    if (!FindInstrument(GetInstrumentList(), ListText(m_instruments, chosen), &instrument))
        return;
    std::vector<int> rows;
    try {
        rows = SelectedRows();
    } catch (const std::bad_alloc&) {
        // Assigning is something the user asked for, so here a lack of memory is reported before
        // anything has changed.
        Host().ShowMessageBox("Out of memory.");
        return;
    }
    BeginWaitCursor();
    for (int row : rows)
        NameMgr().AssignInstrument(row / kChannels, row % kChannels, instrument);
    EndWaitCursor();
    // Reads the assignments back, so the list and the connecting line show what was really stored.
    UpdateInstrumentSelection();
}

BOOL CAssignInstrumentsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // A nonzero lParam marks a message from a control. Menu and accelerator commands go straight
    // to the base class.
    if (lParam != 0) {
        if (id == kPortChannels && code == LBN_SELCHANGE) {
            UpdateInstrumentSelection();
            return TRUE;
        }
        if (id == kInstruments && code == LBN_SELCHANGE) {
            AssignChosenInstrument();
            return TRUE;
        }
        if (id == kDefine && code == BN_CLICKED) {
            Define();
            return TRUE;
        }
        if (id == kInstruments && code == LBN_DBLCLK) {
            // Posted rather than called, so the dialog closes after the list box has finished with
            // the double click. The message takes the same path as the OK button.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CAssignInstrumentsDlg::OnPaint()
{
    // The paint DC is made even without a line to draw, because making it validates the window.
    // Otherwise paint messages would keep coming.
    CPaintDC dc(this);
    if (m_pairLine)
        m_pairLine->Draw(&dc, &m_portChannels, &m_instruments);
}

void CAssignInstrumentsDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_pairLine.reset();
}

void CAssignInstrumentsDlg::OnOK()
{
    // Fetches the check box into m_saveChanges, and the dialog stays open if that fails.
    if (!UpdateData(TRUE))
        return;
    if (m_saveChanges) {
        const std::string path = UserInstrumentMapPath();
        // A failed write is reported, but the dialog still closes and the assignments hold for
        // this session.
        if (!NameMgr().WriteInstrumentMap(path.c_str())) {
            const std::string text = "The instrument assignments could not be saved in " + path + ".";
            Host().ShowMessageBox(text.c_str());
        }
    }
    Host().OnDefinitionsSaved();
    EndDialog(IDOK);
}

void CAssignInstrumentsDlg::OnCancel()
{
    InstrumentAssignments& assignments = GetInstrumentAssignments();
    // Emptied first, so pairs assigned since the dialog opened do not survive the restore.
    assignments.RemoveAll();
    const InstrumentList& instruments = GetInstrumentList();
    for (const OpeningPair& pair : m_openingMap) {
        // By name (an imported instrument replaces its namesake), else the same instrument under a new name.
        CInstrument* instrument = nullptr;
        if (FindInstrument(instruments, pair.name, &instrument)) {
            assignments.SetAt(pair.key, instrument);
            continue;
        }
        // The saved pointer is only compared with the instruments still in the list, not followed.
        // If neither name nor pointer is found, the pair stays unassigned.
        for (int i = 0; i < instruments.GetCount(); ++i)
            if (instruments.GetAt(i) == pair.instrument)
                assignments.SetAt(pair.key, pair.instrument);
    }
    EndDialog(IDCANCEL);
}

BOOL RunAssignInstrumentsDlg(int port, int channel, CWnd* parent)
{
    if (!InstrumentDefinitionsExist())
        return FALSE;
    CAssignInstrumentsDlg dialog(port, channel, parent);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}
