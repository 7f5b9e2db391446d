#pragma once

#include "transfer/receivedfile.h"
#include "transfer/transferengine.h"
#include "transfer/zmodemcodec.h"

#include <QFile>
#include <QStringList>

/**
 * Sends files by ZMODEM: "rz\r" and ZRQINIT wake the receiver, each file goes as ZFILE (name,
 * size, octal modification time and mode, files and bytes left) and then ZDATA frames of
 * 1024-byte sub-packets, streamed with CRC-32 where the receiver offers it, from the offset the
 * receiver names in ZRPOS, so a damaged sub-packet or a resumed file restarts where it must.
 * ZEOF ends a file, ZFIN and "OO" the session. A receiver with a limited buffer gets one
 * acknowledged sub-packet at a time.
 */
class ZmodemSender : public TransferEngine
{
    Q_OBJECT
public:
    explicit ZmodemSender(const QStringList &files, QObject *parent = nullptr);
    void start() override;

protected:
    void received(const char *data, int size) override;
    void timedOut() override;
    void drained() override;
    void release(TransferError error) override;
    QByteArray abortSequence() const override;

private:
    enum class Phase { Idle, WaitInit, WaitPos, Streaming, WaitAck, WaitEofAck, WaitFin };

    void onHeader(const zmodem::Header &h);
    void nextFile();
    void sendFileHeader();
    void startData(qint64 position);
    void fill();
    void sendEof();

    const QStringList paths;
    QFile file;
    zmodem::Reader reader;
    zmodem::Encoder encoder;
    Phase phase = Phase::Idle;
    bool crc32 = false;
    bool segmented = false; // the receiver's buffer is limited: wait for ZACK after each sub-packet
    qint64 position = 0;    // next file byte to go on the line
    qint64 confirmedBefore = 0; // bytes of the files before this one
    qint64 segmentStart = 0;
    qint64 lastRestart = -1;
    qint64 window = 0;     // bytes beyond `acked` the stream may run ahead; 0: no limit
    qint64 acked = 0;      // the receiver's last ZACK, or the last restart
    qint64 sinceAck = 0;   // file bytes since the last ZCRCQ
    QByteArray pendingEnd; // ends a frame cut short by a restart
    int tries = 0;
    int fileIndex = -1;
};

/**
 * Receives ZMODEM into a folder. Each file is stored under the announced name reduced by
 * safeReceivedName(), cut to the announced size and given the announced modification time; it
 * arrives as a ".part" (see ReceivedFile). A damaged sub-packet or header answers with ZRPOS at
 * the last good byte.
 */
class ZmodemReceiver : public TransferEngine
{
    Q_OBJECT
public:
    explicit ZmodemReceiver(const QString &folder, QObject *parent = nullptr);
    void start() override;

protected:
    void received(const char *data, int size) override;
    void timedOut() override;
    void release(TransferError error) override;
    QByteArray abortSequence() const override;

private:
    enum class Phase { Idle, WaitFile, WaitFileInfo, WaitSinit, WaitData, InData, WaitOO };

    void onHeader(const zmodem::Header &h);
    void onSubpacket();
    void openFile(const QByteArray &info);
    void sendInit();
    void sendPos();
    void askRestart();
    void sendHex(const zmodem::Header &h);

    const QString folder;
    ReceivedFile out;
    zmodem::Reader reader;
    Phase phase = Phase::Idle;
    QDateTime modified;
    qint64 announced = -1;
    qint64 offset = 0;         // the stream position: bytes of the file received in order
    bool restartAsked = false; // a ZRPOS went out and its ZDATA has not come yet
    int restartsAsked = 0;
    int tries = 0;
    int os = 0;
};
