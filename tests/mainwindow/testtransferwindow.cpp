// File transfers from the window: the real main window on one end of a socat pair, lrzsz on the
// other, driven through the menu entry, the dialog and the progress window.

#include "mainwindowfixture.h"
#include "transfer/lrzszlink.h"

#include "receiveui/recvtextedit.h"
#include "mainwindow/transferdialog.h"
#include "mainwindow/transferprogress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestTransferWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendsByZmodemFromTheMenu();
    void cancelStopsLrzsz();
    void zmodemAutoStart_data();
    void zmodemAutoStart();

private:
    /** Opens the transfer dialog from the send box's menu and lets `fill` set it up and close it.
     */
    void runDialog(const std::function<void(TransferDialog *)> &fill);
    void sendFile(const QString &path);
    QString receiveText() const;

    QTemporaryDir linkDir, peerDir, source;
    std::unique_ptr<SocatPair> pair;
    std::unique_ptr<MainWindowFixture> f;
    MainWindow *w = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

void TestTransferWindow::init()
{
    previousHandler = qInstallMessageHandler(quiet);
    pair = std::make_unique<SocatPair>(linkDir.path());
    QVERIFY(pair->isValid());
    // The port list names terminals by their device, not by the link socat made.
    const QString device = QFileInfo(pair->ours).canonicalFilePath();
    f = std::make_unique<MainWindowFixture>(QList<PortEntry>{{device, "x"}});
    w = f->createWindow();
    QTest::mouseClick(f->widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
}

void TestTransferWindow::cleanup()
{
    f.reset();
    pair.reset();
    qInstallMessageHandler(previousHandler);
}

void TestTransferWindow::runDialog(const std::function<void(TransferDialog *)> &fill)
{
    bool filled = false;
    // The dialog runs its own event loop: it is filled in from inside that loop.
    QTimer::singleShot(100, this, [&] {
        auto *dialog = qobject_cast<TransferDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (auto *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        fill(dialog);
        filled = true;
    });
    auto *box = f->widget<QPlainTextEdit>("sendPlainTextEdit");
    emit box->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = box->findChild<QMenu *>(QStringLiteral("sendBoxMenu"));
    QVERIFY(menu && menu->isVisible());
    QAction *entry = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("文件传输"))
            entry = action;
    }
    QVERIFY(entry);
    menu->close();
    entry->trigger();
    QVERIFY(filled);
}

void TestTransferWindow::sendFile(const QString &path)
{
    runDialog([path](TransferDialog *dialog) {
        auto *protocol = dialog->findChild<QComboBox *>("transferProtocolBox");
        protocol->setCurrentIndex(protocol->findData(int(TransferProtocol::Zmodem)));
        dialog->findChild<QRadioButton *>("transferSendButton")->setChecked(true);
        dialog->findChild<QListWidget *>("transferFileList")->addItem(path);
        dialog->accept();
    });
}

QString TestTransferWindow::receiveText() const
{
    return f->widget<RecvTextEdit>("recvPlainTextEdit")->toPlainText();
}

void TestTransferWindow::sendsByZmodemFromTheMenu()
{
    const QString file = source.filePath("fw.bin");
    QVERIFY(writeRandomFile(file, 300000, 1));
    LrzszPeer peer("rz -b", pair->theirs, peerDir.path());
    QThread::msleep(300);
    sendFile(file);
    auto *progress = w->findChild<TransferProgressWindow *>("transferProgressWindow");
    QVERIFY(progress && progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!peer.isRunning(), 60000);
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(contents(peerDir.filePath("fw.bin")), contents(file));
    QTRY_VERIFY(progress->findChild<QLabel *>("transferBytesLabel")->text().contains("300"));
    QTRY_VERIFY(progress->hasEnded());
    QVERIFY(progress->findChild<QLabel *>("transferResultLabel")->text().contains("300000"));
    QCOMPARE(progress->findChild<QPushButton *>("transferCancelButton")->text(),
             QStringLiteral("关闭"));

    // One line when it started and one when it ended, and none of the protocol's bytes (rz's
    // greeting before the transfer began is the device's output, shown as such).
    QTRY_VERIFY(receiveText().contains(QStringLiteral("文件传输完成")));
    const QString all = receiveText();
    QCOMPARE(all.count(QStringLiteral("文件传输开始")), 1);
    QCOMPARE(all.count(QStringLiteral("文件传输完成")), 1);
    const QString during = all.mid(all.indexOf(QStringLiteral("文件传输开始"))).trimmed();
    QVERIFY2(!during.contains(QLatin1String("**")) && during.split('\n').size() == 2,
             qPrintable(during.left(300)));
}

void TestTransferWindow::cancelStopsLrzsz()
{
    const QString file = source.filePath("big.bin");
    QVERIFY(writeRandomFile(file, 64 << 20, 2));
    LrzszPeer peer("rz -b", pair->theirs, peerDir.path());
    QThread::msleep(300);
    sendFile(file);
    auto *progress = w->findChild<QDialog *>("transferProgressWindow");
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(peerDir.filePath("big.bin")).size() > 100000, 20000);
    QTest::mouseClick(progress->findChild<QPushButton *>("transferCancelButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!peer.isRunning(), 20000);
    QVERIFY2(peer.exitCode() > 0, qPrintable(QString::number(peer.exitCode())));
    QTRY_VERIFY(receiveText().contains(QStringLiteral("已取消")));
    QCOMPARE(receiveText().count(QStringLiteral("文件传输失败")), 1);
}

void TestTransferWindow::zmodemAutoStart_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestTransferWindow::zmodemAutoStart()
{
    QFETCH(bool, on);
    QTemporaryDir target;
    // The dialog's box is the switch, kept even when the dialog is closed without a transfer.
    runDialog([&](TransferDialog *dialog) {
        dialog->findChild<QCheckBox *>("zmodemAutoStartBox")->setChecked(on);
        dialog->reject();
    });
    QCOMPARE(f->config->zmodemAutoStart, on);
    // With nothing received yet, the files go to the download folder.
    qputenv("HOME", target.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", target.path().toLocal8Bit());
    QVERIFY(QDir(target.path()).mkdir("Downloads"));
    const QString downloads = target.filePath("Downloads");

    const QString file = peerDir.filePath("log.bin");
    QVERIFY(writeRandomFile(file, 100000, 3));
    // sz waits for an answer for a while, then gives up with failure.
    LrzszPeer peer("sz -b log.bin", pair->theirs, peerDir.path());
    if (on) {
        QTRY_VERIFY_WITH_TIMEOUT(!peer.isRunning(), 30000);
        QCOMPARE(peer.exitCode(), 0);
        QCOMPARE(contents(QDir(downloads).filePath("log.bin")), contents(file));
        QTRY_VERIFY(receiveText().contains(QStringLiteral("文件传输完成")));
    } else {
        QTest::qWait(3000);
        QVERIFY(!receiveText().contains(QStringLiteral("文件传输开始")));
        QVERIFY(QDir(downloads).isEmpty());
        QVERIFY(!w->findChild<QDialog *>("transferProgressWindow"));
    }
}

QTEST_MAIN(TestTransferWindow)
#include "testtransferwindow.moc"
