#pragma once

#include "transfer/transferengine.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

/**
 * The progress of one file transfer: the file, bytes, speed, time left and retries, and a
 * button that cancels it (the protocol's abort goes to the far side) and, once it has ended,
 * closes the window.
 */
class TransferProgressWindow : public QDialog
{
    Q_OBJECT
public:
    TransferProgressWindow(const QString &title, QWidget *parent = nullptr);

    void showProgress(const TransferProgress &progress, qint64 elapsedMs);
    void showResult(const TransferResult &result, qint64 elapsedMs);
    bool hasEnded() const { return ended; }

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel *fileLabel;
    QLabel *bytesLabel;
    QLabel *speedLabel;
    QLabel *remainingLabel;
    QLabel *retriesLabel;
    QLabel *resultLabel;
    QProgressBar *bar;
    QPushButton *cancelButton;
    bool ended = false;
};
