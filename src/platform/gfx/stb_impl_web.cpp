// The stb libraries' code for the web build. Natively it comes prebuilt
// with Debian's stb package; the web build compiles it here once, for the
// drawing (images, PNG writing, fonts) and for sound (Ogg Vorbis).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_vorbis.h>
