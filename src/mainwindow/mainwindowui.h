#pragma once

#include <QCoreApplication>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class RecvTextEdit;

/**
 * The main window's widget tree, built in code with the object names that the style sheet and
 * the on_<objectName>_<signal> slots rely on. Geometry is applied separately by the window.
 */
struct MainWindowUi
{
    QWidget *centralwidget = nullptr;
    RecvTextEdit *recvPlainTextEdit = nullptr;
    QLabel *recvBytesCountLabel = nullptr;
    QLabel *recvCount = nullptr;
    QLabel *sendBytesCountLabel = nullptr;
    QLabel *sendCount = nullptr;
    QLabel *comPortLabel = nullptr;
    QComboBox *comPortComboBox = nullptr;
    QLabel *baudrateLabel = nullptr;
    QComboBox *baudrateComboBox = nullptr;
    QLabel *flowCtrLabel = nullptr;
    QComboBox *flowCtrComboBox = nullptr;
    QPushButton *moreComSettingBtn = nullptr;
    QPushButton *openCloseComBtn = nullptr;
    QPlainTextEdit *sendPlainTextEdit = nullptr;
    QCheckBox *recvHexCheckBox = nullptr;
    QCheckBox *sendHexCheckBox = nullptr;
    QCheckBox *recvToFileCheckBox = nullptr;
    QCheckBox *sendAutoLineCheckBox = nullptr;
    QCheckBox *recvFilterCheckBox = nullptr;
    QCheckBox *autoSendCheckBox = nullptr;
    QLineEdit *sendAutoFreqLineEdit = nullptr;
    QLabel *sendAutoFreqUnitLabel = nullptr;
    QPushButton *historySendBtn = nullptr;
    QPushButton *advPushButton = nullptr;
    QPushButton *recvClearBtn = nullptr;
    QPushButton *moreFunctionBtn = nullptr;
    QPushButton *sendBtn = nullptr;
    QLabel *toastLabel = nullptr;
    QLineEdit *recvFilterLineEdit = nullptr;
    QCheckBox *autoReplyCheckBox = nullptr;
    QCheckBox *autoSplitterFrameCheckBox = nullptr;

    /** Creates every widget at its design rectangle, then connects the window's slots by name. */
    void setupUi(QMainWindow *window);

    Q_DECLARE_TR_FUNCTIONS(MainWindowUi)
};
