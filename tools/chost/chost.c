/* chost: a host in plain C, with nothing of C++ of its own, as a program of another maker may be.
 * It loads each library named, runs the handheld library's import run once where the library has
 * it (the callbacks registered, flags 0, member 1234: the member's field database opened and
 * closed) and unloads it; twice, and then a third time it loads and runs and ends with the library
 * still loaded, as a host that never unloads does. Prints "<library>: ok" a line, or what the
 * loader said, and exits 1 at the first library that fails. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "transfer/pdabridge/pdabridge_abi.h"

static int32_t Box(const char* caption, const char* text, const char* button1, const char* button2, int32_t a,
                   int32_t b, int32_t c, int32_t d) {
    (void)caption, (void)text, (void)button1, (void)button2, (void)a, (void)b, (void)c, (void)d;
    return 1;
}

static void Log(const char* text, int32_t level) {
    (void)text, (void)level;
}

static void Progress(const char* text, int32_t position, int32_t max) {
    (void)text, (void)position, (void)max;
}

static void RunImport(void* library) {
    kv_AddCallBackMsg addMsg = (kv_AddCallBackMsg)dlsym(library, "AddCallBackMsg");
    kv_AddCallBackLog addLog = (kv_AddCallBackLog)dlsym(library, "AddCallBackLog");
    kv_AddCallBackSP addProgress = (kv_AddCallBackSP)dlsym(library, "AddCallBackSP");
    kv_PDAtoMark run = (kv_PDAtoMark)dlsym(library, "PDAtoMark");
    if (addMsg == NULL || addLog == NULL || addProgress == NULL || run == NULL)
        return;
    addMsg(Box);
    addLog(Log);
    addProgress(Progress);
    kv_short_string user = {3, "PD1"};
    kv_short_string member = {4, "1234"};
    kv_short_string msg;
    memset(&msg, 0, sizeof msg);
    run(&user, &member, 0, 1, &msg, 255);
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (int round = 0; round < 3; ++round) {
            void* library = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
            if (library == NULL) {
                printf("%s: %s\n", argv[i], dlerror());
                return 1;
            }
            RunImport(library);
            if (round < 2 && dlclose(library) != 0) {
                printf("%s: %s\n", argv[i], dlerror());
                return 1;
            }
        }
        printf("%s: ok\n", argv[i]);
        fflush(stdout);
    }
    return 0;
}
