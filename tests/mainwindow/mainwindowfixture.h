#pragma once

// Builds the process-wide services a main window expects, against a temporary directory and a
// port list that the test controls, then the window itself.

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

class MainWindowFixture
{
public:
    explicit MainWindowFixture(QList<PortEntry> initialPorts = {}) : ports(std::move(initialPorts))
    {
        portInfo = std::make_unique<MySerialPortInfo>([this] { return ports; });
        config = std::make_unique<MyConfigure>(dir.filePath(QStringLiteral("duru.cfg")));
        globalPortInfo = portInfo.get();
        globalConfigure = config.get();
    }
    ~MainWindowFixture()
    {
        window.reset();
        globalMainWindow = nullptr;
        globalConfigure = nullptr;
        globalPortInfo = nullptr;
    }

    MainWindow *createWindow(const OnlineDelays &onlineDelays = {})
    {
        window = std::make_unique<MainWindow>(nullptr, onlineDelays);
        globalMainWindow = window.get();
        window->show();
        return window.get();
    }

    template<typename T>
    T *widget(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    /** Replaces the system's port list and rescans, as a hot-plug event would. */
    void plug(const QList<PortEntry> &now)
    {
        ports = now;
        portInfo->refreshPortList();
    }

    QTemporaryDir dir;
    QList<PortEntry> ports;
    std::unique_ptr<MySerialPortInfo> portInfo;
    std::unique_ptr<MyConfigure> config;
    std::unique_ptr<MainWindow> window;
};
