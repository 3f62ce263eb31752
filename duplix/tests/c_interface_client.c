/* A client of the C interface written in C. Each scenario returns NULL when every check holds, else the
 * first check that failed. */

#include <duplix/duplix_c.h>

#include <stdio.h>
#include <string.h>

/* Returns the failed condition's own source text, so the C++ test can print which check failed;
   the do/while makes the macro act as one statement. */
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            return #condition;                                                                                         \
    } while (0)

/* Frees text whatever the result, so a call can be nested inside CHECK without leaking; a null
   text counts as unequal. */
static int text_is(char* text, const char* expected) {
    const int same = text && strcmp(text, expected) == 0;
    duplix_free_string(text);
    return same;
}

const char* c_client_list(void) {
    duplix* d = duplix_create();
    duplix_error* e = duplix_get_error(d);
    CHECK(duplix_file_count(d) == 0);
    /* Copying a file onto itself is refused with 0 and 0x80040002, the same number copy_test
       builds as componentError(2). */
    CHECK(duplix_add_file_to_copy(d, "a", "a") == 0);
    CHECK(duplix_error_number(e) == (int32_t)0x80040002);
    CHECK(text_is(duplix_error_source(e), "DuplixAddFileToCopy;"));
    CHECK(duplix_error_clear(e));
    /* A successful add returns -1 rather than 1. */
    CHECK(duplix_add_file_to_copy(d, "s0", "t0") == -1);
    CHECK(duplix_add_file_to_copy(d, "s1", "t1") == -1);
    CHECK(duplix_add_file_to_copy(d, "s2", "t2") == -1);
    /* Removing index 0 and then "s2" by name leaves only s1/t1; removing the unknown "s9" fails. */
    CHECK(duplix_remove_file_at(d, 0));
    CHECK(duplix_remove_file(d, "s2"));
    CHECK(!duplix_remove_file(d, "s9"));
    CHECK(duplix_file_count(d) == 1);
    CHECK(text_is(duplix_get_source_file_name(d, 0), "s1"));
    CHECK(text_is(duplix_get_target_file_name(d, 0), "t1"));
    /* An index past the end yields an empty string and records 0x80040007. */
    CHECK(text_is(duplix_get_source_file_name(d, 4), ""));
    CHECK(duplix_error_number(e) == (int32_t)0x80040007);
    CHECK(duplix_get_use_gui(d));
    duplix_set_use_gui(d, 0);
    CHECK(!duplix_get_use_gui(d));

    duplix_raised_error raised;
    /* raise_current fills the struct with strings the caller owns, which the three frees below
       release. */
    CHECK(duplix_error_raise_current(e, &raised));
    CHECK(raised.number == (int32_t)0x80040008);
    /* Only the 44-character prefix is compared, so the description may go on after the file name. */
    CHECK(strncmp(raised.description, "Sonaret Error : Could not remove the file s9", 44) == 0);
    duplix_free_string(raised.source);
    duplix_free_string(raised.description);
    duplix_free_string(raised.help_file);

    duplix_error_release(e);
    CHECK(!duplix_close_down(d));
    duplix_release(d);
    return NULL;
}

/* Counters filled in by the sink callbacks through the context pointer; last_size keeps the size
   passed to the latest finished event. */
struct counts {
    int read, written, finished, cancelled;
    int32_t last_size;
};

static void on_read(void* context, const char* file, const char* target, int32_t bytes) {
    (void)file;
    (void)target;
    (void)bytes;
    ((struct counts*)context)->read++;
}

static void on_written(void* context, const char* file, const char* target, int32_t bytes) {
    (void)file;
    (void)target;
    (void)bytes;
    ((struct counts*)context)->written++;
}

/* size and success arrive by pointer; writing 0 to success rejects a copy even after all its bytes
   were written. */
static void on_finished(void* context, const char* file, const char* target, int* success, int32_t* size,
                        int32_t written) {
    (void)file;
    (void)target;
    (void)written;
    struct counts* c = context;
    c->finished++;
    c->last_size = *size;
    *success = 0; /* the client vetoes every copy */
}

static void on_cancelled(void* context, const char* file) {
    (void)file;
    ((struct counts*)context)->cancelled++;
}

const char* c_client_copy(const char* source, const char* target) {
    duplix* d = duplix_create();
    duplix_set_use_gui(d, 0);
    struct counts c = {0, 0, 0, 0, 0};
    /* Positional initialiser: context, then the written, read, finished and cancelled handlers, in
       the struct's field order. */
    duplix_sink sink = {&c, on_written, on_read, on_finished, on_cancelled};
    const uint32_t cookie = duplix_advise(d, &sink);
    CHECK(cookie != 0);
    CHECK(!duplix_copy_file(d, source, target, 0, 1, 1)); /* vetoed */
    /* 70000 bytes is two blocks (65536 and 4464), hence two reads and two writes before the single
       finished event. */
    CHECK(c.read == 2 && c.written == 2 && c.finished == 1 && c.last_size == 70000);
    /* Cancelling with no copy running still calls on_cancelled once and sets the cancelled flag,
       which resume then clears. */
    CHECK(!duplix_cancel_copying(d));
    CHECK(c.cancelled == 1);
    CHECK(duplix_cancelled_copy(d));
    duplix_unadvise(d, cookie);
    CHECK(!duplix_resume_copying(d));
    CHECK(!duplix_cancelled_copy(d));
    CHECK(duplix_copy_file(d, source, target, 1, 1, 1)); /* no sink now: the overwrite succeeds */
    CHECK(c.finished == 1);
    /* This queues target to source, so the batch would land on the existing source; without
       overwrite it fails with 0x8004000A, the already-exists error. */
    CHECK(duplix_add_file_to_copy(d, target, source) == -1);
    CHECK(!duplix_copy_all_files(d, 0)); /* the source exists and is not overwritten */
    duplix_error* e = duplix_get_error(d);
    CHECK(duplix_error_number(e) == (int32_t)0x8004000A);
    CHECK(duplix_error_type(e) == DUPLIX_INTERNAL_DLL_ERROR);
    duplix_error_release(e);
    CHECK(text_is(duplix_current_duplixing(d), ""));
    CHECK(duplix_clear_all_files(d));
    duplix_close_down(d);
    duplix_release(d);
    return NULL;
}
