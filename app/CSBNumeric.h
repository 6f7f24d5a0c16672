#pragma once
// A number field of the status bar: the current measure (command 4303) or the current page (4304) of the
// active score. Entering a value moves the insertion cursor there and brings it into view.

#include "edit/CNumericPane.h"
#include "foundation/CommandIds.h"

class CVesDoc;

class CSBNumeric : public CNumericPane {
public:
    static constexpr UINT kMeasureField = Cmd::kCurrentMeasure;
    static constexpr UINT kPageField = Cmd::kCurrentPage;

    CSBNumeric() = default;
    // Creates the field for its command id (which chooses its meaning).
    BOOL CreateField(CWnd* parent, const RECT& rect, UINT commandId);
    void SetDocument(CVesDoc* doc) { m_doc = doc; }
    CVesDoc* GetDocument() const { return m_doc; }
    UINT GetFieldId() const { return m_fieldId; }

    void GetText(char* buffer, size_t size) override;
    void Refresh() override;
    void OnValueEntered() override;

private:
    CVesDoc* m_doc { nullptr };
    UINT m_fieldId { kMeasureField };
};
