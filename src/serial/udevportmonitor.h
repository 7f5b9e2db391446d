#pragma once

#include <QObject>

class QSocketNotifier;
struct udev;
struct udev_monitor;

/**
 * Hot-plug on Linux: listens to udev's tty events through a socket notifier (no polling) and
 * emits ttyAddedOrRemoved() when a serial device arrives or leaves. Where no udev daemon runs
 * (containers) the monitor still starts, and simply never reports anything: receivesEvents()
 * tells the caller to find changes another way. Lives on the GUI thread.
 */
class UdevPortMonitor : public QObject
{
    Q_OBJECT
public:
    explicit UdevPortMonitor(QObject *parent = nullptr);
    ~UdevPortMonitor() override;

    /** True when the monitor socket listens and a udev daemon runs to send it events. */
    bool receivesEvents() const { return notifier != nullptr && daemonRunning; }

signals:
    void ttyAddedOrRemoved();

private:
    void onReadable();

    struct udev *udevContext = nullptr;
    struct udev_monitor *monitor = nullptr;
    QSocketNotifier *notifier = nullptr;
    bool daemonRunning = false;
};
