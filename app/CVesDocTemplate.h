#pragma once
// The score document template (resource 293): documents, score windows and score views. It tells the application
// when a score opens and closes, so the application keeps its list of open scores.

#include "platform/app/CDocTemplate.h"

class CVesDocTemplate : public CMultiDocTemplate {
public:
    CVesDocTemplate();
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
};
