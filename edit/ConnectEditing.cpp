/*
 * Supplies the two functions through which score items reach the editing code: one builds the
 * mouse task for a kind of drag, the other asks the user for trill settings. ConnectEditing
 * installs both with a single SetItemEditing call.
 */
#include "edit/ConnectEditing.h"

#include "edit/CDragAcc.h"
#include "edit/CDragBeam.h"
#include "edit/CDragBeatChart.h"
#include "edit/CDragEnding.h"
#include "edit/CDragMark.h"
#include "edit/CDragNote.h"
#include "edit/CDragPedal.h"
#include "edit/CDragStem.h"
#include "edit/CDragTask.h"
#include "edit/CTrillDlg.h"
#include "platform/commdlg/MessageBox.h"
#include "score/ItemEditing.h"

namespace {

std::unique_ptr<CMouseTask> MakeTask(DragTaskKind kind)
{
    switch (kind) {
    case DragTaskKind::kItem:
        return std::make_unique<CDragTask>();
    case DragTaskKind::kBeatChart:
        return std::make_unique<CDragBeatChart>();
    case DragTaskKind::kPedal:
        return std::make_unique<CDragPedal>();
    case DragTaskKind::kAccidental:
        return std::make_unique<CDragAcc>();
    case DragTaskKind::kMark:
        return std::make_unique<CDragMark>();
    case DragTaskKind::kNote:
        return std::make_unique<CDragNote>();
    case DragTaskKind::kStem:
        return std::make_unique<CDragStem>();
    case DragTaskKind::kEnding:
        return std::make_unique<CDragEnding>();
    case DragTaskKind::kBeam:
        return std::make_unique<CDragBeam>();
    }
    // Reached only by a value outside the kinds handled above; the caller then gets no task.
    return nullptr;
}

bool AskTrillSettings(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst)
{
    // The dialog is not run without its template, so a failed registration reads to the caller
    // like a cancelled dialog.
    if (!CTrillDlg::RegisterTemplate()) {
        return false;
    }
    CTrillDlg dialog(interval, rate, auxiliaryFirst);
    return dialog.DoModal() == IDOK;
}

} // namespace

void ConnectEditing()
{
    SetItemEditing(ItemEditing { MakeTask, AskTrillSettings });
}
