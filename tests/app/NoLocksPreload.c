// Preloaded into the real program (LD_PRELOAD) by its process tests: flock on a lock file (a name
// ending in ".lock") under XDG_DATA_HOME fails with ENOLCK, as on a network home whose lock
// service is down. Every other flock is the system's.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int flock(int fd, int operation)
{
    static int (*real)(int, int);
    if (real == NULL) real = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    const char* data = getenv("XDG_DATA_HOME");
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (data != NULL && data[0] != '\0' && n > 0) {
        path[n] = '\0';
        const size_t length = strlen(path);
        if (strncmp(path, data, strlen(data)) == 0 && length > 5 && strcmp(path + length - 5, ".lock") == 0) {
            errno = ENOLCK;
            return -1;
        }
    }
    return real(fd, operation);
}
