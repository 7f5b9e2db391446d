// The extra line settings pop-up and the frame-split settings window.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "base/verboselog.h"
#include "mainwindow/mainwindowui.h"
#include "ui/morespsettingform.h"
#include "ui/settingform.h"

#include <QComboBox>
#include <QDebug>

// Builds each of the two settings forms on first use and keeps it as a child of the window, so its
// connections are made once and later clicks only show it again. Choices come back as signals:
// line settings and the split interval go to the window, modem lines straight to the session.
void MainWindow::on_moreComSettingBtn_clicked()
{
    if (!moreSpSettingForm) {
        verboseDebug() << "create more sp setting form";
        moreSpSettingForm =
            new MoreSpSettingForm(scaleFactor, globalConfigure, lineSettings(), this);
        moreSpSettingForm->setAutoFillBackground(true);
        // Replaces the plain child's flags, which makes it a top-level window: the move() below
        // therefore takes screen coordinates.
        moreSpSettingForm->setWindowFlags(Qt::Popup);
        connect(moreSpSettingForm, &MoreSpSettingForm::newMoreSpSetting, this,
                &MainWindow::onMoreSpSettingChanged);
        connect(moreSpSettingForm, &MoreSpSettingForm::modemLinesChanged, terminal.get(),
                &Session::setModemLines);
        connect(moreSpSettingForm, &MoreSpSettingForm::netPortRequested, this,
                &MainWindow::showNetPortForm);
        // portOpen is read when the break is requested, not when the form is built, so this one
        // connection stays right as the port opens and closes.
        connect(moreSpSettingForm, &MoreSpSettingForm::breakRequested, this, [this] {
            if (portOpen)
                terminal->sendBreak();
        });
    }
    updatePortSettingsPopup();
    // Opens over the port panel, its left edge on the port list's.
    moreSpSettingForm->move(pos().x() + ui->comPortComboBox->x(),
                            pos().y() + ui->comPortComboBox->y() - scaled(110));
    moreSpSettingForm->show();
}

void MainWindow::updatePortSettingsPopup()
{
    applyPortWidgetState();
}

void MainWindow::on_settingBtnClick()
{
    if (!settingForm) {
        settingForm = new SettingForm(scaleFactor, globalConfigure, this);
        connect(settingForm, &SettingForm::newAutoFrameSplitterInterval, this,
                &MainWindow::onNewSplitterInterval);
        settingForm->setWindowTitle(tr("设置"));
        // Without a window flag, a form with a parent would be drawn inside the main window.
        settingForm->setWindowFlag(Qt::Dialog, true);
        connect(settingForm, &SettingForm::ansiColorChanged, this, &MainWindow::applyAnsiColor);
    }
    settingForm->show();
}
