#pragma once
// Stands where the score view will: installed as a document's repaint target for the life of the scope, it keeps
// every area the document was asked to repaint, in order, and repaints nothing.

#include <vector>

#include "platform/core/CRect.h"
#include "score/RepaintTarget.h"

class CVesDoc;

class RepaintRecorder : public CRepaintTarget {
public:
    struct Area {
        int page { 0 };
        CRect rect;
    };

    explicit RepaintRecorder(CVesDoc& doc);
    ~RepaintRecorder();
    RepaintRecorder(const RepaintRecorder&) = delete;
    RepaintRecorder& operator=(const RepaintRecorder&) = delete;

    void RepaintPageRect(const RECT& rect, int page) override;
    const std::vector<Area>& Areas() const { return m_areas; }
    void Clear() { m_areas.clear(); }

private:
    CVesDoc& m_doc;
    CRepaintTarget* m_previous { nullptr };
    std::vector<Area> m_areas;
};
