/* Symbol visibility of libduplix.so, in the scheme of <comlite/export.h>: what the public headers mark
 * DUPLIX_API is exported; the library's build defines DUPLIX_BUILDING. */
#ifndef DUPLIX_EXPORT_H
#define DUPLIX_EXPORT_H

#include <comlite/export.h>

#ifdef DUPLIX_BUILDING
#define DUPLIX_API COMLITE_DSO_EXPORT
#else
#define DUPLIX_API COMLITE_DSO_IMPORT
#endif

#endif
