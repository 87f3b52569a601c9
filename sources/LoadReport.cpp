/*
 * Hands out one shared LoadReport with the base class's own behaviour.
 */
#include "sources/LoadReport.h"

LoadReport& LoadReport::none() {
    static LoadReport unwatched;
    return unwatched;
}
