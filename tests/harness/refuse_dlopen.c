/* Preloaded into a program under test: dlopen fails for every library whose name contains the
 * text of KX_REFUSE_DLOPEN, as when that library is not installed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

void* dlopen(const char* file, int mode) {
    static void* (*real)(const char*, int);
    if (!real) real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    const char* refused = getenv("KX_REFUSE_DLOPEN");
    if (file && refused && *refused && strstr(file, refused)) return NULL;
    return real(file, mode);
}
