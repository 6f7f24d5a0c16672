#include "edit/MeasureDialogs.h"

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/ProgramResources.h"

bool RegisterMeasureDialogs()
{
    // Dialog 274 stands for the whole file: all of its templates are registered together or none is.
    return RegisterDialogFile("measure-dialogs.txt", { 274 });
}

void InvertFrame(const RECT& rect)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    const RECT edges[] = {
        { rect.left, rect.top, rect.right, rect.top + 1 },
        { rect.left, rect.bottom - 1, rect.right, rect.bottom },
        { rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1 },
        { rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1 },
    };
    for (const RECT& edge : edges) {
        artist->InvertRect(edge);
    }
}
