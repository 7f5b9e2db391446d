// The frame cache's trimming against a plain list that follows the same rule: above the limit
// plus one step, the oldest frame loses a step from its front when it is that long, and goes
// whole when it is shorter. What is kept must be exactly the newest bytes of each frame.

#include "fuzzcheck.h"

#include "receive/framecache.h"

#include <deque>

namespace {

void dropDebugLines(QtMsgType, const QMessageLogContext &, const QString &) {}

struct ModelFrame
{
    bool received;
    qint64 timeMs;
    QByteArray data;
};

qint64 timeFrom(FuzzInput &in)
{
    // Mostly around now, sometimes anywhere in the 47 bits the cache keeps.
    const uint8_t kind = in.byte();
    const qint64 raw = qint64(in.number(4)) << 16 | qint64(in.number(2));
    if (kind % 4 != 0)
        return 1700000000000 + raw % (400ll * 24 * 3600 * 1000);
    return raw & ((qint64(1) << 47) - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler installed = qInstallMessageHandler(dropDebugLines);
    Q_UNUSED(installed)
    FuzzInput in(data, size);
    const quint64 step = FrameCache::BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE;
    const quint64 limit = in.number(3) % 400000;
    FrameCache cache(limit);
    std::deque<ModelFrame> model;
    quint64 modelCount = 0;
    qint64 firstSeq = 0;
    quint64 serial = 0;

    for (int steps = 0; !in.atEnd() && steps < 2000; ++steps) {
        const uint8_t op = in.byte() % 16;
        if (op < 13) {
            const bool received = op % 2;
            const qint64 time = timeFrom(in);
            // Mostly small frames, now and then one of several steps.
            const int length = (op < 10) ? int(in.number(2) % 300) : int(in.number(3) % 70000);
            const QByteArray bytes = patterned(length, serial++);
            const qint64 seq =
                cache.append(Frame{time, received ? Frame::Received : Frame::Sent, bytes});
            if (bytes.isEmpty()) {
                FUZZ_CHECK(seq == -1);
            } else {
                FUZZ_CHECK(seq == firstSeq + qint64(model.size()));
                model.push_back({received, time, bytes});
                modelCount += quint64(length) + FrameCache::PER_FRAME_OVERHEAD;
                if (modelCount > limit + step) {
                    while (modelCount > limit && !model.empty()) {
                        ModelFrame &oldest = model.front();
                        if (quint64(oldest.data.size()) >= step) {
                            oldest.data.remove(0, int(step));
                            modelCount -= step;
                        } else {
                            modelCount -=
                                quint64(oldest.data.size()) + FrameCache::PER_FRAME_OVERHEAD;
                            model.pop_front();
                            ++firstSeq;
                        }
                    }
                }
            }
        } else if (op == 13) {
            const int keep = int(in.number(2) % 400);
            cache.keepNewest(keep);
            while (int(model.size()) > keep) {
                modelCount -= quint64(model.front().data.size()) + FrameCache::PER_FRAME_OVERHEAD;
                model.pop_front();
                ++firstSeq;
            }
        } else if (op == 14) {
            cache.clear();
            model.clear();
            modelCount = 0;
            firstSeq = 0;
        } else {
            // Every frame, compared whole.
            for (int i = 0; i < cache.size(); ++i) {
                const FrameToDisplayInRecvArea frame = cache.at(i);
                FUZZ_CHECK(frame.isReceived() == model[size_t(i)].received);
                FUZZ_CHECK(frame.timeMs == model[size_t(i)].timeMs);
                FUZZ_CHECK(frame.bytes == model[size_t(i)].data);
            }
        }
        FUZZ_CHECK(cache.size() == int(model.size()));
        FUZZ_CHECK(cache.byteCount() == modelCount);
        FUZZ_CHECK(cache.firstSequence() == firstSeq);
        FUZZ_CHECK(cache.byteCount() <= limit + step);
        if (!model.empty()) {
            // The newest and the oldest frame as the rule left them.
            FUZZ_CHECK(cache.dataAt(cache.size() - 1) == model.back().data);
            FUZZ_CHECK(cache.dataSizeAt(0) == model.front().data.size());
            FUZZ_CHECK(cache.dataAt(0) == model.front().data);
            FUZZ_CHECK(cache.timeAt(0) == model.front().timeMs);
        }
    }
    return 0;
}
