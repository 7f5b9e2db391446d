#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/**
 * The small dialog that adds a network connection to the port list: its kind (a remote serial
 * port, a TCP client or server, UDP), the host (for a server, the address it listens on, the
 * machine's own by default) and the port. OK hands the three over when they are filled in;
 * whether the host is a usable address is the caller's to say (showProblem()).
 */
class NetPortForm : public QDialog
{
    Q_OBJECT
public:
    /** The kinds in the order the list offers them, as the schemes of their port list names. */
    static QStringList schemes();

    explicit NetPortForm(float scaleFactor, QWidget *parent = nullptr);

    /** Starts a fresh entry: the first kind, empty host, no port. */
    void reset();
    /** Shows why the entry was not taken; the dialog stays open. */
    void showProblem(const QString &text);

signals:
    /** OK with every field filled in: scheme is one of schemes(). */
    void netPortChosen(QString scheme, QString host, quint16 port);

private slots:
    void on_okBtn_clicked();
    void on_cancelBtn_clicked();
    void on_kindComboBox_currentIndexChanged(int index);

private:
    QComboBox *kindComboBox = nullptr;
    QLabel *hostLabel = nullptr;
    QLineEdit *hostLineEdit = nullptr;
    QLineEdit *portLineEdit = nullptr;
    QLabel *problemLabel = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;
};
