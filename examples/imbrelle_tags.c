/* A C client of Imbrelle: prints an image's size and the tag it was made with. A function that fails
 * returns a negative number and leaves its reason for the calling thread, read with imbrelle_GetErrorInfo.
 * It links libimbrelle.so alone.
 *
 *   imbrelle_tags_c IMAGE */

#include <imbrelle/imbrelle_c.h>

#include <stdio.h>

/* The tag id of EquipMake, the camera's maker. */
enum { EQUIP_MAKE = 0x010F };

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: imbrelle_tags_c IMAGE\n");
        return 2;
    }
    ImbrelleImageMetadata* image = imbrelle_create();
    if (!image)
        return 1;
    int32_t width = 0;
    int32_t height = 0;
    ImbrelleValue make = {0, 0, 0, NULL, 0, NULL};
    int ok = imbrelle_LoadFile(image, argv[1]) >= 0 && imbrelle_GetWidth(image, &width) >= 0 &&
             imbrelle_GetHeight(image, &height) >= 0 && imbrelle_GetMetadata(image, EQUIP_MAKE, &make) >= 0;
    if (ok) {
        printf("%s: %d x %d\n", argv[1], (int)width, (int)height);
        /* A tag the image lacks comes back as the text "null". */
        if (make.vt == 8 && make.text)
            printf("EquipMake: %s\n", make.text);
    } else {
        char* description = NULL;
        imbrelle_GetErrorInfo(NULL, &description);
        fprintf(stderr, "%s: %s\n", argv[1], description ? description : "no error information");
        imbrelle_free_string(description);
    }
    imbrelle_free_value(&make);
    imbrelle_release(image);
    return ok ? 0 : 1;
}
