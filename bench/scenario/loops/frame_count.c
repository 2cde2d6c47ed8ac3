// Counts the frames the engine draws: the GL device asks for the drawable's size once per frame
// it draws (a frame identical to the one on screen is not drawn and not counted). The count is
// written to $FRAME_COUNT_FILE after each frame. Built and preloaded by measure.sh.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <fcntl.h>

typedef struct SDL_Window SDL_Window;
typedef void (*Real)(SDL_Window*, int*, int*);

static unsigned long frames;
static int fd = -2;

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h)
{
    static Real real;
    if (!real) real = (Real)dlsym(RTLD_NEXT, "SDL_GL_GetDrawableSize");
    real(window, w, h);
    if (fd == -2) {
        const char* path = getenv("FRAME_COUNT_FILE");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (fd < 0) return;
    char text[32];
    int n = snprintf(text, sizeof text, "%020lu\n", ++frames);
    pwrite(fd, text, (size_t)n, 0);
}
