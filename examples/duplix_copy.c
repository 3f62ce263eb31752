/* A C client of Duplix: copies one file. It links libduplix.so alone.
 *
 *   duplix_copy_c FROM TO */

#include <duplix/duplix_c.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: duplix_copy_c FROM TO\n");
        return 2;
    }
    duplix* object = duplix_create();
    if (!object)
        return 1;
    /* A failure is the function's result; why it failed is in the error object. */
    const int copied = duplix_copy_file(object, argv[1], argv[2], 0, 1, 1);
    if (copied) {
        printf("copied %s to %s\n", argv[1], argv[2]);
    } else {
        duplix_error* error = duplix_get_error(object);
        char* description = error ? duplix_error_description(error) : NULL;
        fprintf(stderr, "duplix_copy_c: %s\n", description ? description : "no error information");
        duplix_free_string(description);
        duplix_error_release(error);
    }
    duplix_close_down(object);
    duplix_release(object);
    return copied ? 0 : 1;
}
