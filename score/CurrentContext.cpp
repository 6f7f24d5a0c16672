/*
 * Holds the one shared context, built on the first call.
 */
#include "score/CurrentContext.h"

CurrentContext& Current()
{
    static CurrentContext context;
    return context;
}
