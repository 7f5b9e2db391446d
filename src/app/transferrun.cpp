/*
 * Runs one file transfer without a window, by wiring a protocol engine to a serial port inside the
 * application's event loop. Bytes the engine writes go to the port; bytes read and counts of bytes
 * written go back to the engine. A 20 ms timer ties up the rest: it turns a signal into a cancel
 * and leaves the loop once the engine has finished and the port has drained. The handlers share
 * local variables by reference, so they are valid only while the function runs.
 */
#include "app/transferrun.h"

#include "app/configlocation.h"
#include "base/translation.h"
#include "base/uilanguage.h"
#include "config/myconfigure.h"
#include "serial/serialconnection.h"
#include "transfer/transferkinds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> interrupted{false};

void onInterrupt(int)
{
    // A signal can arrive in the middle of any code, so the handler only sets the flag; the watch
    // timer does the cancelling from the event loop.
    interrupted = true;
}

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

QString progressLine(const TransferProgress &p, qint64 elapsedMs)
{
    // At least 1 ms, so a report at time zero does not divide by zero.
    const double seconds = qMax<qint64>(elapsedMs, 1) / 1000.0;
    const qint64 speed = qint64(p.totalDone / seconds);
    QString line = TransferText::tr("%1：%2 字节，%3 字节/秒，重试 %4 次")
                       .arg(p.fileName)
                       .arg(p.totalDone)
                       .arg(speed)
                       .arg(p.retries);
    // No estimate when the total is unknown, the speed rounds down to 0 (it is the divisor) or
    // more was done than announced. With 50000 of 100000 bytes after 2000 ms, the speed is 25000
    // and 2 seconds remain.
    if (p.totalSize > 0 && speed > 0 && p.totalSize >= p.totalDone)
        line += TransferText::tr("，还需 %1 秒").arg((p.totalSize - p.totalDone) / speed);
    return line;
}

} // namespace

int runTransfer(const StartOptions &options)
{
    TransferProtocol protocol = TransferProtocol::Zmodem;
    parseTransferProtocol(options.protocol, &protocol);
    // The line settings stored last, as the window would open the port with.
    MyConfigure config(configFilePathFor(options));
    // Before the first message is printed, so that a failure to open is already in the chosen
    // language.
    useUiLanguage(chooseUiLanguage(systemLocaleName(), options.language, config.language));
    const PortParams stored = config.spConfig();
    Connection::LineSettings line;
    line.baudRate = stored.baudrate;
    line.dataBits = stored.dataBitCount;
    line.stopBits = stored.stopBitCount;
    line.parity = stored.parity;
    line.flowControl = stored.hwFlowCtr;
    SerialConnection port(options.port, line);
    if (!port.open()) {
        printLine(TransferText::tr("%1打开失败：%2").arg(options.port, port.openFailure()));
        return 1;
    }

    std::unique_ptr<TransferEngine> engine =
        options.sendFiles.isEmpty() ? makeTransferReceiver(protocol, options.receiveFolder)
                                    : makeTransferSender(protocol, options.sendFiles);
    TransferResult result;
    // Stands until the engine finishes, so a loop ended in some other way leaves an error here,
    // not a blank result.
    result.error = TransferError::Timeout;
    bool lost = false;
    QElapsedTimer clock;
    clock.start();
    // Lets the first report through at once: at 0 ms the difference is already 1000, above the 500
    // needed.
    qint64 lastReport = -1000;

    QObject::connect(engine.get(), &TransferEngine::write, &port,
                     [&port](const QByteArray &bytes) { port.write(bytes); });
    QObject::connect(&port, &Connection::bytesWritten, engine.get(),
                     [&engine](qint64 count) { engine->bytesWritten(count); });
    // A serial port reads on a thread of its own: then what came waits in its chunks, and the
    // port itself holds nothing to read.
    QObject::connect(&port, &Connection::readyRead, engine.get(), [&port, &engine] {
        if (!port.readsOnOwnThread()) {
            engine->feed(port.read());
            return;
        }
        for (const Connection::Chunk &chunk : port.takeChunks())
            engine->feed(chunk.bytes);
    });
    QObject::connect(&port, &Connection::lost, engine.get(), [&](const QString &why) {
        printLine(TransferText::tr("连接断开：%1").arg(why));
        // Kept apart from the result, so a lost port gives exit code 1 whatever the engine
        // reports.
        lost = true;
        engine->cancel();
    });
    QObject::connect(engine.get(), &TransferEngine::progressChanged,
                     [&](const TransferProgress &p) {
                         // Twice a second is enough for a person or a log.
                         if (clock.elapsed() - lastReport < 500)
                             return;
                         lastReport = clock.elapsed();
                         printLine(progressLine(p, clock.elapsed()));
                     });
    // Not valid until the engine finishes; the watch timer takes its validity as the sign that the
    // transfer is over.
    QElapsedTimer sinceEnd;
    QObject::connect(engine.get(), &TransferEngine::finished, [&](const TransferResult &r) {
        result = r;
        sinceEnd.start();
    });

    // From here on a signal no longer ends the process by itself; it takes effect at the next tick
    // of the running loop.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (interrupted && !engine->isFinished())
            engine->cancel();
        // What the engine wrote last (its abort, the closing "OO") leaves before the port
        // closes, unless the line has stopped taking anything.
        if (sinceEnd.isValid() && (port.bytesToWrite() == 0 || sinceEnd.elapsed() > 2000))
            QCoreApplication::quit();
    });
    watch.start(20);

    printLine(options.sendFiles.isEmpty()
                  ? TransferText::tr("%1 接收到 %2")
                        .arg(transferProtocolTitle(protocol), options.receiveFolder)
                  : TransferText::tr("%1 发送 %2 个文件")
                        .arg(transferProtocolTitle(protocol))
                        .arg(options.sendFiles.size()));
    // Started after everything is connected, so no early signal is missed. Even a finish inside
    // this call is handled: quitting is left to the timer, which first fires within exec(), where
    // a quit takes effect.
    engine->start();
    QCoreApplication::exec();
    port.close();
    printLine(transferSummary(result, clock.elapsed()));
    return result.ok() && !lost ? 0 : 1;
}
