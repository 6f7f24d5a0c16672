/*
 * Holds the registered host as a plain pointer, without owning it.
 */
#include "InstrMgr/IInstrMgrHostApp.h"

namespace {

IInstrMgrHostApp* g_host = nullptr;

} // namespace

void SetInstrMgrHost(IInstrMgrHostApp* host)
{
    g_host = host;
}

IInstrMgrHostApp* GetInstrMgrHost()
{
    return g_host;
}
