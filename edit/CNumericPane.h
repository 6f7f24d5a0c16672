#pragma once
// A pane that shows one number in a sunken box and edits it in place: a click drags it, typed keys change it
// (status-bar and transport fields build on it and hear of changes and of the end of an entry).

#include <cstddef>
#include <cstdint>

#include "edit/CNumeric.h"
#include "edit/CPane.h"

class CNumericPane : public CPane {
public:
    static constexpr int16_t kSunkenEdge = 10;

    CNumericPane() = default;

    BOOL Create(CWnd* parent, const RECT& rect, int16_t value, int16_t min, int16_t max, const char* minText = nullptr);

    virtual void DrawValue();
    virtual int16_t GetValue();
    virtual void GetText(char* buffer, size_t size);
    virtual void SetValue(int16_t value);
    virtual void SetValueRange(int16_t value, int16_t min, int16_t max);
    virtual void Refresh() {}
    virtual void OnValueChanged() {}
    virtual void OnValueEntered() {}

    void DrawPane(const RECT& update) override;
    void OnClick(int x, int y, UINT flags) override;
    void OnPaneChar(UINT character, UINT flags) override;

    CPaneNumeric& Editor() { return m_editor; }

protected:
    int16_t m_edgeStyle { 0 };
    CPaneNumeric m_editor { this };
};
