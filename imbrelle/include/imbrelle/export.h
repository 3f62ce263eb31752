/* Symbol visibility of libimbrelle.so, in the scheme of <comlite/export.h>: what the public headers mark
 * IMBRELLE_API is exported; the library's build defines IMBRELLE_BUILDING. */
#ifndef IMBRELLE_EXPORT_H
#define IMBRELLE_EXPORT_H

#include <comlite/export.h>

#ifdef IMBRELLE_BUILDING
#define IMBRELLE_API COMLITE_DSO_EXPORT
#else
#define IMBRELLE_API COMLITE_DSO_IMPORT
#endif

#endif
