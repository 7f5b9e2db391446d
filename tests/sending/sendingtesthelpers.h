#pragma once

// Steps the sending tests share: opening the pseudo-terminal port through the port panel, a
// program restart against the same configuration file, and reading what the window shows.

#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

/** Clicks "open" and waits for the worker's answer; the port is the fixture's first entry. */
inline bool openPort(MainWindowFixture &f)
{
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    return QTest::qWaitFor([&f] { return f.window->portOpen; }, 10000);
}

/** As if the program were started again: a new store read from the same file, a new window. */
inline MainWindow *restart(MainWindowFixture &f)
{
    f.window.reset();
    globalMainWindow = nullptr;
    f.config = std::make_unique<MyConfigure>(f.dir.filePath(QStringLiteral("duru.cfg")));
    globalConfigure = f.config.get();
    return f.createWindow();
}

/**
 * What the device receives, up to count bytes or until timeoutMs pass. The event loop keeps
 * running meanwhile: frames from the device reach the window, and replies leave it, only through
 * queued signals.
 */
inline QByteArray deviceReads(PtyPair &pty, int count, int timeoutMs = 5000)
{
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (out.size() < count && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        out += pty.read(count - out.size(), 10);
    }
    return out;
}

/** Everything the device receives within quietMs; for checking that nothing (more) arrives. */
inline QByteArray deviceReadsAll(PtyPair &pty, int quietMs = 300)
{
    return deviceReads(pty, 1 << 30, quietMs);
}

/** The sent-byte counter as the window shows it. */
inline QString shownSendCount(MainWindowFixture &f)
{
    f.window->flushPendingFrames();
    return f.widget<QLabel>("sendCount")->text();
}

/** Waits until the window has counted `total` received bytes in all. */
inline bool waitReceivedTotal(MainWindowFixture &f, int total)
{
    return QTest::qWaitFor(
        [&f, total] {
            f.window->flushPendingFrames();
            return f.widget<QLabel>("recvCount")->text() == QString::number(total);
        },
        10000);
}

/** Types text into a line edit and presses Return, which finishes the editing. */
inline void typeAndFinish(QLineEdit *edit, const QString &text)
{
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

/** Points the window's scale at a logical DPI for the life of the object. */
class DpiOverride
{
public:
    explicit DpiOverride(qreal dpi) { MainWindow::overrideLogicalDpi(dpi); }
    ~DpiOverride() { MainWindow::overrideLogicalDpi(0); }
    DpiOverride(const DpiOverride &) = delete;
    DpiOverride &operator=(const DpiOverride &) = delete;
};
