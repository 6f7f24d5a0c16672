/*
 * Holds the one shared context and clears it while keeping the artist.
 */
#include "draw/CurrentContext.h"

CurrentContext& Current()
{
    static CurrentContext context;
    return context;
}

void ClearDocumentContext()
{
    CurrentContext& c = Current();
    CArtist* const artist = c.artist;
    c = CurrentContext {};
    c.artist = artist;
}
