/*
 * Lets the user choose a protocol, a direction and the files or folder for a transfer, and hands
 * the choice back as a TransferRequest. The dialog transfers nothing itself. The widgets hold the
 * whole state: request() reads them, and updateState() uses that same request to decide what is
 * enabled, which hint shows and whether the transfer can start. Changes to the direction,
 * protocol, folder or file list all lead back to updateState(). The ZMODEM auto-start choice is
 * separate from the request and has its own getter.
 */
#include "mainwindow/transferdialog.h"

#include "transfer/transferkinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TransferDialog::TransferDialog(const QString &folder, bool autoStart, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("transferDialog"));
    setWindowTitle(tr("文件传输"));
    protocolBox = new QComboBox(this);
    protocolBox->setObjectName(QStringLiteral("transferProtocolBox"));
    // Each entry carries its enum value as item data, which request() casts back, so the selection
    // does not depend on titles or positions.
    for (TransferProtocol p : {TransferProtocol::Xmodem, TransferProtocol::Xmodem1k,
                               TransferProtocol::Ymodem, TransferProtocol::Zmodem})
        protocolBox->addItem(transferProtocolTitle(p), int(p));
    // Preselects the last entry, here index 3 of 0 to 3, which is ZMODEM. Reordering the list
    // above changes the default.
    protocolBox->setCurrentIndex(protocolBox->count() - 1);

    sendButton = new QRadioButton(tr("发送"), this);
    sendButton->setObjectName(QStringLiteral("transferSendButton"));
    receiveButton = new QRadioButton(tr("接收"), this);
    receiveButton->setObjectName(QStringLiteral("transferReceiveButton"));
    // Radio buttons with the same parent exclude each other, so checking one clears the other, and
    // watching sendButton alone is enough to notice a change of direction.
    sendButton->setChecked(true);
    auto *direction = new QHBoxLayout;
    direction->addWidget(sendButton);
    direction->addWidget(receiveButton);
    direction->addStretch();

    fileList = new QListWidget(this);
    fileList->setObjectName(QStringLiteral("transferFileList"));
    addFilesButton = new QPushButton(tr("选择文件…"), this);
    addFilesButton->setObjectName(QStringLiteral("transferFilesButton"));
    folderEdit = new QLineEdit(QDir::toNativeSeparators(folder), this);
    folderEdit->setObjectName(QStringLiteral("transferFolderEdit"));
    folderButton = new QPushButton(tr("选择文件夹…"), this);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit);
    folderRow->addWidget(folderButton);

    autoStartBox = new QCheckBox(tr("设备开始 ZMODEM 发送时自动接收"), this);
    autoStartBox->setObjectName(QStringLiteral("zmodemAutoStartBox"));
    autoStartBox->setChecked(autoStart);
    hint = new QLabel(this);
    hint->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setText(tr("开始"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));

    auto *form = new QFormLayout;
    form->addRow(tr("协议"), protocolBox);
    form->addRow(tr("方向"), direction);
    form->addRow(tr("发送的文件"), fileList);
    form->addRow(QString(), addFilesButton);
    form->addRow(tr("接收到"), folderRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(autoStartBox);
    layout->addWidget(buttons);

    // The signals are connected only once all the widgets exist, because updateState() touches the
    // hint and the OK button, which are created late.
    connect(addFilesButton, &QPushButton::clicked, this, &TransferDialog::chooseFiles);
    connect(folderButton, &QPushButton::clicked, this, &TransferDialog::chooseFolder);
    connect(sendButton, &QRadioButton::toggled, this, &TransferDialog::updateState);
    connect(protocolBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TransferDialog::updateState);
    connect(folderEdit, &QLineEdit::textChanged, this, &TransferDialog::updateState);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No signal has reported the initial values, so the state is set once by hand. Sending with an
    // empty file list leaves the OK button disabled at first.
    updateState();
}

// Files and folder are both filled in whatever the direction, so the caller has to look at sending
// to know which applies. Paths are shown with the platform's separators and turned back here: on
// Windows, C:\logs becomes C:/logs.
TransferRequest TransferDialog::request() const
{
    TransferRequest r;
    r.protocol = TransferProtocol(protocolBox->currentData().toInt());
    r.sending = sendButton->isChecked();
    for (int i = 0; i < fileList->count(); ++i)
        r.files << QDir::fromNativeSeparators(fileList->item(i)->text());
    r.folder = QDir::fromNativeSeparators(folderEdit->text());
    return r;
}

bool TransferDialog::zmodemAutoStart() const
{
    return autoStartBox->isChecked();
}

void TransferDialog::chooseFiles()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("选择要发送的文件"));
    // Cancelling gives an empty list and keeps the earlier choice; a new choice replaces the old
    // one instead of adding to it.
    if (files.isEmpty())
        return;
    fileList->clear();
    for (const QString &file : files)
        fileList->addItem(QDir::toNativeSeparators(file));
    // No signal of the list is connected, so the state must be refreshed by hand.
    updateState();
}

void TransferDialog::chooseFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("选择接收文件夹"), folderEdit->text());
    // An empty result means the user cancelled. Otherwise setText emits textChanged if the text
    // differs, and that runs updateState().
    if (!folder.isEmpty())
        folderEdit->setText(QDir::toNativeSeparators(folder));
}

void TransferDialog::updateState()
{
    const TransferRequest r = request();
    const bool xmodem =
        r.protocol == TransferProtocol::Xmodem || r.protocol == TransferProtocol::Xmodem1k;
    fileList->setEnabled(r.sending);
    addFilesButton->setEnabled(r.sending);
    folderEdit->setEnabled(!r.sending);
    folderButton->setEnabled(!r.sending);
    bool ready;
    if (r.sending) {
        // Sending needs at least one file, and exactly one for either XMODEM variant. Two files
        // under XMODEM disable the OK button and show the hint; switching to YMODEM with the same
        // two enables it again.
        ready = !r.files.isEmpty() && !(xmodem && r.files.size() > 1);
        hint->setText(xmodem && r.files.size() > 1 ? tr("XMODEM 一次只能发送一个文件") : QString());
    } else {
        // The folder can also be typed, so it is tested at every change. It must already exist, as
        // nothing here creates it.
        ready = QFileInfo(r.folder).isDir();
        hint->setText(xmodem ? tr("XMODEM 不传文件名和大小：收到的文件名为 xmodem.bin，"
                                  "末尾保留发送方的填充")
                             : QString());
    }
    okButton->setEnabled(ready);
}
