#pragma once
// The expression library as a part of the shell: the library part of its kind, which also makes the library what
// the expression palette lists and the expression tool places from, and redraws the palette when a file is loaded.

#include "app/CExprTools.h"
#include "app/CLibraryPart.h"

class CExprLibPart : public CLibraryPart {
public:
    static constexpr const char* kName = "Expression Library";

    CExprLibPart();

    BOOL Create(CFrameWnd* mainFrame) override;
    // The palette goes back to the source it had before.
    void Destroy() override;
    BOOL LoadLibraryFile(const char* path) override;

private:
    ExpressionSource m_previous;
    bool m_installed { false };
};
