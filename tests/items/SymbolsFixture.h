#pragma once
// The symbol tests' page: the twelve-measure score, a symbol put into the first track's second measure, and any
// dialog answer a test set taken away when it ends.
#include "items/CSymbol.h"
#include "platform/dlg/CDialog.h"
#include "tests/items/ItemPageTest.h"

class Symbols : public ItemPageTest {
protected:
    void TearDown() override
    {
        SetDialogResponder({});
        ItemPageTest::TearDown();
    }
    CSymbol* PutSymbol(const fixture::Bytes& b) { return Put<CSymbol>(0, 1, b); }
};
