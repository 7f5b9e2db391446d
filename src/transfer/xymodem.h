#pragma once

#include "transfer/receivedfile.h"
#include "transfer/transferengine.h"

#include <QFile>
#include <QStringList>

/**
 * Sends files by XMODEM, XMODEM-1K or YMODEM. The receiver's first character chooses the check:
 * 'C' for CRC-16, NAK for the one-byte checksum; 1024-byte blocks go only with CRC-16, and the
 * tail of a file goes in 128-byte blocks to pad less. XMODEM sends the first file only; YMODEM
 * sends them all as one batch (name, size and modification time in block 0) and ends the batch
 * with an empty block 0.
 */
class XymodemSender : public TransferEngine
{
    Q_OBJECT
public:
    XymodemSender(TransferProtocol protocol, const QStringList &files, QObject *parent = nullptr);
    void start() override;

protected:
    void received(const char *data, int size) override;
    void timedOut() override;
    void release(TransferError error) override;
    bool answersAfterCancel() const override { return true; }
    bool asksAfterCancel(const char *data, int size) const override;

private:
    enum class Phase { Idle, WaitStart, WaitHeaderAck, WaitDataStart, WaitBlockAck, WaitEotAck };

    void answer(char c);
    bool openFile();
    void sendHeader();
    void sendBlock();
    void sendEot();
    void retry(bool nak);
    bool closing() const;
    QByteArray frame(int number, const QByteArray &payload, int size, char pad) const;

    const TransferProtocol protocol;
    const QStringList paths;
    QFile file;
    Phase phase = Phase::Idle;
    QByteArray last;   // the block on the line, for a resend
    qint64 offset = 0; // file bytes acknowledged
    int blockSize = 0; // payload of the block on the line
    int number = 0;    // its block number
    bool crc = true;
    bool endOfBatch = false;
    int tries = 0;
    int naks = 0;
    int cans = 0;
    int silentEnds = 0;
};

/**
 * Receives by XMODEM (either block size; the file gets `xmodemName`) or YMODEM (one file or a
 * batch, each under the name the sender announced, reduced by safeReceivedName()) into a folder.
 * XMODEM cannot tell where the file ended inside its last block, so what arrives keeps the
 * sender's padding (the result says so); YMODEM files are cut to the announced size and get
 * the announced modification time. Files arrive under ".part" names (see ReceivedFile).
 */
class XymodemReceiver : public TransferEngine
{
    Q_OBJECT
public:
    XymodemReceiver(TransferProtocol protocol, const QString &folder,
                    const QString &xmodemName = QStringLiteral("xmodem.bin"),
                    QObject *parent = nullptr);
    /** XMODEM: ask for the one-byte checksum instead of CRC-16 (an old sender). */
    void setChecksum(bool checksum) { crc = !checksum; }
    void start() override;

protected:
    void received(const char *data, int size) override;
    void timedOut() override;
    void release(TransferError error) override;

private:
    enum class Phase { Idle, Starting, Receiving, Purging };

    void block(const QByteArray &b);
    void header(const QByteArray &payload);
    void eot();
    void damaged();
    void ask();
    void reply(char c);

    const bool ymodem;
    const QString folder;
    const QString xmodemName;
    ReceivedFile out;
    QByteArray buffer;
    QDateTime modified;
    qint64 announced = -1;
    Phase phase = Phase::Idle;
    int expected = 1; // next block number
    bool wantHeader = false;
    bool crc = true;
    bool sawEot = false;
    int startTries = 0;
    int tries = 0;
    int cans = 0;
};
