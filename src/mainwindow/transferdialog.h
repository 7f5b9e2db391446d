#pragma once

#include "transfer/transferengine.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

/** What the user asked the transfer dialog for. */
struct TransferRequest
{
    TransferProtocol protocol = TransferProtocol::Zmodem;
    bool sending = true;
    QStringList files; // sending
    QString folder;    // receiving
};

/**
 * Chooses a file transfer: the protocol, the direction, the files to send or the folder to
 * receive into, and whether a ZMODEM send the device starts is received by itself.
 */
class TransferDialog : public QDialog
{
    Q_OBJECT
public:
    TransferDialog(const QString &folder, bool zmodemAutoStart, QWidget *parent = nullptr);

    TransferRequest request() const;
    bool zmodemAutoStart() const;

private:
    void chooseFiles();
    void chooseFolder();
    void updateState();

    QComboBox *protocolBox;
    QRadioButton *sendButton;
    QRadioButton *receiveButton;
    QListWidget *fileList;
    QPushButton *addFilesButton;
    QLineEdit *folderEdit;
    QPushButton *folderButton;
    QCheckBox *autoStartBox;
    QLabel *hint;
    QPushButton *okButton;
};
