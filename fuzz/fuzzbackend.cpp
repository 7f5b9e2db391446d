// The backend client's side of the protocol: whatever a server answers is read without harm,
// and what the client seals opens again to exactly what was sealed.

#include "fuzzcheck.h"

#include "online/aescipher.h"
#include "online/myhttphandle.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

void dropDebugLines(QtMsgType, const QMessageLogContext &, const QString &) {}

// Test values of the shared key texts (12 and 16 characters); nothing secret.
const BackendProtocol::Seal &seal()
{
    static const BackendProtocol::Seal instance(QStringLiteral("fuzzKey12345"),
                                                QStringLiteral("fuzzIv0123456789"));
    return instance;
}

void checkReply(FuzzInput &in)
{
    const bool post = in.byte() & 1;
    const int status = int(in.number(2));
    const QByteArray body = in.bytes(4096);
    const BackendProtocol::ReplyAction action = BackendProtocol::interpretReply(post, status, body);
    if (post)
        FUZZ_CHECK(action.kind == BackendProtocol::ReplyAction::Ignore
                   || action.kind == BackendProtocol::ReplyAction::PostAccepted);
    else
        FUZZ_CHECK(action.kind != BackendProtocol::ReplyAction::PostAccepted);
    if (!post && status != 200)
        FUZZ_CHECK(action.kind == BackendProtocol::ReplyAction::Ignore);
    if (action.kind == BackendProtocol::ReplyAction::Advert) {
        // An advert token from the network: opening it never fails loudly.
        seal().openAdvert(action.text.toUtf8());
    }
    BackendProtocol::trimAdres(QString::fromUtf8(body));
    const QUrl url = BackendProtocol::formUrl(QString::fromUtf8(body));
    if (BackendProtocol::isWebLink(url))
        FUZZ_CHECK(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void checkSealRoundTrip(FuzzInput &in)
{
    const QString title = QString::fromUtf8(in.bytes(256));
    const QString address = QString::fromUtf8(in.bytes(256));
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("adTitle"), title},
                                                      {QStringLiteral("adAdress"), address}})
                                .toJson(QJsonDocument::Compact);
    const QByteArray token = seal().wrap(QString::fromUtf8(json));
    const BackendProtocol::AdvertContent advert = seal().openAdvert(token);
    FUZZ_CHECK(advert.title == title);
    FUZZ_CHECK(advert.address == address);

    // Any token opens without harm, however it was cut or garbled.
    seal().openAdvert(in.bytes(512));
}

void checkCipher(FuzzInput &in)
{
    const auto level = AesCipher::CipherLevel(in.byte() % 4);
    const auto mode = AesCipher::CipherMode(in.byte() % 5);
    const auto padding = AesCipher::CipherPadding(in.byte() % 4);
    const QByteArray key = in.bytes(40);
    const QByteArray iv = in.bytes(20);
    const QByteArray text = in.bytes(300);
    const AesCipher cipher(level, mode, padding);
    const QByteArray sealed = cipher.encrypt(text, key, iv);
    const QByteArray opened = cipher.decrypt(sealed, key, iv);
    if (!sealed.isEmpty()) {
        FUZZ_CHECK(sealed.size() % AesCipher::BLOCK_SIZE == 0);
        FUZZ_CHECK(opened.size() == sealed.size());
        FUZZ_CHECK(opened.startsWith(text));
        // ISO padding adds nothing to whole blocks, so only text of a partial block comes back.
        if (padding == AesCipher::PadPKCS7
            || (padding == AesCipher::PadISO && text.size() % AesCipher::BLOCK_SIZE != 0))
            FUZZ_CHECK(cipher.stripPadding(opened) == text);
    }
    // Cipher text from anywhere, of any length.
    cipher.decrypt(text, key, iv);
    cipher.stripPadding(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler installed = qInstallMessageHandler(dropDebugLines);
    Q_UNUSED(installed)
    FuzzInput in(data, size);
    switch (in.byte() % 3) {
    case 0:
        checkReply(in);
        break;
    case 1:
        checkSealRoundTrip(in);
        break;
    default:
        checkCipher(in);
        break;
    }
    return 0;
}
