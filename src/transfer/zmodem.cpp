#include "transfer/zmodem.h"

#include "transfer/transfercrc.h"

#include <QFileInfo>

using namespace zmodem;

namespace {

constexpr int SUBPACKET = 1024;
// Bytes the sender lets wait in the connection's queue: enough to keep the line busy, little
// enough that a ZRPOS is obeyed soon.
constexpr qint64 WINDOW = 32 * 1024;
constexpr int FIN_TRIES = 3;
// After the first damaged sub-packet the line is known to be noisy, and the stream goes on in
// a window: no more than this many bytes beyond the receiver's last ZACK, asked for by ZCRCQ
// every quarter of it. Unwindowed, everything the line holds between us and the receiver
// (our queue, the driver's and any relay's buffers) reaches it as garbage after each of its
// ZRPOS; past its garbage limit (about 1400 bytes plus its line's rate) it repeats the ZRPOS,
// each repeat restarts us into the good data behind the first restart, and the receiver runs
// out of retries.
constexpr qint64 NOISY_WINDOW = 8 * 1024;
constexpr int OO_WAIT_MS = 1000;

QByteArray zmodemAbort()
{
    // Eight CANs abort; the backspaces take them off a terminal that shows them.
    return QByteArray(8, '\x18') + QByteArray(10, '\x08');
}

} // namespace

ZmodemSender::ZmodemSender(const QStringList &files, QObject *parent)
    : TransferEngine(parent), paths(files)
{
    state.fileCount = paths.size();
    state.totalSize = 0;
    for (const QString &path : paths)
        state.totalSize += QFileInfo(path).size();
}

QByteArray ZmodemSender::abortSequence() const
{
    return zmodemAbort();
}

void ZmodemSender::start()
{
    if (phase != Phase::Idle)
        return;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isReadable()) {
            finish(TransferError::FileError);
            return;
        }
    }
    phase = Phase::WaitInit;
    // "rz" starts the receiver where a shell reads the line.
    send("rz\r" + Encoder::hexHeader(Header::at(ZRQINIT, 0)));
    arm(time.replyMs);
}

void ZmodemSender::received(const char *data, int size)
{
    int pos = 0;
    while (pos < size && !isFinished()) {
        switch (reader.next(data, size, pos)) {
        case Reader::GotHeader:
            onHeader(reader.header);
            break;
        case Reader::Aborted:
            finish(TransferError::RemoteCancelled);
            return;
        default:
            break;
        }
    }
}

void ZmodemSender::onHeader(const Header &h)
{
    switch (h.type) {
    case ZRINIT:
        if (phase == Phase::WaitInit) {
            crc32 = h.zf0() & CANFC32;
            encoder.setEscapeControls(h.zf0() & ESCCTL);
            segmented = (h.p[0] | h.p[1] << 8) != 0 || !(h.zf0() & CANFDX);
            nextFile();
        } else if (phase == Phase::WaitEofAck) {
            result.files << file.fileName();
            confirmedBefore += file.size();
            state.fileDone = file.size();
            state.totalDone = confirmedBefore;
            reportProgress();
            nextFile();
        }
        // Elsewhere a late repeat of the receiver's greeting.
        break;
    case ZRPOS:
        if (phase == Phase::WaitPos || phase == Phase::Streaming || phase == Phase::WaitAck
            || phase == Phase::WaitEofAck) {
            const qint64 at = h.position();
            if (at > file.size()) {
                finish(TransferError::ProtocolError, true);
                return;
            }
            if (phase != Phase::WaitPos) {
                ++state.retries;
                if (at == lastRestart && ++tries > time.retryLimit) {
                    finish(TransferError::TooManyRetries, true);
                    return;
                }
            }
            // The receiver got further than the last restart: the retries start afresh.
            if (at != lastRestart)
                tries = 0;
            if (phase != Phase::WaitPos && !segmented)
                window = NOISY_WINDOW;
            lastRestart = at;
            startData(at);
        }
        break;
    case ZACK:
        if (phase == Phase::Streaming && window > 0 && h.position() > acked
            && h.position() <= position) {
            // Progress: the retries start afresh, and the window moves on.
            acked = h.position();
            tries = 0;
            fill();
        } else if (phase == Phase::WaitAck && h.position() == position) {
            tries = 0;
            if (position < file.size()) {
                startData(position);
            } else {
                phase = Phase::WaitEofAck;
                sendEof();
            }
        }
        break;
    case ZSKIP:
        if (phase == Phase::WaitPos || phase == Phase::Streaming || phase == Phase::WaitEofAck) {
            confirmedBefore += file.size();
            nextFile();
        }
        break;
    case ZNAK:
        if (phase == Phase::WaitPos)
            sendFileHeader();
        else if (phase == Phase::WaitFin)
            send(Encoder::hexHeader(Header::at(ZFIN, 0)));
        break;
    case ZCRC:
        if (phase == Phase::WaitPos) {
            // The receiver compares a file it has with ours, to resume it.
            file.seek(0);
            uint32_t crc = 0xFFFFFFFFu;
            while (!file.atEnd()) {
                const QByteArray chunk = file.read(1 << 16);
                crc = crc32Update(chunk.constData(), chunk.size(), crc);
            }
            send(Encoder::hexHeader(Header::at(ZCRC, ~crc)));
            arm(time.replyMs);
        }
        break;
    case ZCHALLENGE:
        send(Encoder::hexHeader(Header::at(ZACK, h.position())));
        break;
    case ZFIN:
        if (phase == Phase::WaitFin) {
            send("OO");
            finish(TransferError::None);
        }
        break;
    case ZABORT:
    case ZFERR:
    case ZCAN:
        finish(TransferError::RemoteCancelled);
        break;
    default:
        break;
    }
}

void ZmodemSender::nextFile()
{
    file.close();
    tries = 0;
    lastRestart = -1;
    ++fileIndex;
    if (fileIndex >= paths.size()) {
        phase = Phase::WaitFin;
        send(Encoder::hexHeader(Header::at(ZFIN, 0)));
        arm(time.replyMs);
        return;
    }
    file.setFileName(paths.at(fileIndex));
    if (!file.open(QIODevice::ReadOnly)) {
        finish(TransferError::FileError, true);
        return;
    }
    state.fileIndex = fileIndex;
    state.fileName = QFileInfo(file.fileName()).fileName();
    state.fileSize = file.size();
    state.fileDone = 0;
    reportProgress();
    sendFileHeader();
}

void ZmodemSender::sendFileHeader()
{
    const QFileInfo fi(file.fileName());
    qint64 bytesLeft = 0;
    for (int i = fileIndex; i < paths.size(); ++i)
        bytesLeft += QFileInfo(paths.at(i)).size();
    // Name, NUL, then size, octal time and mode, serial number, files and bytes left.
    QByteArray info = fi.fileName().toUtf8();
    info.append('\0');
    info.append(QByteArray::number(fi.size()) + ' '
                + QByteArray::number(fi.lastModified().toSecsSinceEpoch(), 8) + ' '
                + QByteArray::number(0100000 | (fi.permissions() & QFile::ReadOwner ? 0644 : 0), 8)
                + " 0 " + QByteArray::number(paths.size() - fileIndex) + ' '
                + QByteArray::number(bytesLeft));
    info.append('\0');
    QByteArray frame = encoder.binaryHeader(Header::flags(ZFILE, ZCBIN), crc32);
    encoder.appendSubpacket(frame, info.constData(), info.size(), ZCRCW, crc32);
    phase = Phase::WaitPos;
    send(frame);
    arm(time.replyMs);
}

void ZmodemSender::startData(qint64 at)
{
    // A frame cut short by this restart ends first, so that a receiver still reading it
    // takes the new header as a header.
    if (phase == Phase::Streaming)
        encoder.appendSubpacket(pendingEnd, nullptr, 0, ZCRCE, crc32);
    position = at;
    acked = at;
    sinceAck = 0;
    if (!file.seek(at)) {
        finish(TransferError::FileError, true);
        return;
    }
    state.fileDone = at;
    state.totalDone = confirmedBefore + at;
    reportProgress();
    send(pendingEnd + encoder.binaryHeader(Header::at(ZDATA, uint32_t(at)), crc32));
    pendingEnd.clear();
    phase = Phase::Streaming;
    fill();
}

void ZmodemSender::fill()
{
    if (phase != Phase::Streaming)
        return;
    const qint64 size = file.size();
    QByteArray chunk;
    while (pendingWrite() + chunk.size() < WINDOW) {
        if (window > 0 && position - acked >= window)
            break;
        segmentStart = position;
        const QByteArray data = file.read(qMin<qint64>(SUBPACKET, size - position));
        if (data.size() != qMin<qint64>(SUBPACKET, size - position)) {
            finish(TransferError::FileError, true);
            return;
        }
        position += data.size();
        const bool last = position >= size;
        if (segmented) {
            encoder.appendSubpacket(chunk, data.constData(), data.size(), ZCRCW, crc32);
            phase = Phase::WaitAck;
            break;
        }
        SubpacketEnd end = ZCRCG;
        sinceAck += data.size();
        if (last) {
            end = ZCRCE;
        } else if (window > 0 && sinceAck >= window / 4) {
            end = ZCRCQ;
            sinceAck = 0;
        }
        encoder.appendSubpacket(chunk, data.constData(), data.size(), end, crc32);
        if (last) {
            phase = Phase::WaitEofAck;
            break;
        }
        if (chunk.size() >= 16 * 1024) {
            send(chunk);
            chunk.clear();
        }
    }
    if (segmented) {
        send(chunk);
        arm(time.replyMs);
        return;
    }
    if (phase == Phase::WaitEofAck) {
        send(chunk + encoder.binaryHeader(Header::at(ZEOF, uint32_t(size)), crc32));
        tries = 0;
        arm(time.replyMs);
        return;
    }
    if (!chunk.isEmpty())
        send(chunk);
    // A line that takes nothing for this long is dead.
    arm(time.replyMs);
}

void ZmodemSender::sendEof()
{
    send(encoder.binaryHeader(Header::at(ZEOF, uint32_t(file.size())), crc32));
    arm(time.replyMs);
}

void ZmodemSender::drained()
{
    if (phase == Phase::Streaming) {
        const qint64 before = state.fileDone;
        state.fileDone = qMax<qint64>(0, position - pendingWrite());
        state.totalDone = confirmedBefore + state.fileDone;
        if (state.fileDone / 65536 != before / 65536)
            reportProgress();
        if (!isFinished())
            fill();
    }
}

void ZmodemSender::timedOut()
{
    if (phase == Phase::WaitInit) {
        if (++tries * time.replyMs >= time.startMs) {
            finish(TransferError::Timeout, true);
            return;
        }
        send(Encoder::hexHeader(Header::at(ZRQINIT, 0)));
        arm(time.replyMs);
        return;
    }
    ++state.retries;
    if (++tries > (phase == Phase::WaitFin ? FIN_TRIES : time.retryLimit)) {
        // ZFIN only closes the session: every file was confirmed already.
        finish(phase == Phase::WaitFin ? TransferError::None : TransferError::Timeout, true);
        return;
    }
    switch (phase) {
    case Phase::WaitPos:
        sendFileHeader();
        break;
    case Phase::Streaming:
        if (window == 0) {
            finish(TransferError::Timeout, true);
            return;
        }
        // The window is full and no ZACK came: go on from what the receiver confirmed.
        startData(acked);
        break;
    case Phase::WaitAck:
        startData(segmentStart);
        break;
    case Phase::WaitEofAck:
        sendEof();
        break;
    case Phase::WaitFin:
        send(Encoder::hexHeader(Header::at(ZFIN, 0)));
        arm(time.replyMs);
        break;
    default:
        finish(TransferError::Timeout, true);
        break;
    }
}

void ZmodemSender::release(TransferError error)
{
    Q_UNUSED(error)
    file.close();
}

// ---------------------------------------------------------------------------------------------

ZmodemReceiver::ZmodemReceiver(const QString &folder, QObject *parent)
    : TransferEngine(parent), folder(folder)
{
}

QByteArray ZmodemReceiver::abortSequence() const
{
    return zmodemAbort();
}

void ZmodemReceiver::start()
{
    if (phase != Phase::Idle)
        return;
    sendInit();
}

void ZmodemReceiver::sendHex(const Header &h)
{
    send(Encoder::hexHeader(h));
}

void ZmodemReceiver::sendInit()
{
    phase = Phase::WaitFile;
    reader.hunt();
    // Full duplex, can take data while writing to disk, CRC-32; no buffer limit.
    sendHex(Header::flags(ZRINIT, CANFDX | CANOVIO | CANFC32));
    arm(time.replyMs);
}

void ZmodemReceiver::sendPos()
{
    ++state.retries;
    if (++tries > time.retryLimit) {
        finish(TransferError::TooManyRetries, true);
        return;
    }
    askRestart();
}

void ZmodemReceiver::askRestart()
{
    phase = Phase::WaitData;
    reader.hunt();
    sendHex(Header::at(ZRPOS, uint32_t(offset)));
    restartAsked = true;
    ++restartsAsked;
    arm(time.replyMs);
}

void ZmodemReceiver::received(const char *data, int size)
{
    if (phase == Phase::WaitOO) {
        for (int i = 0; i < size; ++i) {
            if (data[i] == 'O' && ++os >= 2) {
                finish(TransferError::None);
                return;
            }
        }
        return;
    }
    int pos = 0;
    const int restartsBefore = restartsAsked;
    while (pos < size && !isFinished()) {
        switch (reader.next(data, size, pos)) {
        case Reader::NeedMore:
            break;
        case Reader::GotHeader:
            onHeader(reader.header);
            break;
        case Reader::GotSubpacket:
            onSubpacket();
            break;
        case Reader::BadHeader:
        case Reader::BadSubpacket:
            if (phase == Phase::InData || phase == Phase::WaitData)
                sendPos();
            else if (phase == Phase::WaitFileInfo || phase == Phase::WaitFile)
                sendHex(Header::at(ZNAK, 0));
            break;
        case Reader::Aborted:
            finish(TransferError::RemoteCancelled);
            return;
        }
        if (phase == Phase::WaitOO) {
            received(data + pos, size - pos);
            return;
        }
    }
    // The line talks; if it stops in the middle of a frame or before the restart we asked for,
    // the sender waits for an answer to something damaged on the way. The bytes that made us
    // ask for a restart do not count: the sender has yet to hear it.
    if (!isFinished() && restartsAsked == restartsBefore
        && (phase == Phase::InData || (phase == Phase::WaitData && restartAsked)))
        arm(time.stallMs);
}

void ZmodemReceiver::onHeader(const Header &h)
{
    switch (h.type) {
    case ZRQINIT:
        if (phase == Phase::WaitFile)
            sendInit();
        break;
    case ZSINIT:
        phase = Phase::WaitSinit;
        reader.expectSubpackets();
        break;
    case ZFILE:
        phase = Phase::WaitFileInfo;
        reader.expectSubpackets();
        arm(time.replyMs);
        break;
    case ZDATA:
        if (!out.isOpen()) {
            sendInit();
        } else if (h.position() != offset) {
            // Data from before our last ZRPOS, or, with none asked for, a gap: ask for what
            // we need.
            if (!restartAsked)
                sendPos();
        } else {
            phase = Phase::InData;
            restartAsked = false;
            reader.expectSubpackets();
            arm(time.replyMs);
        }
        break;
    case ZEOF:
        if (out.isOpen() && h.position() != offset) {
            // After our ZRPOS, a ZEOF that left before the sender heard it: the restart
            // follows. Without one, a ZDATA header was lost and the sender thinks it is done.
            if (!restartAsked)
                sendPos();
            break;
        }
        if (out.isOpen()) {
            const QString path = out.commit(modified);
            if (path.isEmpty()) {
                finish(TransferError::FileError, true);
                return;
            }
            result.files << path;
            reportProgress();
            sendInit();
        }
        break;
    case ZFIN:
        if (out.isOpen()) {
            finish(TransferError::ProtocolError, true);
            return;
        }
        sendHex(Header::at(ZFIN, 0));
        phase = Phase::WaitOO;
        arm(OO_WAIT_MS);
        break;
    case ZCOMMAND:
        // Commands from the far side are never run.
        sendHex(Header::at(ZCOMPL, 1));
        break;
    case ZABORT:
    case ZFERR:
    case ZCAN:
        finish(TransferError::RemoteCancelled);
        break;
    default:
        break;
    }
}

void ZmodemReceiver::onSubpacket()
{
    switch (phase) {
    case Phase::WaitSinit:
        sendHex(Header::at(ZACK, 0));
        phase = Phase::WaitFile;
        break;
    case Phase::WaitFileInfo:
        openFile(reader.payload);
        break;
    case Phase::InData: {
        const QByteArray &data = reader.payload;
        const qint64 take = announced < 0
                                ? data.size()
                                : qBound(qint64(0), announced - offset, qint64(data.size()));
        if (!out.write(data.constData(), take)) {
            finish(TransferError::FileError, true);
            return;
        }
        offset += data.size();
        tries = 0;
        state.fileDone = qMin(offset, announced < 0 ? offset : announced);
        state.totalDone += take;
        if (reader.end == ZCRCQ || reader.end == ZCRCW)
            sendHex(Header::at(ZACK, uint32_t(offset)));
        if (reader.end == ZCRCE || reader.end == ZCRCW)
            phase = Phase::WaitData;
        if ((offset & 0xFFFF) < uint32_t(data.size()))
            reportProgress();
        arm(time.replyMs);
        break;
    }
    default:
        break;
    }
}

void ZmodemReceiver::openFile(const QByteArray &info)
{
    if (out.isOpen()) {
        // The sender repeated ZFILE: our ZRPOS was lost.
        askRestart();
        return;
    }
    const int nul = info.indexOf('\0');
    const QByteArray name = info.left(nul < 0 ? info.size() : nul);
    const QList<QByteArray> fields = info.mid(nul + 1).split('\0').value(0).split(' ');
    bool ok = false;
    announced = fields.value(0).toLongLong(&ok);
    if (!ok || announced < 0)
        announced = -1;
    const qint64 secs = fields.value(1).toLongLong(&ok, 8);
    modified = ok && secs > 0 ? QDateTime::fromSecsSinceEpoch(secs) : QDateTime();
    const int filesLeft = fields.value(4).toInt(&ok);
    const QString stored = safeReceivedName(name);
    if (!out.open(folder, stored)) {
        finish(TransferError::FileError, true);
        return;
    }
    state.fileIndex = result.files.size();
    if (ok && filesLeft > 0)
        state.fileCount = state.fileIndex + filesLeft;
    const qint64 bytesLeft = fields.value(5).toLongLong(&ok);
    if (ok && bytesLeft >= 0)
        state.totalSize = state.totalDone + bytesLeft;
    state.fileName = stored;
    state.fileSize = announced;
    state.fileDone = 0;
    offset = 0;
    tries = 0;
    reportProgress();
    askRestart();
}

void ZmodemReceiver::timedOut()
{
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::WaitOO:
        finish(TransferError::None);
        break;
    case Phase::WaitData:
    case Phase::InData:
        sendPos();
        break;
    default:
        ++state.retries;
        if (++tries > time.retryLimit) {
            finish(TransferError::Timeout, true);
            return;
        }
        sendInit();
        break;
    }
}

void ZmodemReceiver::release(TransferError error)
{
    if (error != TransferError::None)
        result.partialFile = out.abandon();
}
