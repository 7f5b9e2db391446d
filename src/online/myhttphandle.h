#pragma once

#include "online/aescipher.h"
#include "online/buildsettings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

/**
 * The backend protocol without the network: how requests are addressed and sealed, and what a
 * reply means. Everything here is deterministic, so it is tested with tables.
 */
namespace BackendProtocol {

/** The text every request URL starts with: the backend host followed by "/tobackend". */
QString baseUrlFor(const QString &backendHost);

/**
 * A request URL from its text: blanks around it are trimmed and, when the text names no scheme
 * (a plain host, or host:port), HTTP is assumed.
 */
QUrl formUrl(const QString &text);

/** The advert request's text: base URL, "/adv/", the nonce in decimal, "/", the token. */
QString advertUrlText(const QString &baseUrl, quint32 nonce, const QString &token);

/**
 * The statistics post's payload: {"appname": "serialport", "macaddr": macAddress} in the
 * indented JSON form (keys sorted, four-blank indent, closing brace and a line feed), which is
 * the exact text the backend receives.
 */
QString statisticsPayload(const QString &macAddress);

/** The "cmd" member as an integer; anything but a whole JSON number (or no member) reads 0. */
int readCmd(const QJsonObject &object);

/**
 * The advert token inside an "adres" text: the server wraps it in three extra characters
 * (b'...'), so the first two and the last one are dropped. Fewer than three characters leave
 * nothing.
 */
QString trimAdres(const QString &adres);

/** What a finished, error-free reply asks of the client. */
struct ReplyAction
{
    enum Kind { Ignore, Advert, Version, PostAccepted };
    Kind kind = Ignore;
    /** Advert: the trimmed token text; Version: the version text (empty unless a string). */
    QString text;
};

/**
 * Reads a reply body. A post is accepted by "cmd" 3 whatever its status; a GET counts only with
 * status 200, "cmd" 1 being an advert and "cmd" 2 a version answer. Anything else, including a
 * body that is not a JSON object, is ignored.
 */
ReplyAction interpretReply(bool post, int httpStatus, const QByteArray &body);

/**
 * True for a link that may be handed to the desktop's browser: an http or https URL. The link
 * comes from the network, so local files, other schemes and empty texts are refused.
 */
bool isWebLink(const QUrl &link);

/** A decrypted advert, with what the log shows of it. */
struct AdvertContent
{
    QString title;
    QString address;
    int decryptedSize = 0; // before the padding is removed
    QString decodedText;
    QJsonObject object;
};

/**
 * The AES-256-CBC PKCS#7 seal shared with the backend: the key is the SHA-256 digest of the key
 * text, the IV the 16 bytes of the IV text. An IV text of another length makes every result
 * empty. Never log the key material.
 */
class Seal
{
public:
    Seal(const QString &keyText, const QString &ivText);

    /**
     * A post body: the payload's UTF-8 bytes up to a first NUL, encrypted (always one to sixteen
     * bytes of padding), then standard Base64 with "=" padding. Plain ASCII.
     */
    QByteArray wrap(const QString &payload) const;

    /**
     * The advert request's proof: the nonce's four bytes, least significant first, encrypted
     * to one block, in URL-safe Base64 with the "=" padding kept: 24 characters ending in "==".
     */
    QString advertToken(quint32 nonce) const;

    /**
     * Opens an advert token: standard Base64 (stray characters skipped), decryption, PKCS#7
     * removal, UTF-8 up to a first zero byte, then the JSON members "adTitle" and "adAdress"
     * (empty when missing, not strings, or when nothing decrypts).
     */
    AdvertContent openAdvert(const QByteArray &token) const;

private:
    AesCipher aes{AesCipher::Level256, AesCipher::ModeCBC, AesCipher::PadPKCS7};
    QByteArray keyDigest;
    QByteArray ivBytes;
};

} // namespace BackendProtocol

/**
 * The system's one network client: version check, feedback, advert and usage statistics, each
 * one HTTP request answered by a signal. Lives on the GUI thread. Several requests may be
 * outstanding at once; each reply is handled and released on its own.
 *
 * With an empty backend host every operation does nothing: no request ever leaves.
 */
class MyHttpHandle : public QObject
{
    Q_OBJECT
public:
    explicit MyHttpHandle(const QString &backendHost = BuildSettings::backendHost(),
                          const QString &keyText = BuildSettings::keyText(),
                          const QString &ivText = BuildSettings::ivText(),
                          QObject *parent = nullptr);

    /** False when no backend host is set; the operations then send nothing. */
    bool hasBackend() const { return backendSet; }

    /** The first qualifying interface's hardware address ("AA:BB:..."), or empty. */
    static QString localMacAddress();

public slots:
    void checkVersion();
    void requestAdvert();
    void postFeedback(const QString &text);
    void postStartStatistic();
    void postClickStatistic();

signals:
    void newVersion(QString version);
    /** Any post answered with "cmd" 3, a statistics post too; only ever true. */
    void sendPostFeedBackResult(bool ok);
    /**
     * A feedback post has had its answer (after sendPostFeedBackResult when accepted) or has
     * failed; once per postFeedback that sent a request.
     */
    void feedbackPostFinished();
    void newAdTitleAndAdress(QString title, QString address);

private:
    void getRequest(const QUrl &url);
    QNetworkReply *postRequest(const QString &urlText, const QString &payload);
    void track(QNetworkReply *reply);
    void httpFinished(QNetworkReply *reply);
    void handleAdvertReply(const QByteArray &token);
    void postStatistic(const QString &path);

    QNetworkAccessManager *networkAccess;
    // The most recent request, while it is outstanding. Earlier ones may still be running:
    // httpFinished is handed the reply that finished and never looks here to find it.
    QNetworkReply *currentReply = nullptr;
    // Outstanding feedback posts, told apart from statistics posts when they finish.
    QSet<QNetworkReply *> feedbackReplies;
    BackendProtocol::Seal seal;
    QString baseUrl;
    bool backendSet = false;
};
