// Network connections in the port box: the entries kept in the settings, the dialog that adds
// one, the port box's own menu, and which line settings a connection can take.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "mainwindow/mainwindowui.h"
#include "net/netendpoint.h"
#include "net/netreasons.h"
#include "serial/myserialportinfo.h"
#include "ui/morespsettingform.h"
#include "ui/netportform.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace {
/** The entries in the form they are listed in; what does not parse is no connection. */
QStringList wellFormed(const QStringList &urls)
{
    QStringList entries;
    for (const QString &url : urls) {
        NetEndpoint endpoint;
        if (parseNetUrl(url, &endpoint) && !entries.contains(netUrl(endpoint)))
            entries << netUrl(endpoint);
    }
    return entries;
}
} // namespace

void MainWindow::setUpPortBox()
{
    netPorts = wellFormed(globalConfigure->netPorts);
    fillPortBox();

    portBoxMenu = new QMenu(this);
    portBoxMenu->setObjectName(QStringLiteral("portBoxMenu"));
    QAction *add = portBoxMenu->addAction(tr("网络端口…"));
    add->setObjectName(QStringLiteral("addNetPortAction"));
    connect(add, &QAction::triggered, this, &MainWindow::showNetPortForm);
    removeNetPortAction = portBoxMenu->addAction(tr("删除此网络端口"));
    removeNetPortAction->setObjectName(QStringLiteral("removeNetPortAction"));
    connect(removeNetPortAction, &QAction::triggered, this, &MainWindow::removeCurrentNetPort);
    connect(portBoxMenu, &QMenu::aboutToShow, this, &MainWindow::updatePortBoxMenu);
    updatePortBoxMenu();

    QComboBox *box = ui->comPortComboBox;
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint &pos) { portBoxMenu->popup(box->mapToGlobal(pos)); });
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        updatePortBoxMenu();
        applyPortWidgetState();
    });
    // A remote serial port takes a new rate or flow control while open.
    connect(ui->baudrateComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::applyLineSettingsLive);
    connect(ui->flowCtrComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::applyLineSettingsLive);
}

void MainWindow::fillPortBox()
{
    // Refilling selects the first entry; the panel goes on showing the one it showed.
    const QString shown = ui->comPortComboBox->currentText();
    ui->comPortComboBox->clear();
    ui->comPortComboBox->addItems(portList);
    QStringList extra = netPorts;
    for (const QString &entry : startNetPorts) {
        if (!extra.contains(entry))
            extra << entry;
    }
    ui->comPortComboBox->addItems(extra);
    if (isNetUrl(shown))
        selectPortEntry(shown);
}

void MainWindow::selectPortEntry(const QString &entry)
{
    const int index = ui->comPortComboBox->findText(entry);
    if (index >= 0)
        ui->comPortComboBox->setCurrentIndex(index);
}

void MainWindow::updatePortBoxMenu()
{
    // The connection in use stays until it is closed.
    const QString entry = ui->comPortComboBox->currentText();
    removeNetPortAction->setEnabled(netPorts.contains(entry) && ui->comPortComboBox->isEnabled());
}

void MainWindow::showNetPortForm()
{
    if (!netPortForm) {
        netPortForm = new NetPortForm(scaleFactor, this);
        connect(netPortForm, &NetPortForm::netPortChosen, this, &MainWindow::onNetPortChosen);
    }
    netPortForm->reset();
    netPortForm->show();
    netPortForm->raise();
    netPortForm->activateWindow();
}

void MainWindow::onNetPortChosen(const QString &scheme, const QString &host, quint16 port)
{
    NetEndpoint endpoint;
    // Brackets keep an IPv6 address apart from the port.
    const QString bracketed = host.contains(QLatin1Char(':')) && !host.startsWith('[')
                                  ? QLatin1Char('[') + host + QLatin1Char(']')
                                  : host;
    const QString typed =
        scheme + QStringLiteral("://") + bracketed + QLatin1Char(':') + QString::number(port);
    if (!parseNetUrl(typed, &endpoint)) {
        netPortForm->showProblem(netBadAddressReason(host));
        return;
    }
    netPortForm->close();
    const QString entry = netUrl(endpoint);
    if (!netPorts.contains(entry)) {
        netPorts << entry;
        globalConfigure->saveNetPorts(netPorts);
    }
    if (ui->comPortComboBox->findText(entry) < 0)
        fillPortBox();
    // While a port is open the box shows that one; the new entry waits in the list.
    if (ui->comPortComboBox->isEnabled())
        selectPortEntry(entry);
}

void MainWindow::removeCurrentNetPort()
{
    const QString entry = ui->comPortComboBox->currentText();
    if (!netPorts.contains(entry) || !ui->comPortComboBox->isEnabled())
        return;
    netPorts.removeAll(entry);
    startNetPorts.removeAll(entry);
    globalConfigure->saveNetPorts(netPorts);
    fillPortBox();
}

bool MainWindow::lineSettingsApply(const QString &entry)
{
    NetEndpoint endpoint;
    return !parseNetUrl(entry, &endpoint) || endpoint.kind == NetEndpoint::Rfc2217;
}

bool MainWindow::remoteLineOpen() const
{
    NetEndpoint endpoint;
    return portOpen && parseNetUrl(currentOpenPort, &endpoint)
           && endpoint.kind == NetEndpoint::Rfc2217;
}

void MainWindow::applyPortWidgetState()
{
    const bool lineWidgets =
        (portWidgetsOn && lineSettingsApply(ui->comPortComboBox->currentText()))
        || remoteLineOpen();
    ui->baudrateComboBox->setEnabled(lineWidgets);
    ui->flowCtrComboBox->setEnabled(lineWidgets);
    if (moreSpSettingForm)
        moreSpSettingForm->setPortState(lineWidgets, portOpen);
}

void MainWindow::applyLineSettingsLive()
{
    if (!remoteLineOpen())
        return;
    terminal->setLineSettings({currentOpenPort, ui->baudrateComboBox->currentText(), dataBits,
                               stopBits, parity, ui->flowCtrComboBox->currentText()});
}

bool MainWindow::openNetPortAtStart(const QString &url)
{
    NetEndpoint endpoint;
    if (!parseNetUrl(url, &endpoint)) {
        showNotice(tr("%1打开失败").arg(url), false);
        return false;
    }
    // Offered for this run; the dialog is the way to keep one.
    const QString entry = netUrl(endpoint);
    if (!startNetPorts.contains(entry))
        startNetPorts << entry;
    fillPortBox();
    selectPortEntry(entry);
    openPort();
    return true;
}
