#pragma once

// A small HTTP/1.1 server on 127.0.0.1 that plays the backend in tests: it records every request
// exactly as it arrived and answers each with what the test's handler returns, closing the
// connection after every answer so that each request is one connection.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;
    QList<QByteArray> headerLines; // as sent, without the line ends
    QByteArray body;

    /** The whole header line whose name matches (case-insensitively), or an empty array. */
    QByteArray headerLine(const QByteArray &name) const
    {
        for (const QByteArray &line : headerLines) {
            if (line.left(line.indexOf(':')).trimmed().toLower() == name.toLower())
                return line;
        }
        return QByteArray();
    }
};

struct CannedReply
{
    int status = 200;
    QByteArray body = "{}";
};

class BackendResponder : public QObject
{
public:
    BackendResponder()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    /** The backend host for the client: scheme, loopback address and the chosen port. */
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    quint16 port() const { return server.serverPort(); }

    QList<RecordedRequest> requestsTo(const QByteArray &pathPrefix) const
    {
        QList<RecordedRequest> matching;
        for (const RecordedRequest &request : requests) {
            if (request.path.startsWith(pathPrefix))
                matching << request;
        }
        return matching;
    }

    /** Decides each answer; by default an empty JSON object, which the client ignores. */
    std::function<CannedReply(const RecordedRequest &)> answer = [](const RecordedRequest &) {
        return CannedReply();
    };
    /** Answers nothing until this many requests are in, then all of them in arrival order. */
    int holdUntil = 0;

    QList<RecordedRequest> requests;
    int connections = 0;

private:
    void accept()
    {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        for (QByteArray &line : lines)
            line.chop(line.endsWith('\r') ? 1 : 0);
        const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        request.headerLines = lines;
        const QByteArray lengthLine = request.headerLine("Content-Length");
        const int length = lengthLine.mid(lengthLine.indexOf(':') + 1).trimmed().toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffers.remove(socket);

        requests << request;
        waiting << qMakePair(socket, request);
        if (requests.size() < holdUntil)
            return;
        for (const auto &pending : qAsConst(waiting))
            respond(pending.first, answer(pending.second));
        waiting.clear();
    }

    static void respond(QTcpSocket *socket, const CannedReply &reply)
    {
        static const QHash<int, QByteArray> reasons{
            {200, "OK"}, {202, "Accepted"}, {404, "Not Found"}, {500, "Internal Server Error"}};
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                      + reasons.value(reply.status, "Status") + "\r\n"
                      + "Content-Type: application/json\r\n"
                      + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n"
                      + "Connection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
    QList<QPair<QTcpSocket *, RecordedRequest>> waiting;
};
