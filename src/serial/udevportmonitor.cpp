/*
 * Turns udev's tty events into ttyAddedOrRemoved(): the constructor opens a monitor and watches
 * its socket, and onReadable() drains it, signalling at most once per wake-up.
 */
#include "serial/udevportmonitor.h"

#include "serial/devicechange.h"

#include <QDebug>
#include <QSocketNotifier>

#include <libudev.h>

UdevPortMonitor::UdevPortMonitor(QObject *parent) : QObject(parent)
{
    udevContext = udev_new();
    if (!udevContext) {
        qDebug("udev unavailable, ports are listed at start only");
        return;
    }
    monitor = udev_monitor_new_from_netlink(udevContext, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        // notifier stays null on this path, so receivesEvents() is false; the destructor releases
        // whatever was created.
        qDebug("udev monitor unavailable, ports are listed at start only");
        return;
    }
    const int fd = udev_monitor_get_fd(monitor);
    if (fd < 0)
        return;
    if (udev_queue *queue = udev_queue_new(udevContext)) {
        // Asked once, here: a daemon that starts or stops later does not change receivesEvents().
        daemonRunning = udev_queue_get_udev_is_active(queue) != 0;
        udev_queue_unref(queue);
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UdevPortMonitor::onReadable);
}

UdevPortMonitor::~UdevPortMonitor()
{
    // Must go before the monitor, whose release closes the descriptor the notifier watches; as a
    // child it would otherwise outlive this body.
    delete notifier;
    if (monitor)
        udev_monitor_unref(monitor);
    if (udevContext)
        udev_unref(udevContext);
}

void UdevPortMonitor::onReadable()
{
    // Several events may be queued; one rescan after reading them all is enough.
    bool rescan = false;
    while (udev_device *device = udev_monitor_receive_device(monitor)) {
        rescan = rescan || udevActionNeedsRescan(udev_device_get_action(device));
        udev_device_unref(device);
    }
    if (rescan)
        emit ttyAddedOrRemoved();
}
