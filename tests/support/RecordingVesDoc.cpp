/*
 * Notes each key and command before the base class acts, so one it refuses is still recorded.
 */
#include "tests/support/RecordingVesDoc.h"

IMPLEMENT_DYNCREATE(CRecordingVesDoc, CVesDoc)

BOOL CRecordingVesDoc::HandleKey(UINT code, UINT flags)
{
    keys.push_back(code);
    return CScoreWindowDoc::HandleKey(code, flags);
}

BOOL CRecordingVesDoc::DoCommand(UINT id)
{
    commands.push_back(id);
    return holdCommands ? TRUE : CScoreWindowDoc::DoCommand(id);
}
