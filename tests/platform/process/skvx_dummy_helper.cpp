// A stand-in process for the process and supervisor tests. Tests run copies
// of it under unique names. It records each start beside its own executable
// ("<exe>.starts": pid, then its arguments, tab-separated) and then waits to
// be ended. It ends by itself after a while so a failed test leaves nothing.
#include <climits>
#include <csignal>
#include <fstream>
#include <unistd.h>

int main(int argc, char **argv)
{
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::ofstream starts(std::string(self, static_cast<size_t>(length)) + ".starts", std::ios::app);
        starts << ::getpid();
        for (int i = 1; i < argc; ++i)
            starts << '\t' << argv[i];
        starts << '\n';
    }
    ::alarm(120);
    for (;;)
        ::pause();
}
