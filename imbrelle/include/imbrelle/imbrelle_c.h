/* The image-metadata component for clients in any language: one function per method of
 * imbrelle::ImageMetadata (see <imbrelle/ImageMetadata.h>), with the same results (0 S_OK, 1 S_FALSE,
 * negative on failure). Texts are UTF-8; texts and values returned are freed with imbrelle_free_string
 * and imbrelle_free_value. */
#ifndef IMBRELLE_IMBRELLE_C_H
#define IMBRELLE_IMBRELLE_C_H

#include <imbrelle/export.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ImbrelleImageMetadata ImbrelleImageMetadata;

/* An automation value. vt is 0 (nothing), 2 (16-bit integer), 3 (32-bit integer), 8 (text),
 * 17 (byte) or 0x2000 | elementVt for an array of `count` numbers in `elements`. */
typedef struct ImbrelleValue {
    uint16_t vt;
    uint16_t elementVt;
    int32_t number;
    char* text;
    int32_t count;
    int32_t* elements;
} ImbrelleValue;

IMBRELLE_API ImbrelleImageMetadata* imbrelle_create(void);
IMBRELLE_API void imbrelle_release(ImbrelleImageMetadata* object);
IMBRELLE_API void imbrelle_free_string(char* text);
IMBRELLE_API void imbrelle_free_value(ImbrelleValue* value);
/* The calling thread's error information after a failure (source and description), which is cleared;
 * 0 when there is none. */
IMBRELLE_API int32_t imbrelle_GetErrorInfo(char** source, char** description);

IMBRELLE_API int32_t imbrelle_LoadFile(ImbrelleImageMetadata* object, const char* filename);
IMBRELLE_API int32_t imbrelle_Destroy(ImbrelleImageMetadata* object);
IMBRELLE_API int32_t imbrelle_GetMetadataList(ImbrelleImageMetadata* object, ImbrelleValue* pVariant);
IMBRELLE_API int32_t imbrelle_GetMetadata(ImbrelleImageMetadata* object, int32_t id, ImbrelleValue* pVariant);
IMBRELLE_API int32_t imbrelle_GetMetadataType(ImbrelleImageMetadata* object, int32_t id, int32_t* pVal);
IMBRELLE_API int32_t imbrelle_GetMetadataLength(ImbrelleImageMetadata* object, int32_t id, int32_t* pVal);
IMBRELLE_API int32_t imbrelle_GetMetadataCount(ImbrelleImageMetadata* object, int32_t* pVal);
IMBRELLE_API int32_t imbrelle_LoadHTTP(ImbrelleImageMetadata* object, const char* url);
IMBRELLE_API int32_t imbrelle_GetMetadataName(ImbrelleImageMetadata* object, int32_t id, char** metadataName);
IMBRELLE_API int32_t imbrelle_SaveThumbnailPNG(ImbrelleImageMetadata* object, int32_t w, int32_t h,
                                               const char* filename);
IMBRELLE_API int32_t imbrelle_SaveThumbnailJpeg(ImbrelleImageMetadata* object, int32_t w, int32_t h,
                                                const char* filename);
IMBRELLE_API int32_t imbrelle_GetWidth(ImbrelleImageMetadata* object, int32_t* width);
IMBRELLE_API int32_t imbrelle_GetHeight(ImbrelleImageMetadata* object, int32_t* height);
IMBRELLE_API int32_t imbrelle_SetMetadata(ImbrelleImageMetadata* object, int32_t id, const ImbrelleValue* metadata,
                                          int32_t typeMetadata, int32_t lengthMetadata);
IMBRELLE_API int32_t imbrelle_RemoveMetadata(ImbrelleImageMetadata* object, int32_t id);
IMBRELLE_API int32_t imbrelle_RemoveAll(ImbrelleImageMetadata* object);
IMBRELLE_API int32_t imbrelle_ResizeToFit(ImbrelleImageMetadata* object, int32_t w, int32_t h);
IMBRELLE_API int32_t imbrelle_CopyMetadata(ImbrelleImageMetadata* object, int32_t CopyMetadata);
IMBRELLE_API int32_t imbrelle_GetWidthThumb(ImbrelleImageMetadata* object, int32_t* width);
IMBRELLE_API int32_t imbrelle_GetHeightThumb(ImbrelleImageMetadata* object, int32_t* height);
IMBRELLE_API int32_t imbrelle_SetJpegQuality(ImbrelleImageMetadata* object, int32_t quality);

#ifdef __cplusplus
}
#endif

#endif
