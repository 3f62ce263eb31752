/* Symbol visibility of the component runtime and of the component libraries built on it.
 *
 * Every library (libcomlite.so, libduplix.so, libimbrelle.so) is built with hidden symbols; a declaration
 * of a public header that carries the library's API macro (COMLITE_API, DUPLIX_API, IMBRELLE_API) is
 * what the library exports. The build of a library defines its <NAME>_BUILDING; a client defines nothing.
 * Each library's macro is made from the three below, the way this header makes COMLITE_API.
 *
 * The marks are the same on both sides: a client compiled with hidden symbols of its own must still see
 * the library's classes, their type information and their exceptions as the library's. This header is
 * also read by C compilers. */
#ifndef COMLITE_EXPORT_H
#define COMLITE_EXPORT_H

#define COMLITE_DSO_EXPORT __attribute__((visibility("default")))
#define COMLITE_DSO_IMPORT __attribute__((visibility("default")))
#define COMLITE_DSO_LOCAL __attribute__((visibility("hidden")))

#ifdef COMLITE_BUILDING
#define COMLITE_API COMLITE_DSO_EXPORT
#else
#define COMLITE_API COMLITE_DSO_IMPORT
#endif

#endif
