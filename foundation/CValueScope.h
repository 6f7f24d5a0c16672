#pragma once
// Saves a shared variable (a program-wide switch, a flag record) for a scope, optionally gives it a value for the
// scope, and puts the saved value back when the scope ends, however it ends.
//
//     CValueScope keep(g_keepAccidentalOffsets, true);   // on until the scope ends
//     CValueScope saved(GetDrawFlags());                 // whatever the scope changes comes back

#include <utility>

template <class T> class CValueScope {
public:
    explicit CValueScope(T& variable) : m_variable(variable), m_saved(variable) {}
    CValueScope(T& variable, T value) : m_variable(variable), m_saved(variable) { m_variable = std::move(value); }
    ~CValueScope() { m_variable = m_saved; }
    CValueScope(const CValueScope&) = delete;
    CValueScope& operator=(const CValueScope&) = delete;

    const T& Saved() const { return m_saved; }

private:
    T& m_variable;
    T m_saved;
};
