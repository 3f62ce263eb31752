#ifndef DUPLIX_DUPLIX_C_H
#define DUPLIX_DUPLIX_C_H
/* The file-copy component for clients in any language: one function per member of the Duplix class and of
 * its error object. Booleans are ints (non-zero is true). Every returned string is a new copy that the
 * caller frees with duplix_free_string. A handle stays valid until it is released. No function fails
 * other than through its result; the reason is in the error object. */

#include <duplix/export.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct duplix duplix;
typedef struct duplix_error duplix_error;

/* The error types. */
enum { DUPLIX_NO_ERROR = 0, DUPLIX_INTERNAL_DLL_ERROR = 1, DUPLIX_WINDOWS_ERROR = 2 };

/* Event handlers, each called with the sink's context; a null handler is skipped. In finished_copying the
 * handler may change *success and *file_size_bytes. */
typedef struct duplix_sink {
    void* context;
    void (*block_written)(void* context, const char* file_name, const char* target_file_name, int32_t bytes_written);
    void (*block_read)(void* context, const char* file_name, const char* target_file_name, int32_t bytes_read);
    void (*finished_copying)(void* context, const char* file_name, const char* target_file_name, int* success,
                             int32_t* file_size_bytes, int32_t bytes_sucessfully_written);
    void (*copy_cancelled)(void* context, const char* file_name);
} duplix_sink;

DUPLIX_API duplix* duplix_create(void);
DUPLIX_API void duplix_release(duplix* object);
DUPLIX_API void duplix_free_string(char* text);

DUPLIX_API duplix_error* duplix_get_error(duplix* object); /* release with duplix_error_release */
DUPLIX_API int duplix_cancelled_copy(duplix* object);
DUPLIX_API int duplix_get_use_gui(duplix* object);
DUPLIX_API void duplix_set_use_gui(duplix* object, int use_gui);
DUPLIX_API char* duplix_current_duplixing(duplix* object);
DUPLIX_API char* duplix_get_source_file_name(duplix* object, int16_t index);
DUPLIX_API char* duplix_get_target_file_name(duplix* object, int16_t index);
DUPLIX_API int16_t duplix_file_count(duplix* object);
DUPLIX_API int duplix_cancel_copying(duplix* object);
DUPLIX_API int duplix_resume_copying(duplix* object);
DUPLIX_API int duplix_copy_file(duplix* object, const char* file_name, const char* target_file_name,
                                int overwrite_existing, int first_file, int last_file);
DUPLIX_API int duplix_clear_all_files(duplix* object);
/* file_ref: a source path, or a text that reads as a number, which names the pair at that index. */
DUPLIX_API int duplix_remove_file(duplix* object, const char* file_ref);
DUPLIX_API int duplix_remove_file_at(duplix* object, int16_t index);
DUPLIX_API int16_t duplix_add_file_to_copy(duplix* object, const char* file_name, const char* target_file_name);
DUPLIX_API int duplix_copy_all_files(duplix* object, int overwrite_existing);
DUPLIX_API int duplix_close_down(duplix* object);

/* Connects a sink (copied); returns the cookie for duplix_unadvise, 0 when sink is null. */
DUPLIX_API uint32_t duplix_advise(duplix* object, const duplix_sink* sink);
DUPLIX_API void duplix_unadvise(duplix* object, uint32_t cookie);

DUPLIX_API void duplix_error_release(duplix_error* error);
DUPLIX_API int32_t duplix_error_type(duplix_error* error);
DUPLIX_API char* duplix_error_description(duplix_error* error);
DUPLIX_API int32_t duplix_error_help_context_id(duplix_error* error);
DUPLIX_API char* duplix_error_help_file(duplix_error* error);
DUPLIX_API int32_t duplix_error_number(duplix_error* error);
DUPLIX_API char* duplix_error_source(duplix_error* error);
DUPLIX_API void duplix_error_set_type(duplix_error* error, int32_t type);
DUPLIX_API int duplix_error_clear(duplix_error* error);

/* The error RaiseCurrent raises, as fields; the strings are freed with duplix_free_string. */
typedef struct duplix_raised_error {
    int32_t number;
    char* source;
    char* description;
    char* help_file;
    uint32_t help_context;
} duplix_raised_error;
/* 1 and the raised error in *raised; 0 when nothing was raised (the reason is recorded). */
DUPLIX_API int duplix_error_raise_current(duplix_error* error, duplix_raised_error* raised);

#ifdef __cplusplus
}
#endif

#endif
