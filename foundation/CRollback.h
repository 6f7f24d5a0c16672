#pragma once
// Undoes a half-done step when its scope ends early: the clean-up given to the constructor (free a new block, delete
// a new array) runs when the scope is left by an exception or an early return, and not once Commit has said the
// step is complete. It takes the place of catching everything only to clean up and throw again.
//
//     HGLOBAL block = AllocGlobalBlock(size);
//     CRollback discard([&] { DiscardGlobalBlock(block); });
//     ReadExact(&file, ...);   // may throw: the block is freed
//     discard.Commit();        // the block now belongs to the array

#include <utility>

template <class Cleanup> class CRollback {
public:
    explicit CRollback(Cleanup cleanup) : m_cleanup(std::move(cleanup)) {}
    ~CRollback()
    {
        if (!m_committed) {
            m_cleanup();
        }
    }
    CRollback(const CRollback&) = delete;
    CRollback& operator=(const CRollback&) = delete;

    void Commit() { m_committed = true; }

private:
    Cleanup m_cleanup;
    bool m_committed { false };
};
