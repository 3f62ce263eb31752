// Preloaded into the program by a black-box test: every read lease the program takes is held half a second
// before the call returns, so that a writer the test runs meanwhile surely breaks it while it is held.
// Every other fcntl call passes through unchanged.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <time.h>

typedef int (*FcntlFunction)(int, int, ...);

static int slowed(const char* name, int fd, int cmd, void* arg) {
    // The POSIX way to turn what dlsym gives into a function pointer.
    FcntlFunction next;
    void* symbol = dlsym(RTLD_NEXT, name);
    memcpy(&next, &symbol, sizeof next);
    const int result = next(fd, cmd, arg);
    if (cmd == F_SETLEASE && (long)arg == F_RDLCK && result == 0) {
        const struct timespec half = {0, 500000000};
        nanosleep(&half, NULL);
    }
    return result;
}

int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return slowed("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return slowed("fcntl64", fd, cmd, arg);
}
