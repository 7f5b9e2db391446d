// The script window: scripts run on the session, reached from the more menu.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "mainwindow/mainwindowui.h"
#include "scriptui/scriptform.h"
#include "serial/myserialportinfo.h"
#include "sessionscript/sessionscriptport.h"

#include <QAction>
#include <QComboBox>

void MainWindow::createScriptAction()
{
    scriptAction = new QAction(tr("脚本…"), this);
    connect(scriptAction, &QAction::triggered, this, &MainWindow::showScriptWindow);
}

// Port, baud rate and flow control are read from the boxes as they stand now, while data bits,
// stop bits and parity come from the window's own fields. openPortFor writes to the same six
// places, so the two must be kept in step.
PortParams MainWindow::panelParams() const
{
    return {MySerialPortInfo::portNameOfEntry(ui->comPortComboBox->currentText()),
            ui->baudrateComboBox->currentText(),
            dataBits,
            stopBits,
            parity,
            ui->flowCtrComboBox->currentText()};
}

void MainWindow::showScriptWindow()
{
    // The port and the form are created at the first call and reused after that, so the form keeps
    // the scale factor of that moment.
    if (!scriptForm) {
        scriptPort = new SessionScriptPort(terminal.get(), panelParams(), this);
        // A script opens the port as the panel would, so the panel shows what is open.
        scriptPort->setOpener([this](const PortParams &params) { openPortFor(params); });
        scriptForm = new ScriptForm(scaleFactor, globalConfigure, scriptPort, this);
        scriptForm->setWindowFlag(Qt::Window, true);
        // The panel may have changed since the form was created, so its parameters and the DTR and
        // RTS settings are handed over again as each run starts.
        connect(scriptForm, &ScriptForm::runStarting, this, [this] {
            scriptPort->setParams(panelParams());
            scriptPort->setModemLineState(globalConfigure->dtr, globalConfigure->rts);
        });
    }
    scriptForm->show();
    scriptForm->raise();
    scriptForm->activateWindow();
}

void MainWindow::openPortFor(const PortParams &params)
{
    // A negative index means the port is not in the list: the box then keeps its selection, and
    // openingEntry takes the bare port name.
    const int index = MySerialPortInfo::indexOfPort(portList, params.comPort);
    if (index >= 0)
        ui->comPortComboBox->setCurrentIndex(index);
    ui->baudrateComboBox->setCurrentText(params.baudrate);
    ui->flowCtrComboBox->setCurrentText(params.hwFlowCtr);
    dataBits = params.dataBitCount;
    stopBits = params.stopBitCount;
    parity = params.parity;
    openingEntry = index >= 0 ? ui->comPortComboBox->currentText() : params.comPort;
    terminal->open(params);
}
