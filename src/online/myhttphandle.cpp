/*
 * Turns the program's online operations into HTTP requests and the replies into signals. The
 * BackendProtocol functions build URLs and payloads and read reply bodies without touching the
 * network, while Seal encrypts what goes out and decrypts adverts. The request methods of
 * MyHttpHandle first check backendSet, then go through getRequest or postRequest, and both hand
 * the reply to track. When a reply finishes, httpFinished has interpretReply classify it, emits
 * the matching signal and releases the reply. Advert replies take one more step through
 * Seal::openAdvert.
 */
#include "online/myhttphandle.h"

#include "base/verboselog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QtEndian>

namespace BackendProtocol {

namespace {

// Texts coming from bytes stop at a first zero byte, as the backend's C strings do.
QByteArray upToFirstZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

} // namespace

QString baseUrlFor(const QString &backendHost)
{
    return backendHost + QStringLiteral("/tobackend");
}

QUrl formUrl(const QString &text)
{
    return QUrl::fromUserInput(text);
}

QString advertUrlText(const QString &baseUrl, quint32 nonce, const QString &token)
{
    return baseUrl + QStringLiteral("/adv/") + QString::number(nonce) + QLatin1Char('/') + token;
}

QString statisticsPayload(const QString &macAddress)
{
    const QJsonObject statistics{{QStringLiteral("appname"), QStringLiteral("serialport")},
                                 {QStringLiteral("macaddr"), macAddress}};
    return QString::fromUtf8(
        upToFirstZero(QJsonDocument(statistics).toJson(QJsonDocument::Indented)));
}

int readCmd(const QJsonObject &object)
{
    return object.value(QStringLiteral("cmd")).toInt(0);
}

QString trimAdres(const QString &adres)
{
    // The seven characters b'QUJD' become mid(2, 4), which is QUJD. Exactly three characters pass
    // this check and still give an empty text.
    if (adres.size() < 3)
        return QString();
    return adres.mid(2, adres.size() - 3);
}

ReplyAction interpretReply(bool post, int httpStatus, const QByteArray &body)
{
    // A body that is not an object yields an empty object, whose "cmd" reads 0.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const int cmd = readCmd(object);
    ReplyAction action;
    if (post) {
        if (cmd == 3)
            action.kind = ReplyAction::PostAccepted;
        return action;
    }
    if (httpStatus != 200)
        return action;
    if (cmd == 1) {
        action.kind = ReplyAction::Advert;
        action.text = trimAdres(object.value(QStringLiteral("adres")).toString());
    } else if (cmd == 2) {
        action.kind = ReplyAction::Version;
        action.text = object.value(QStringLiteral("version")).toString();
    }
    return action;
}

bool isWebLink(const QUrl &link)
{
    // QUrl keeps schemes in lower case, so "HTTP://..." compares equal here too.
    const QString scheme = link.scheme();
    return link.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

Seal::Seal(const QString &keyText, const QString &ivText)
    // The backend hashes the key text's UTF-8 bytes (the locale encoding of the system).
    : keyDigest(QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha256)),
      ivBytes(ivText.toUtf8())
{
}

QByteArray Seal::wrap(const QString &payload) const
{
    // Padding is added even to a full block: a payload of 16 bytes is sealed to 32, which is 44
    // characters of Base64.
    return aes.encrypt(upToFirstZero(payload.toUtf8()), keyDigest, ivBytes).toBase64();
}

QString Seal::advertToken(quint32 nonce) const
{
    // The byte order is fixed so that the token does not depend on the machine: 0x01020304 is laid
    // out as 04 03 02 01. Four bytes and twelve of padding fill one block of 16.
    QByteArray nonceBytes(4, '\0');
    qToLittleEndian(nonce, nonceBytes.data());
    const QByteArray sealed = aes.encrypt(nonceBytes, keyDigest, ivBytes);
    return QString::fromLatin1(sealed.toBase64(QByteArray::Base64UrlEncoding));
}

AdvertContent Seal::openAdvert(const QByteArray &token) const
{
    AdvertContent content;
    // Unlike advertToken, this side uses the standard Base64 alphabet, so a '-' or '_' in the
    // token would be skipped as a stray character.
    const QByteArray decrypted = aes.decrypt(QByteArray::fromBase64(token), keyDigest, ivBytes);
    content.decryptedSize = decrypted.size();
    // The padding sits at the very end, so it has to be removed before the text is cut at a zero
    // byte, which could drop that end.
    content.decodedText = QString::fromUtf8(upToFirstZero(aes.stripPadding(decrypted)));
    // Parsed from the decoded text and not from the raw bytes, so the object matches the text that
    // is logged beside it.
    content.object = QJsonDocument::fromJson(content.decodedText.toUtf8()).object();
    content.title = content.object.value(QStringLiteral("adTitle")).toString();
    content.address = content.object.value(QStringLiteral("adAdress")).toString();
    return content;
}

} // namespace BackendProtocol

using namespace BackendProtocol;

// A host of blanks counts as unset. baseUrl is built even then, so a method that sends has to test
// backendSet first and cannot rely on an empty baseUrl. The network manager is a child of this
// object and is destroyed with it.
MyHttpHandle::MyHttpHandle(const QString &backendHost, const QString &keyText,
                           const QString &ivText, QObject *parent)
    : QObject(parent), networkAccess(new QNetworkAccessManager(this)), seal(keyText, ivText),
      baseUrl(baseUrlFor(backendHost)), backendSet(!backendHost.trimmed().isEmpty())
{
    if (!backendSet)
        verboseDebug("no backend host set: online requests are off");
}

QString MyHttpHandle::localMacAddress()
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &candidate : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = candidate.flags();
        // Comparing with wanted demands both flags; a plain nonzero test would also accept an
        // interface that has only one of them.
        if ((flags & wanted) == wanted && !(flags & QNetworkInterface::IsLoopBack))
            return candidate.hardwareAddress();
    }
    return QString();
}

void MyHttpHandle::checkVersion()
{
    if (!backendSet)
        return;
    const QString text = baseUrl + QStringLiteral("/version");
    verboseDebug("%s", qUtf8Printable(text));
    getRequest(formUrl(text));
}

void MyHttpHandle::requestAdvert()
{
    if (!backendSet)
        return;
    // Drawn anew for each request from the full 32-bit range, zero included. The same number goes
    // into the URL in the clear and into the token, so the two must come from this one value.
    const quint32 nonce = QRandomGenerator::global()->generate();
    // The URL carries only the nonce and its sealed form, never the key material.
    const QString text = advertUrlText(baseUrl, nonce, seal.advertToken(nonce));
    verboseDebug("%s", qUtf8Printable(text));
    getRequest(formUrl(text));
}

void MyHttpHandle::postFeedback(const QString &text)
{
    if (!backendSet)
        return;
    // The reply can be entered after the post has started, because its finished signal comes later
    // through the event loop; by then httpFinished finds it in the set.
    feedbackReplies.insert(postRequest(baseUrl + QStringLiteral("/bugsReport"), text));
}

void MyHttpHandle::postStartStatistic()
{
    postStatistic(QStringLiteral("/start"));
}

void MyHttpHandle::postClickStatistic()
{
    postStatistic(QStringLiteral("/click"));
}

// Replies to these posts are not entered in feedbackReplies, so their finish never emits
// feedbackPostFinished.
void MyHttpHandle::postStatistic(const QString &path)
{
    if (!backendSet)
        return;
    postRequest(baseUrl + path, statisticsPayload(localMacAddress()));
}

void MyHttpHandle::getRequest(const QUrl &url)
{
    verboseDebug("request Url %s", qUtf8Printable(url.toString()));
    track(networkAccess->get(QNetworkRequest(url)));
}

QNetworkReply *MyHttpHandle::postRequest(const QString &urlText, const QString &payload)
{
    QNetworkRequest request(formUrl(urlText));
    // Set raw, blank included, so the header goes out exactly as the backend expects it.
    request.setRawHeader("Content-Type", " text/plain");
    QNetworkReply *reply = networkAccess->post(request, seal.wrap(payload));
    track(reply);
    return reply;
}

// The lambda holds its own copy of the reply pointer, so overlapping requests cannot be mixed up
// when a later one overwrites currentReply. Having this object as context drops the connection
// when it is destroyed.
void MyHttpHandle::track(QNetworkReply *reply)
{
    currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { httpFinished(reply); });
}

// Qt reports HTTP statuses of 400 and above as errors, so those replies are only logged and their
// bodies are not interpreted. Failed and successful replies alike reach the cleanup at the end.
void MyHttpHandle::httpFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "reply error:" << reply->errorString();
    } else {
        // Without a status attribute this reads 0, which interpretReply refuses for a GET.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        verboseDebug() << "status code:" << status;
        const bool post = reply->operation() == QNetworkAccessManager::PostOperation;
        const ReplyAction action = interpretReply(post, status, reply->readAll());
        switch (action.kind) {
        case ReplyAction::PostAccepted:
            emit sendPostFeedBackResult(true);
            break;
        case ReplyAction::Version:
            emit newVersion(action.text);
            break;
        case ReplyAction::Advert:
            verboseDebug("%s", qUtf8Printable(action.text));
            handleAdvertReply(action.text.toUtf8());
            break;
        case ReplyAction::Ignore:
            break;
        }
    }
    // Must stay after the switch: FeedBackForm lowers its count of pending submissions on this
    // signal, and would no longer recognise an acceptance that came afterwards.
    if (feedbackReplies.remove(reply))
        emit feedbackPostFinished();
    // A newer request may have taken the place of this one, and its pointer must survive. If it is
    // still this reply, it is cleared before the object goes away.
    if (currentReply == reply)
        currentReply = nullptr;
    // The reply is still emitting its finished signal here, so it must not be deleted directly.
    reply->deleteLater();
}

void MyHttpHandle::handleAdvertReply(const QByteArray &token)
{
    const AdvertContent advert = seal.openAdvert(token);
    verboseDebug("decodeText size %d %s", advert.decryptedSize, qUtf8Printable(advert.decodedText));
    verboseDebug() << advert.object;
    // Emitted also when nothing decrypted: the button then shows the empty title.
    emit newAdTitleAndAdress(advert.title, advert.address);
}
