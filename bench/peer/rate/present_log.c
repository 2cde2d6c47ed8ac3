/* Preloaded into the engine (LD_PRELOAD) by effect_rate.py: writes the monotonic time of every
 * present to the file named by ZANDREL_PRESENT_LOG, "S ns" for a whole swap and "R ns" for a
 * region copy (glXCopySubBufferMESA, which the engine gets through SDL_GL_GetProcAddress). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static FILE *out;

static void stamp(char kind)
{
    if (!out) {
        const char *path = getenv("ZANDREL_PRESENT_LOG");
        if (!path || !(out = fopen(path, "w"))) return;
        setvbuf(out, NULL, _IOLBF, 0);
    }
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(out, "%c %lld\n", kind, (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}

void SDL_GL_SwapWindow(void *window)
{
    static void (*real)(void *);
    if (!real) real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    stamp('S');
}

typedef void (*CopySubBuffer)(void *, unsigned long, int, int, int, int);
static CopySubBuffer realCopy;

static void copySubBuffer(void *display, unsigned long drawable, int x, int y, int w, int h)
{
    realCopy(display, drawable, x, y, w, h);
    stamp('R');
}

void *SDL_GL_GetProcAddress(const char *name)
{
    static void *(*real)(const char *);
    if (!real) real = (void *(*)(const char *))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
    void *f = real(name);
    if (f && strcmp(name, "glXCopySubBufferMESA") == 0) {
        realCopy = (CopySubBuffer)f;
        return (void *)copySubBuffer;
    }
    return f;
}
