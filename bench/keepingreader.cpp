// The line's own limit for a reader that keeps what it reads: a bare blocking reader of a tty,
// like `cat PORT > /dev/null`, that copies every byte it reads into a ByteQueue (the memory
// blocks the receive path fills) and keeps them until it ends.
//
//   bench_keepingreader PORT        (set the port raw first; stop it with SIGTERM or SIGINT)
//
// bench/keepinglimit.py runs it on the peer harness's line, beside the harness's bare reader in
// the same run: the difference between the two drain times is what holding the bytes alone costs
// on the machine, before anything is cut, indexed or shown. On stopping it prints the bytes it
// kept to stderr.

#include "serial/bytequeue.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_NOCTTY);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    // Without SA_RESTART, so that the signal ends a read that is waiting.
    struct sigaction stop = {};
    stop.sa_handler = requestStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    ByteQueue kept; // the blocks the receive path's inbox fills
    std::vector<char> buffer(64 * 1024);
    while (!stopRequested) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        kept.append(buffer.data(), n);
    }
    ::close(fd);
    std::fprintf(stderr, "kept %lld bytes\n", static_cast<long long>(kept.size()));
    return 0;
}
