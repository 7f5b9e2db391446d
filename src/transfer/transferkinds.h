#pragma once

#include "transfer/transferengine.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

// What the windows and the command line share about the protocols: their names, the words for
// how a transfer ended, and the engine for a protocol and direction.

/** The translation context of the texts about transfers, wherever they are shown. */
class TransferText
{
    Q_DECLARE_TR_FUNCTIONS(TransferText)
};

/** "xmodem", "xmodem-1k", "ymodem", "zmodem": the names the command line takes. */
QString transferProtocolName(TransferProtocol protocol);
/** Reads one of those names; false for anything else. */
bool parseTransferProtocol(const QString &name, TransferProtocol *protocol);
/** As a user reads it: "XMODEM", "XMODEM-1K", "YMODEM", "ZMODEM". */
QString transferProtocolTitle(TransferProtocol protocol);
/** Why a transfer stopped, in a few words; empty for None. */
QString transferErrorText(TransferError error);
/**
 * The closing line of a transfer: its result, the bytes and the time, where an incomplete
 * file stayed, and that an XMODEM file keeps the sender's padding.
 */
QString transferSummary(const TransferResult &result, qint64 elapsedMs);

/** XMODEM sends the first file only; the others take a batch. */
std::unique_ptr<TransferEngine> makeTransferSender(TransferProtocol protocol,
                                                   const QStringList &files);
std::unique_ptr<TransferEngine> makeTransferReceiver(TransferProtocol protocol,
                                                     const QString &folder);
