/*
 * Takes a list of parts through its life: optional filtering, creation in list order, broadcasts
 * and command routing, then teardown from the back. Two counts steer this. m_created bounds the
 * broadcasts and command calls, so a part whose Create has not succeeded receives none of them,
 * and m_called bounds the teardown. The two lookups search the whole list, whether or not its
 * parts have been made.
 */
#include "app/CShellPart.h"

#include <cstring>

CShellPart* CShellParts::FindLibrary(const std::string& magic) const
{
    // Parts that are no library report an empty magic, so an empty request must match nothing or
    // it would return one of them.
    for (const auto& part : m_parts)
        if (!magic.empty() && part->GetLibraryMagic() == magic)
            return part.get();
    return nullptr;
}

CShellPart* CShellParts::Find(const char* name) const
{
    for (const auto& part : m_parts)
        if (name != nullptr && std::strcmp(part->GetName(), name) == 0)
            return part.get();
    return nullptr;
}

void CShellParts::KeepOnly(const std::function<bool(const CShellPart&)>& keep)
{
    // Both counts are positions in this list, so dropping parts after CreateAll would leave them
    // covering the wrong ones.
    std::erase_if(m_parts, [&](const std::unique_ptr<CShellPart>& part) { return !keep(*part); });
}

BOOL CShellParts::CreateAll(CFrameWnd* mainFrame)
{
    // If the third of four parts fails, m_created stays 2 and m_called is 3: two parts get
    // broadcasts, three get Destroy.
    for (m_created = 0, m_called = 0; m_created < m_parts.size(); ++m_created) {
        ++m_called;
        if (!m_parts[m_created]->Create(mainFrame))
            return FALSE;
    }
    return TRUE;
}

void CShellParts::SetDocument(CVesDoc* doc)
{
    for (size_t i = 0; i < m_created; ++i)
        m_parts[i]->SetDocument(doc);
}

void CShellParts::OnIdle()
{
    for (size_t i = 0; i < m_created; ++i)
        m_parts[i]->OnIdle();
}

void CShellParts::OnToolWindowHint(int kind, int hint)
{
    for (size_t i = 0; i < m_created; ++i)
        m_parts[i]->OnToolWindowHint(kind, hint);
}

BOOL CShellParts::OnToolWindowKey(int kind, UINT character)
{
    for (size_t i = 0; i < m_created; ++i) {
        // The first taker ends the walk, so list order decides who gets a contested key.
        if (m_parts[i]->OnToolWindowKey(kind, character))
            return TRUE;
    }
    return FALSE;
}

void CShellParts::OnLastDocumentClosed()
{
    for (size_t i = 0; i < m_created; ++i)
        m_parts[i]->OnLastDocumentClosed();
}

void CShellParts::DestroyAll()
{
    // A part that failed to be made is taken down as well: it may have made half of itself.
    for (size_t i = m_called; i-- > 0;)
        m_parts[i]->Destroy();
    m_parts.clear();
    m_created = 0;
    m_called = 0;
}

BOOL CShellParts::DoCommand(UINT id)
{
    for (size_t i = 0; i < m_created; ++i)
        if (m_parts[i]->OnCommand(id))
            return TRUE;
    return FALSE;
}

int CShellParts::IsCommandChecked(UINT id) const
{
    // An answer of 0 also ends the search; only a negative one passes the question on.
    for (size_t i = 0; i < m_created; ++i)
        if (const int checked = m_parts[i]->IsCommandChecked(id); checked >= 0)
            return checked;
    return -1;
}
