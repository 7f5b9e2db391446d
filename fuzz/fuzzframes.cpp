// The receive path before the window: the frame splitter against the rule it states, and the
// inbox against a plain queue. No byte may be lost, doubled or reordered on the way.

#include "fuzzcheck.h"

#include "serial/frameinbox.h"
#include "serial/framesplitter.h"

#include <deque>
#include <limits>

namespace {

// The splitter's rule, stated once more: the buffered bytes become a frame when a chunk comes
// more than the interval after the previous one, or while more than MAX_FRAME_BUFFER bytes wait.
struct SplitterModel
{
    QByteArray pending;
    qint64 last = 0;
    uint32_t interval = 10;

    QByteArray chunk(const QByteArray &bytes, qint64 now)
    {
        QByteArray frame;
        if (!pending.isEmpty()
            && (uint32_t(now - last) > interval
                || pending.size() > FrameSplitter::MAX_FRAME_BUFFER)) {
            frame = pending;
            pending.clear();
        }
        pending += bytes;
        last = now;
        return frame;
    }
};

struct InboxModel
{
    std::deque<Frame> frames;
    qint64 bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    FrameSplitter splitter;
    SplitterModel splitterModel;
    QByteArray sentToSplitter, cameOut;
    qint64 now = 0;

    FrameInbox inbox;
    InboxModel inboxModel;
    int wakeUps = 0;
    QObject::connect(&inbox, &FrameInbox::framesWaiting, [&wakeUps] { ++wakeUps; });
    bool wakeEach = false;
    bool foundEmpty = true;    // the last take found nothing: the next push must signal
    bool emptiedByTake = true; // the last take left nothing behind
    bool wakeAtTake = false;
    quint64 serial = 0;

    for (int steps = 0; !in.atEnd() && steps < 4096; ++steps) {
        switch (in.byte() % 8) {
        case 0:
        case 1: {
            now += in.number(2) % 40;
            const QByteArray chunk =
                patterned(int(in.number(2) % 1500) + 1, serial++ * 256 + in.byte());
            sentToSplitter += chunk;
            const QByteArray frame = splitter.takeChunk(chunk, now);
            FUZZ_CHECK(frame == splitterModel.chunk(chunk, now));
            cameOut += frame;
            FUZZ_CHECK(splitter.pendingSize() == splitterModel.pending.size());
            break;
        }
        case 2: {
            const QByteArray frame = splitter.flush();
            FUZZ_CHECK(frame == splitterModel.pending);
            splitterModel.pending.clear();
            cameOut += frame;
            FUZZ_CHECK(!splitter.hasPending());
            break;
        }
        case 3: {
            // Mostly the settings form's 5 to 100, now and then a hand-edited extreme.
            const uint32_t raw = in.number(4);
            const uint32_t interval = (raw & 0xff000000) == 0xff000000 ? raw : raw % 101;
            splitter.setInterval(interval);
            splitterModel.interval = interval;
            break;
        }
        case 4:
        case 5: {
            // Mostly frames of a few hundred bytes; big ones reach the inbox's byte bound.
            const uint32_t raw = in.number(3);
            const int bytes = int(raw & 0x800000 ? raw % 70000 : raw % 300);
            const qint64 stamp = qint64(serial);
            const QByteArray frame = patterned(bytes, serial++ * 256 + in.byte());
            const int before = wakeUps;
            const bool wasFlooded = inboxModel.frames.size() + 1 >= FrameInbox::WAKE_FRAMES
                                    || inboxModel.bytes + bytes >= FrameInbox::WAKE_BYTES;
            inbox.push(Frame{stamp, Frame::Received, frame});
            inboxModel.frames.push_back(Frame{stamp, Frame::Received, frame});
            inboxModel.bytes += bytes;
            // Told at most once between takes, and always when it would otherwise not look.
            FUZZ_CHECK(wakeUps - before <= 1);
            // A take that left frames behind brings the window back by itself.
            if (emptiedByTake && (foundEmpty || wakeAtTake || wasFlooded))
                FUZZ_CHECK(wakeUps >= 1);
            break;
        }
        case 6: {
            const qint64 maxBytes =
                (in.byte() & 1) ? std::numeric_limits<qint64>::max() : qint64(in.number(3));
            bool more = false;
            const std::vector<Frame> taken = inbox.take(maxBytes, &more);
            // The oldest frames that fit, or the oldest alone.
            qint64 takenBytes = 0;
            for (const Frame &frame : taken) {
                FUZZ_CHECK(!inboxModel.frames.empty());
                FUZZ_CHECK(frame.timeMs == inboxModel.frames.front().timeMs);
                FUZZ_CHECK(frame.bytes == inboxModel.frames.front().bytes);
                takenBytes += frame.bytes.size();
                inboxModel.bytes -= frame.bytes.size();
                inboxModel.frames.pop_front();
            }
            FUZZ_CHECK(taken.size() <= 1 || takenBytes <= maxBytes);
            FUZZ_CHECK(more == !inboxModel.frames.empty());
            if (more && !taken.empty())
                FUZZ_CHECK(takenBytes + inboxModel.frames.front().bytes.size() > maxBytes);
            foundEmpty = taken.empty() && !more;
            emptiedByTake = !more;
            wakeAtTake = wakeEach;
            wakeUps = 0;
            break;
        }
        default:
            wakeEach = in.byte() & 1;
            inbox.setWakeForEveryFrame(wakeEach);
            if (wakeEach && inboxModel.frames.empty())
                foundEmpty = true;
            break;
        }
    }
    // Every byte handed to the splitter comes out, in order, once.
    cameOut += splitter.flush();
    FUZZ_CHECK(cameOut == sentToSplitter);
    const std::vector<Frame> rest = inbox.takeAll();
    FUZZ_CHECK(rest.size() == inboxModel.frames.size());
    for (size_t i = 0; i < rest.size(); ++i)
        FUZZ_CHECK(rest[i].bytes == inboxModel.frames[i].bytes);
    return 0;
}
