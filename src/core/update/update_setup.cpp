/*
 * Holds the one UpdateSetup of the run, built on first use with the build's public key.
 */
#include "update_setup.h"

#ifndef PATHWEND_UPDATE_PUBLIC_KEY
#define PATHWEND_UPDATE_PUBLIC_KEY ""
#endif

namespace pw {

UpdateSetup &UpdateSetup::current()
{
    static UpdateSetup s{{}, {}, QByteArrayLiteral(PATHWEND_UPDATE_PUBLIC_KEY)};
    return s;
}

} // namespace pw
