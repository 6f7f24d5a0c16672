#pragma once
// Saves the shared current context (CurrentContext.h) for a scope and puts it back when the scope ends, however it
// ends: by return, by an early return, or by an exception. Code that sets the context to walk systems, measures or
// track measures keeps one of these instead of copying the context by hand.

#include "draw/CurrentContext.h"

class CContextScope {
public:
    CContextScope() : m_saved(Current()) {}
    ~CContextScope()
    {
        if (!m_kept) {
            Current() = m_saved;
        }
    }
    CContextScope(const CContextScope&) = delete;
    CContextScope& operator=(const CContextScope&) = delete;

    // Leaves the context as the scope set it (for an operation whose success is to change it).
    void Keep() { m_kept = true; }
    // The context as it was when the scope began.
    const CurrentContext& Saved() const { return m_saved; }

private:
    CurrentContext m_saved;
    bool m_kept { false };
};
