/*
 * Runs both ends of a stop-and-wait transfer: a new block goes out only after the last one's ACK,
 * and a NAK or silence repeats it. Both ends are state machines driven by received() for bytes and
 * timedOut() for silence, which move phase, reply and re-arm the engine's one timer. The
 * receiver's 'C' or NAK picks CRC-16 or checksum for the sender. YMODEM puts a block 0 with name,
 * size and time before a file and ends the batch with an empty one; XMODEM sends one file's data
 * without either. finish() ends both and calls release(), which deals with a file still open.
 */
#include "transfer/xymodem.h"

#include "transfer/transfercrc.h"

#include <QFileInfo>

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;
constexpr char CPMEOF = 0x1A;

// check points just past the payload: two bytes, high one first, for the CRC, or one byte holding
// the sum modulo 256. 128 bytes of 0x03 add up to 384, kept as 128.
bool checkOk(const char *payload, int size, const char *check, bool crc)
{
    if (crc) {
        const uint16_t value = crc16Xmodem(payload, size);
        return uchar(check[0]) == (value >> 8) && uchar(check[1]) == (value & 0xFF);
    }
    uchar sum = 0;
    for (int i = 0; i < size; ++i)
        sum = uchar(sum + uchar(payload[i]));
    return uchar(check[0]) == sum;
}

} // namespace

// A missing file counts as 0 bytes in totalSize and fails only when openFile() reaches it.
XymodemSender::XymodemSender(TransferProtocol protocol, const QStringList &files, QObject *parent)
    : TransferEngine(parent), protocol(protocol),
      paths(protocol == TransferProtocol::Ymodem ? files : QStringList(files.mid(0, 1)))
{
    state.fileCount = paths.size();
    state.totalSize = 0;
    for (const QString &path : paths)
        state.totalSize += QFileInfo(path).size();
}

void XymodemSender::start()
{
    if (phase != Phase::Idle)
        return;
    state.fileIndex = 0;
    if (paths.isEmpty() || !openFile()) {
        finish(TransferError::FileError);
        return;
    }
    phase = Phase::WaitStart;
    arm(time.startMs);
}

bool XymodemSender::openFile()
{
    file.close();
    file.setFileName(paths.value(state.fileIndex));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    state.fileName = QFileInfo(file.fileName()).fileName();
    state.fileSize = file.size();
    state.fileDone = 0;
    offset = 0;
    tries = naks = 0;
    reportProgress();
    return true;
}

void XymodemSender::received(const char *data, int size)
{
    for (int i = 0; i < size && !isFinished(); ++i)
        answer(data[i]);
}

// For YMODEM the phases run WaitStart, WaitHeaderAck, WaitDataStart, WaitBlockAck while there is
// data, WaitEotAck and back to WaitStart. XMODEM goes from WaitStart straight to the data and
// stops after the EOT. A byte that means nothing in the current phase is ignored.
void XymodemSender::answer(char c)
{
    if (c == CAN) {
        // Two in a row: one alone may be noise.
        if (++cans >= 2)
            finish(TransferError::RemoteCancelled);
        return;
    }
    cans = 0;
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::WaitStart:
    case Phase::WaitDataStart:
        if (c != 'C' && c != NAK)
            return;
        crc = c == 'C';
        tries = naks = 0;
        if (phase == Phase::WaitStart && protocol == TransferProtocol::Ymodem) {
            sendHeader();
        } else {
            number = 1;
            sendBlock();
        }
        break;
    case Phase::WaitHeaderAck:
        if (c == ACK) {
            tries = naks = 0;
            if (endOfBatch) {
                finish(TransferError::None);
                return;
            }
            phase = Phase::WaitDataStart;
            arm(time.replyMs);
        } else if (c == NAK) {
            retry(true);
        }
        break;
    case Phase::WaitBlockAck:
        if (c == ACK) {
            tries = naks = 0;
            const qint64 before = offset;
            // The last block may carry padding, so the offset stops at the file size: in a
            // 1000-byte file, 896 + 128 becomes 1000 and totalDone grows by 104.
            offset = qMin(offset + blockSize, file.size());
            state.fileDone = offset;
            state.totalDone += offset - before;
            number = (number + 1) & 0xFF;
            reportProgress();
            // The report may have cancelled the transfer.
            if (!isFinished())
                sendBlock();
        } else if (c == NAK) {
            retry(true);
        }
        break;
    case Phase::WaitEotAck:
        if (c == ACK) {
            result.files << file.fileName();
            file.close();
            if (protocol != TransferProtocol::Ymodem) {
                finish(TransferError::None);
                return;
            }
            ++state.fileIndex;
            if (state.fileIndex < paths.size() && !openFile()) {
                finish(TransferError::FileError, true);
                return;
            }
            tries = naks = 0;
            phase = Phase::WaitStart;
            arm(time.replyMs);
        } else if (c == NAK) {
            // The protocol's receivers refuse the first EOT, in case it was noise.
            sendEot();
        }
        break;
    }
}

// Builds marker, number, its complement, padded payload and check. Block 1 begins 01 01 FE in
// hexadecimal with 128 bytes of payload, and 02 01 FE with 1024.
QByteArray XymodemSender::frame(int blockNumber, const QByteArray &payload, int size,
                                char pad) const
{
    QByteArray b;
    b.reserve(size + 5);
    b.append(size == 1024 ? STX : SOH);
    b.append(char(blockNumber));
    b.append(char(255 - blockNumber));
    b.append(payload);
    b.append(size - payload.size(), pad);
    const char *body = b.constData() + 3;
    if (crc) {
        const uint16_t value = crc16Xmodem(body, size);
        b.append(char(value >> 8));
        b.append(char(value & 0xFF));
    } else {
        uchar sum = 0;
        for (int i = 0; i < size; ++i)
            sum = uchar(sum + uchar(body[i]));
        b.append(char(sum));
    }
    return b;
}

void XymodemSender::sendHeader()
{
    QByteArray info;
    endOfBatch = state.fileIndex >= paths.size();
    if (!endOfBatch) {
        const QFileInfo fi(file.fileName());
        // Name, NUL, then decimal size and octal modification time (seconds since 1970, UTC).
        info = fi.fileName().toUtf8();
        info.append('\0');
        info.append(QByteArray::number(fi.size()));
        info.append(' ');
        info.append(QByteArray::number(fi.lastModified().toSecsSinceEpoch(), 8));
    }
    number = 0;
    // Below 128 bytes at least one NUL of padding ends the text; 128 or more goes into a 1024-byte
    // block.
    last = frame(0, info, info.size() < 128 ? 128 : 1024, '\0');
    blockSize = 0;
    phase = Phase::WaitHeaderAck;
    send(last);
    arm(closing() ? time.endMs : time.replyMs);
}

void XymodemSender::sendBlock()
{
    const qint64 left = file.size() - offset;
    if (left <= 0) {
        sendEot();
        return;
    }
    // Up to 896 bytes fit in seven small blocks, which need less padding than one of 1024. With
    // CRC, a 1500-byte file goes as one block of 1024 and four of 128 for the remaining 476.
    const bool big = crc && protocol != TransferProtocol::Xmodem && left > 896;
    blockSize = big ? 1024 : 128;
    if (!file.seek(offset)) {
        finish(TransferError::FileError, true);
        return;
    }
    const QByteArray payload = file.read(qMin<qint64>(blockSize, left));
    if (payload.size() != qMin<qint64>(blockSize, left)) {
        finish(TransferError::FileError, true);
        return;
    }
    last = frame(number, payload, blockSize, CPMEOF);
    phase = Phase::WaitBlockAck;
    send(last);
    arm(time.replyMs);
}

// Serves the first EOT and its repeats. The old phase tells them apart, so it must be read before
// it is set; only a repeat counts towards retryLimit.
void XymodemSender::sendEot()
{
    last = QByteArray(1, EOT);
    if (phase != Phase::WaitEotAck)
        tries = naks = 0;
    else if (++tries > time.retryLimit) {
        finish(TransferError::TooManyRetries, true);
        return;
    }
    phase = Phase::WaitEotAck;
    send(last);
    arm(closing() ? time.endMs : time.replyMs);
}

// True while only the final answer is missing, the data blocks being confirmed already. The wait
// is then endMs, and timedOut() may end in success.
bool XymodemSender::closing() const
{
    return (phase == Phase::WaitEotAck && protocol != TransferProtocol::Ymodem)
           || (phase == Phase::WaitHeaderAck && endOfBatch);
}

// Sends the last frame again unchanged. With retryLimit 10 it goes out ten more times and the
// eleventh failure ends the transfer: as TooManyRetries if a NAK came since tries was last reset,
// as Timeout if there was only silence.
void XymodemSender::retry(bool nak)
{
    if (nak)
        ++naks;
    ++state.retries;
    if (++tries > time.retryLimit) {
        finish(naks > 0 ? TransferError::TooManyRetries : TransferError::Timeout, true);
        return;
    }
    send(last);
    arm(closing() ? time.endMs : time.replyMs);
}

void XymodemSender::timedOut()
{
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::WaitStart:
    case Phase::WaitDataStart:
        // The wait for the very first start is a single startMs. Later waits run in steps of
        // replyMs up to retryLimit and send nothing, because the next move is the receiver's.
        if (phase == Phase::WaitStart && state.fileIndex == 0) {
            finish(TransferError::Timeout, true);
        } else if (++tries > time.retryLimit) {
            finish(TransferError::Timeout, true);
        } else {
            arm(time.replyMs);
        }
        break;
    default:
        // silentEnds grows only in a closing phase. With endTries 2, the first silence repeats the
        // EOT or the empty header and the second ends the transfer as done.
        if (closing() && ++silentEnds >= time.endTries) {
            // The missing ACK would have added this file; YMODEM files were added as their EOTs
            // were acknowledged.
            if (phase == Phase::WaitEotAck)
                result.files << file.fileName();
            result.endUnconfirmed = true;
            finish(TransferError::None);
        } else if (phase == Phase::WaitEotAck) {
            sendEot();
        } else {
            retry(false);
        }
        break;
    }
}

bool XymodemSender::asksAfterCancel(const char *data, int size) const
{
    for (int i = 0; i < size; ++i) {
        if (data[i] == NAK || data[i] == 'C')
            return true;
    }
    return false;
}

void XymodemSender::release(TransferError error)
{
    Q_UNUSED(error)
    file.close();
}

// ---------------------------------------------------------------------------------------------

XymodemReceiver::XymodemReceiver(TransferProtocol protocol, const QString &folder,
                                 const QString &xmodemName, QObject *parent)
    : TransferEngine(parent), ymodem(protocol == TransferProtocol::Ymodem), folder(folder),
      xmodemName(xmodemName)
{
}

// XMODEM announces no name, so its file is opened before the first request and its blocks count
// from 1. YMODEM opens files in header() and expects block 0 first.
void XymodemReceiver::start()
{
    if (phase != Phase::Idle)
        return;
    if (ymodem) {
        crc = true;
        wantHeader = true;
        expected = 0;
    } else {
        if (!out.open(folder, safeReceivedName(xmodemName.toUtf8()))) {
            finish(TransferError::FileError);
            return;
        }
        state.fileName = xmodemName;
        state.fileCount = 1;
        expected = 1;
    }
    phase = Phase::Starting;
    ask();
}

void XymodemReceiver::reply(char c)
{
    send(QByteArray(1, c));
}

void XymodemReceiver::ask()
{
    reply(crc ? 'C' : NAK);
    arm(phase == Phase::Starting ? time.startRetryMs : time.replyMs);
}

void XymodemReceiver::received(const char *data, int size)
{
    if (phase == Phase::Purging) {
        // Each arrival restarts the wait, so the NAK goes out only after purgeMs of quiet.
        arm(time.purgeMs);
        return;
    }
    buffer.append(data, size);
    int pos = 0;
    while (pos < buffer.size() && !isFinished() && phase != Phase::Purging) {
        const char c = buffer.at(pos);
        if (c == SOH || c == STX) {
            // A block is handled only whole: 132 bytes for 128 with a checksum, 1029 for 1024 with
            // CRC. A partial one stays in buffer for the next call.
            const int need = 3 + (c == STX ? 1024 : 128) + (crc ? 2 : 1);
            if (buffer.size() - pos < need)
                break;
            cans = 0;
            block(buffer.mid(pos, need));
            pos += need;
        } else if (c == EOT) {
            cans = 0;
            ++pos;
            eot();
        } else if (c == CAN) {
            ++pos;
            if (++cans >= 2)
                finish(TransferError::RemoteCancelled);
        } else {
            // Noise between blocks.
            cans = 0;
            ++pos;
        }
    }
    buffer.remove(0, pos);
    if (phase == Phase::Purging) {
        buffer.clear();
        arm(time.purgeMs);
    }
}

void XymodemReceiver::block(const QByteArray &b)
{
    const int size = b.size() - 3 - (crc ? 2 : 1);
    const int no = uchar(b.at(1));
    if ((no ^ uchar(b.at(2))) != 0xFF
        || !checkOk(b.constData() + 3, size, b.constData() + 3 + size, crc)) {
        damaged();
        return;
    }
    const char *payload = b.constData() + 3;
    if (wantHeader) {
        if (no != 0) {
            finish(TransferError::ProtocolError, true);
            return;
        }
        phase = Phase::Receiving;
        header(QByteArray(payload, size));
        return;
    }
    if (ymodem && no == 0 && expected == 1) {
        // Our answer to block 0 was lost.
        reply(ACK);
        ask();
        return;
    }
    // The sender missed our ACK and repeated the block, so it is acknowledged again but not
    // written. When expected is 0, this is block 255.
    if (no == ((expected - 1) & 0xFF)) {
        reply(ACK);
        arm(time.replyMs);
        return;
    }
    if (no != expected) {
        finish(TransferError::ProtocolError, true);
        return;
    }
    phase = Phase::Receiving;
    qint64 take = size;
    // Cuts the padding off: with 1500 announced and 1024 stored, a 1024-byte block yields 476.
    // Past the end take is 0, which write() accepts.
    if (announced >= 0)
        take = qBound(qint64(0), announced - out.size(), qint64(size));
    if (!out.write(payload, take)) {
        finish(TransferError::FileError, true);
        return;
    }
    expected = (expected + 1) & 0xFF;
    tries = 0;
    sawEot = false;
    state.fileDone += take;
    state.totalDone += take;
    reply(ACK);
    arm(time.replyMs);
    reportProgress();
}

void XymodemReceiver::header(const QByteArray &payload)
{
    const int nul = payload.indexOf('\0');
    const QByteArray name = payload.left(nul < 0 ? payload.size() : nul);
    if (name.isEmpty()) {
        reply(ACK);
        finish(TransferError::None);
        return;
    }
    // The fields end at the next NUL: "1500 17" gives size 1500 and, read as octal, time 15.
    const QList<QByteArray> fields = payload.mid(nul + 1).split('\0').value(0).split(' ');
    bool ok = false;
    announced = fields.value(0).toLongLong(&ok);
    // -1 makes block() keep whole payloads and eot() skip the length check.
    if (!ok || announced < 0)
        announced = -1;
    const qint64 secs = fields.value(1).toLongLong(&ok, 8);
    modified = ok && secs > 0 ? QDateTime::fromSecsSinceEpoch(secs) : QDateTime();
    const QString stored = safeReceivedName(name);
    if (!out.open(folder, stored)) {
        finish(TransferError::FileError, true);
        return;
    }
    if (!result.files.isEmpty() || state.fileDone > 0)
        ++state.fileIndex;
    state.fileName = stored;
    state.fileSize = announced;
    state.fileDone = 0;
    wantHeader = false;
    expected = 1;
    tries = 0;
    sawEot = false;
    reportProgress();
    // The ACK closes the header exchange, and the 'C' from ask() starts the data.
    reply(ACK);
    ask();
}

void XymodemReceiver::eot()
{
    if (wantHeader) {
        // The sender missed our acknowledgement of its last EOT.
        if (ymodem && phase == Phase::Receiving) {
            reply(ACK);
            ask();
        }
        return;
    }
    if (!sawEot) {
        // A lone EOT may be noise: a real one comes again.
        sawEot = true;
        reply(NAK);
        arm(time.replyMs);
        return;
    }
    sawEot = false;
    const bool sizeKnown = announced >= 0;
    if (sizeKnown && out.size() < announced) {
        finish(TransferError::ProtocolError, true);
        return;
    }
    // Committed before the ACK, so the sender hears of success only once the file has its final
    // name.
    const QString path = out.commit(modified);
    if (path.isEmpty()) {
        finish(TransferError::FileError, true);
        return;
    }
    result.files << path;
    reply(ACK);
    if (!ymodem) {
        // XMODEM gives no size: 130 bytes sent in 128-byte blocks are stored as 256.
        result.paddingKept = true;
        finish(TransferError::None);
        return;
    }
    wantHeader = true;
    expected = 0;
    announced = -1;
    modified = QDateTime();
    ask();
}

// On return received() sees Purging, drops its buffer and arms purgeMs; timedOut() then sends the
// NAK.
void XymodemReceiver::damaged()
{
    ++state.retries;
    if (++tries > time.retryLimit) {
        finish(TransferError::TooManyRetries, true);
        return;
    }
    // Whatever is still coming of the damaged block must pass before the NAK, or its rest
    // could be taken for a block of its own.
    phase = Phase::Purging;
}

void XymodemReceiver::timedOut()
{
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::Purging:
        phase = Phase::Receiving;
        buffer.clear();
        reply(NAK);
        arm(time.replyMs);
        break;
    case Phase::Starting:
        // An XMODEM sender that does not answer 'C' may only know the checksum.
        if (++startTries * time.startRetryMs >= time.startMs) {
            finish(TransferError::Timeout, true);
            return;
        }
        // Three unanswered 'C's, nine seconds at the default times, turn the request into a NAK.
        if (!ymodem && crc && startTries >= 3)
            crc = false;
        ask();
        break;
    case Phase::Receiving:
        // A half-received block left here would swallow the start of its repeat.
        buffer.clear();
        ++state.retries;
        if (++tries > time.retryLimit) {
            finish(TransferError::Timeout, true);
            return;
        }
        if (wantHeader)
            ask();
        else {
            reply(NAK);
            arm(time.replyMs);
        }
        break;
    }
}

// After a success commit() has already closed the file. Otherwise abandon() closes it here, so
// finish() has the ".part" path before it emits finished().
void XymodemReceiver::release(TransferError error)
{
    if (error != TransferError::None)
        result.partialFile = out.abandon();
}
