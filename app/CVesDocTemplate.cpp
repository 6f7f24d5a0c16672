/*
 * Registers a score document with the base template first and then with the running application,
 * and removes it in the same order; without an application only the base class is told.
 */
#include "app/CVesDocTemplate.h"

#include "app/CVesApp.h"
#include "app/CVesView.h"
#include "app/CVesWnd.h"
#include "score/CVesDoc.h"

CVesDocTemplate::CVesDocTemplate()
    : CMultiDocTemplate(293, RUNTIME_CLASS(CVesDoc), RUNTIME_CLASS(CVesWnd), RUNTIME_CLASS(CVesView))
{
}

void CVesDocTemplate::AddDocument(CDocument* doc)
{
    CMultiDocTemplate::AddDocument(doc);
    if (CVesApp* app = GetVesApp())
        app->AddDocument(doc);
}

void CVesDocTemplate::RemoveDocument(CDocument* doc)
{
    CMultiDocTemplate::RemoveDocument(doc);
    if (CVesApp* app = GetVesApp())
        app->RemoveDocument(doc);
}
