#pragma once

#include "net/tcpclientconnection.h"
#include "net/telnetcodec.h"

#include <QList>
#include <QPair>

#include <optional>

/**
 * A serial port on a remote server, through telnet with the COM-PORT option (RFC 2217). At
 * connect it offers COM-PORT, binary transmission and suppress-go-ahead; once the server has
 * answered the COM-PORT offer the connection is open and the six line settings go out, and again
 * whenever one of them changes. DTR, RTS and break go out as SET-CONTROL, clear() purges the
 * server's buffers. None of these waits for the server's acknowledgement: some servers never send
 * one for DTR or RTS.
 *
 * A server that refuses COM-PORT (or answers only with data) gets notice() once, and the
 * connection goes on as a plain telnet stream; one that says nothing at all within the answer
 * timeout fails the open.
 *
 * Lives on the thread that created it; use only there.
 */
class Rfc2217Connection : public TcpClientConnection
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_ANSWER_TIMEOUT_MS = 5000;

    Rfc2217Connection(const QString &host, quint16 port, QObject *parent = nullptr);

    /** How long after the TCP connection the server may take to answer the COM-PORT offer. */
    void setAnswerTimeout(int ms) { answerTimeoutMs = ms; }

    void open(const NetLineSettings &settings) override;
    void close() override;
    QByteArray read() override;
    qint64 write(const QByteArray &data) override;
    qint64 bytesToWrite() const override;
    void clear() override;

    bool supports(Feature feature) const override;
    void setLineSettings(const NetLineSettings &settings) override;
    void setDtr(bool on) override;
    void setRts(bool on) override;
    void sendBreak(int durationMs) override;

    /** The server agreed to COM-PORT (only meaningful once open). */
    bool comPortActive() const { return comPort == Yes; }

signals:
    /**
     * The server's COM-PORT message: command is the client's code it answers (SET-DATASIZE's 2
     * for its 102), value what it said, such as the setting it now has. For a log; the line goes
     * on whatever it says.
     */
    void serverAnswered(quint8 command, const QByteArray &value);

protected:
    void socketConnected() override;
    void socketReadable() override;
    void socketBytesWritten(qint64 count) override;
    void keepUnread() override;
    void timerExpired() override;

private:
    // One side's state of an option (a reduced RFC 1143 "Q method": no queue, since we never
    // change our mind while a request is out).
    enum OptionState : quint8 {
        No,
        WantYes,
        Yes,
    };
    void handle(const TelnetCodec::Event &event);
    void negotiationReceived(quint8 verb, quint8 option);
    void comPortAnswered(bool accepted);
    void comPortReply(const QByteArray &payload);
    void sendLineSettings(const NetLineSettings &settings, bool all);
    void sendTelnet(const QByteArray &bytes);
    void sendData(const QByteArray &data);
    bool resumeHeld();
    void readAndDecode();

    TelnetCodec codec;
    QByteArray inbox; // decoded data not read yet
    bool heardFromServer = false;
    OptionState us[256] = {};  // options we perform
    OptionState him[256] = {}; // options the server performs
    OptionState comPort = No;
    bool refusalReported = false;
    NetLineSettings wanted;
    NetLineSettings sent;
    std::optional<bool> dtr;
    std::optional<bool> rts;
    bool suspended = false; // the server asked us to stop sending (FLOWCONTROL-SUSPEND)
    QByteArray held;        // data written while suspended
    // Bytes on the wire and the data bytes among them, per piece handed to the socket, so
    // bytesWritten() counts data only.
    QList<QPair<qint64, qint64>> ledger;
    qint64 wireDone = 0;
    int answerTimeoutMs = DEFAULT_ANSWER_TIMEOUT_MS;
    int breakSerial = 0;
};
