#pragma once

#include "serial/framesplitter.h"
#include "serial/porterrors.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>

class MyConfigure;
class QTimer;

/**
 * Owns one serial port for one open attempt: opens it with the six parameter strings, cuts the
 * received bytes into time-stamped frames and writes what it is given.
 *
 * When the device goes away (a removed adapter, the far end of a pseudo-terminal closed) the worker
 * notices it itself: it hands over the frame it was cutting, closes the port and says so; its
 * thread then has nothing left to wait for.
 *
 * Created on the GUI thread, then moved to the worker thread; use only through queued signals.
 * The port and the idle timer are created in start(), on the worker thread.
 */
class SpWork : public QObject
{
    Q_OBJECT
public:
    static constexpr int IDLE_FLUSH_MS = FrameSplitter::IDLE_FLUSH_MS;

    /** Takes the frame-split interval from config now; stores the port parameters there at open. */
    explicit SpWork(MyConfigure *config, QObject *parent = nullptr);
    ~SpWork() override;

signals:
    /** One non-empty frame, stamped "hh:mm:ss.zzz" (local time when handed over). */
    void newFrame(QString timeStamp, QByteArray frame);
    /** Exactly once per start(): true when the port is open and reading. */
    void openComResult(bool ok);
    /**
     * Just before openComResult(false): why the port did not open, in the words that follow
     * "<port>打开失败：" (see openFailureReason()); empty for a refused parameter.
     */
    void openComFailed(QString reason);
    /**
     * The open port's device went away. Every frame read before is emitted first; the port is
     * closed by then.
     */
    void portLost();

public slots:
    void start(QString comPort = QString(), QString baudrate = QString(),
               QString dataBits = QString(), QString stopBits = QString(),
               QString parity = QString(), QString hwFlowCtr = QString());
    /** Returns 0 when the port is open, -1 otherwise. */
    int32_t openSerialPort(QString serialPortName, QString serialPortBaudRate, QString dataBit,
                           QString stopBit, QString parity, QString flowCtr);
    void newData();
    void writeData(QByteArray data);
    /** Hands over the frame being cut, then closes the port. */
    void closeSp();
    void onFrameTimeoutEnough();
    /** Decimal milliseconds; a text that is not an unsigned 32-bit number sets 0. */
    void onNewSplitterInterval(QString interval);

private:
    void emitFrame(const QByteArray &frame);
    void onPortError(QSerialPort::SerialPortError error);
    bool lineHungUp() const;
    void finishPort();

    OpenFailure openFailure; // why the last open failed
    MyConfigure *config;
    QSerialPort *serialPort = nullptr;
    QTimer *frameTimer = nullptr;
    QElapsedTimer lastChunkTimer; // restarted at every chunk
    qint64 chunkClockMs = 0;      // the splitter's time line: sum of whole-ms gaps between chunks
    FrameSplitter splitter;
};
