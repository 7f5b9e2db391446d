#include "app/processtuning.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limitHeapArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void keepLargeBuffersMapped()
{
#if defined(__GLIBC__)
    // Setting the bounds at all is what stops glibc from moving them. Smaller buffers come and go
    // many times a second under a burst (laying out a long paragraph takes some 140 KiB): mapped
    // anew each time, each cost system calls and fresh pages. The heap keeps up to twice the
    // bound free at its top before it gives memory back, as glibc's own rule has it.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

void skipUnusedGlIntegration()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
#endif
}

void useQtEventLoopInThreads()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsSet("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", QByteArrayLiteral("1"));
#endif
}
