/*
 * Checks the rules of the backend protocol by calling them directly and comparing the results with
 * tables; no server is started here. Qt Test runs a slot ending in _data first, then calls the
 * slot of the same name once for each row it added. What the client seals is opened by
 * backendOpen, and what the client must open is made by backendSeal, so both directions meet code
 * other than the client's own. The two sides agree only because they share one key text and one IV
 * text. The last test changes the process environment and puts it back.
 */
#include "online/myhttphandle.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace BackendProtocol;

namespace {

// The key text may have any length because it is hashed before use. The IV text is used as it
// stands, so it must be exactly 16 bytes, one AES block.
const QString testKeyText = QStringLiteral("testKey12345");
const QString testIvText = QStringLiteral("testIv0123456789");

QByteArray testKey()
{
    // SHA-256 gives 32 bytes, the key length that AES-256 needs.
    return QCryptographicHash::hash(testKeyText.toUtf8(), QCryptographicHash::Sha256);
}

// The backend's side of the seal, written out with the cipher's one-shot forms so that it does
// not share code with the client under test.
QByteArray backendOpen(const QByteArray &sealed, const QByteArray &iv = testIvText.toUtf8())
{
    // The padding is still on the result of the decryption and comes off in a second step. A
    // sealed four-byte nonce, for example, opens to 16 bytes, of which the last twelve each hold
    // the value 12.
    const QByteArray plain = AesCipher::decryptOnce(AesCipher::Level256, AesCipher::ModeCBC, sealed,
                                                    testKey(), iv, AesCipher::PadPKCS7);
    return AesCipher::stripPaddingWith(plain, AesCipher::PadPKCS7);
}

// Returns standard Base64, the form in which openAdvert takes its token.
QByteArray backendSeal(const QByteArray &plain)
{
    return AesCipher::encryptOnce(AesCipher::Level256, AesCipher::ModeCBC, plain, testKey(),
                                  testIvText.toUtf8(), AesCipher::PadPKCS7)
        .toBase64();
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    // Byte i takes bits 8*i to 8*i+7, so 0x01020304 becomes 04 03 02 01. Shifting the value
    // instead of copying its memory gives the same order on any machine.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

} // namespace

// There is no shared fixture: a slot that needs a Seal builds its own from the same two texts, so
// the slots can run singly or in another order.
class TestBackendProtocol : public QObject
{
    Q_OBJECT
private slots:
    void formUrl_data();
    void formUrl();
    void advertUrlText_data();
    void advertUrlText();
    void advertToken_data();
    void advertToken();
    void advertTokenWithBadIvIsEmpty();
    void wrap_data();
    void wrap();
    void statisticsPayloadIsExact();
    void readCmd_data();
    void readCmd();
    void trimAdres_data();
    void trimAdres();
    void interpretReply_data();
    void interpretReply();
    void openAdvert_data();
    void openAdvert();
    void isWebLink_data();
    void isWebLink();
    void buildSettingsFollowEnvironment();
};

void TestBackendProtocol::formUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url");
    QTest::newRow("scheme given") << "http://127.0.0.1:8080"
                                  << "http://127.0.0.1:8080/tobackend/version";
    QTest::newRow("https kept") << "https://backend.example"
                                << "https://backend.example/tobackend/version";
    // Without a scheme the host:port must not be taken for a scheme and a path.
    QTest::newRow("host and port, no scheme") << "127.0.0.1:8080"
                                              << "http://127.0.0.1:8080/tobackend/version";
    // A name with a dot is a valid URL scheme by its grammar, which a numeric address is not, so
    // this row can fail where the one above passes.
    QTest::newRow("name and port, no scheme") << "backend.example:81"
                                              << "http://backend.example:81/tobackend/version";
    QTest::newRow("blanks trimmed") << "  http://backend.example"
                                    << "http://backend.example/tobackend/version";
    // The prefix stays, and the fixed part of the path is appended after it.
    QTest::newRow("host with a path prefix") << "http://backend.example/api"
                                             << "http://backend.example/api/tobackend/version";
}

void TestBackendProtocol::formUrl()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    // The namespace has to be spelled out here and in the slots like it, because inside the class
    // the plain name finds the slot and not the function under test.
    QCOMPARE(BackendProtocol::formUrl(baseUrlFor(host) + "/version").toString(), url);
}

void TestBackendProtocol::advertUrlText_data()
{
    QTest::addColumn<quint32>("nonce");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << "http://h/tobackend/adv/0/TOKEN==";
    QTest::newRow("largest, never signed")
        << 4294967295u << "http://h/tobackend/adv/4294967295/TOKEN==";
    // This is 2^31, the first value that a signed 32-bit conversion would print with a minus sign.
    QTest::newRow("top bit set") << 2147483648u << "http://h/tobackend/adv/2147483648/TOKEN==";
}

void TestBackendProtocol::advertUrlText()
{
    QFETCH(quint32, nonce);
    QFETCH(QString, text);
    // The token's "==" must come through as it is, without percent-encoding.
    QCOMPARE(BackendProtocol::advertUrlText(baseUrlFor("http://h"), nonce, "TOKEN=="), text);
}

void TestBackendProtocol::advertToken_data()
{
    QTest::addColumn<quint32>("nonce");
    QTest::newRow("zero") << 0u;
    // Four different bytes tell the two byte orders apart; zero and the largest value look the
    // same in both.
    QTest::newRow("byte order shows") << 0x01020304u;
    QTest::newRow("largest") << 4294967295u;
    // Scanned for a token that contains "-" or "_", so the URL-safe alphabet is really in use.
    for (quint32 nonce = 1; nonce < 64; ++nonce) {
        // Key and IV are fixed, so the search finds the same nonce on every run. It stops at the
        // first match to add the row only once.
        const QString token = Seal(testKeyText, testIvText).advertToken(nonce);
        if (token.contains('-') && token.contains('_')) {
            QTest::newRow("URL-safe characters") << nonce;
            break;
        }
    }
}

void TestBackendProtocol::advertToken()
{
    QFETCH(quint32, nonce);
    const QString token = Seal(testKeyText, testIvText).advertToken(nonce);
    // One 16-byte block is 128 bits, which takes 22 characters of six bits and two "=" signs, 24
    // characters in all.
    QVERIFY2(QRegularExpression("^[A-Za-z0-9_-]{22}==$").match(token).hasMatch(),
             qPrintable(token));
    // The URL-safe alphabet must be named: by default Qt skips "-" and "_" as foreign characters,
    // and the result would be too short.
    const QByteArray sealed =
        QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding);
    // Four nonce bytes and twelve padding bytes fill exactly one block.
    QCOMPARE(sealed.size(), 16);
    QCOMPARE(backendOpen(sealed), littleEndian(nonce));
}

void TestBackendProtocol::advertTokenWithBadIvIsEmpty()
{
    // A 15-byte IV cannot seal anything; the request then carries an empty token.
    QCOMPARE(Seal(testKeyText, "fifteen-bytes!!").advertToken(7), QString());
    // Wrapping fails in the same way. The comparison treats null and empty alike, so either one
    // passes.
    QCOMPARE(Seal(testKeyText, "fifteen-bytes!!").wrap("text"), QByteArray());
}

void TestBackendProtocol::wrap_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QByteArray>("sentBytes");
    // PKCS7 adds at least one byte, so n bytes become 16 * (n / 16 + 1): 15 give 16, while 16 and
    // 17 both give 32.
    QTest::addColumn<int>("sealedLength");
    QTest::newRow("15 bytes, one block")
        << "fifteen bytes.." << QByteArray("fifteen bytes..") << 16;
    QTest::newRow("16 bytes, a whole padding block")
        << "sixteen bytes..." << QByteArray("sixteen bytes...") << 32;
    QTest::newRow("17 bytes") << "seventeen bytes.." << QByteArray("seventeen bytes..") << 32;
    // Nine characters, but 25 bytes in UTF-8: eight of three bytes and one line feed. A length
    // counted in characters would give one block instead of two.
    QTest::newRow("Chinese text as UTF-8") << QStringLiteral("串口打不开\n第二行")
                                           << QStringLiteral("串口打不开\n第二行").toUtf8() << 32;
    // The explicit length of 12 carries the zero byte into the string; without it the conversion
    // itself would stop there. Only the six bytes before it are to be sealed.
    QTest::newRow("cut at the first NUL")
        << QString::fromUtf8("before\0after", 12) << QByteArray("before") << 16;
}

void TestBackendProtocol::wrap()
{
    QFETCH(QString, payload);
    QFETCH(QByteArray, sentBytes);
    QFETCH(int, sealedLength);
    const QByteArray body = Seal(testKeyText, testIvText).wrap(payload);
    // Decoding skips characters outside the alphabet, so the text has to be checked before it is
    // decoded.
    QVERIFY2(QRegularExpression("^[A-Za-z0-9+/]*=*$").match(QString::fromLatin1(body)).hasMatch(),
             body.constData());
    const QByteArray sealed = QByteArray::fromBase64(body);
    QCOMPARE(sealed.size(), sealedLength);
    QCOMPARE(body, sealed.toBase64()); // standard alphabet, "=" padding kept
    QCOMPARE(backendOpen(sealed), sentBytes);
}

void TestBackendProtocol::statisticsPayloadIsExact()
{
    // Compared character by character, since indentation, field order and the final line feed are
    // sealed along with the data, and a JSON parser would not notice a change in them.
    QCOMPARE(statisticsPayload("00:1A:2B:3C:4D:5E"),
             QStringLiteral("{\n    \"appname\": \"serialport\",\n"
                            "    \"macaddr\": \"00:1A:2B:3C:4D:5E\"\n}\n"));
    // Without an address the field stays, with an empty value.
    QCOMPARE(statisticsPayload(QString()),
             QStringLiteral("{\n    \"appname\": \"serialport\",\n    \"macaddr\": \"\"\n}\n"));
}

void TestBackendProtocol::readCmd_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("cmd");
    QTest::newRow("whole number") << QByteArray(R"({"cmd":3})") << 3;
    // JSON has a single number type, so 3.0 is the same value as 3.
    QTest::newRow("written as a fraction of zero") << QByteArray(R"({"cmd":3.0})") << 3;
    QTest::newRow("negative") << QByteArray(R"({"cmd":-1})") << -1;
    // Zero is the answer for everything that is not a whole number within int, so it cannot serve
    // as a real command.
    QTest::newRow("string") << QByteArray(R"({"cmd":"1"})") << 0;
    QTest::newRow("fraction") << QByteArray(R"({"cmd":2.5})") << 0;
    QTest::newRow("missing") << QByteArray(R"({"version":"3.9.1"})") << 0;
    QTest::newRow("null") << QByteArray(R"({"cmd":null})") << 0;
    QTest::newRow("boolean") << QByteArray(R"({"cmd":true})") << 0;
    // Truncated to 32 bits this would read as 3 and be taken for a post answer.
    QTest::newRow("beyond int, not wrapped") << QByteArray(R"({"cmd":4294967299})") << 0;
}

void TestBackendProtocol::readCmd()
{
    QFETCH(QByteArray, json);
    QFETCH(int, cmd);
    QCOMPARE(BackendProtocol::readCmd(QJsonDocument::fromJson(json).object()), cmd);
}

void TestBackendProtocol::trimAdres_data()
{
    QTest::addColumn<QString>("adres");
    QTest::addColumn<QString>("token");
    // Two characters go from the front and one from the back.
    QTest::newRow("b'...' wrapping") << "b'QUJD+/=='"
                                     << "QUJD+/==";
    QTest::newRow("one character inside") << "b'x'"
                                          << "x";
    QTest::newRow("exactly the wrapping") << "b''"
                                          << "";
    // Input shorter than the three wrapping characters must give an empty text and not reach
    // outside the string.
    QTest::newRow("two characters") << "b'"
                                    << "";
    QTest::newRow("one character") << "b"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBackendProtocol::trimAdres()
{
    QFETCH(QString, adres);
    QFETCH(QString, token);
    QCOMPARE(BackendProtocol::trimAdres(adres), token);
}

void TestBackendProtocol::interpretReply_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The kind travels as an int, which the data table can store and print without registering the
    // enum as a metatype.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using A = ReplyAction;
    const bool get = false;
    const bool post = true;
    QTest::newRow("version") << get << 200 << QByteArray(R"({"cmd":2,"version":"3.9.0"})")
                             << int(A::Version) << "3.9.0";
    // The command alone settles the kind; an unusable field only leaves the text empty.
    QTest::newRow("version not a string gives empty")
        << get << 200 << QByteArray(R"({"cmd":2,"version":391})") << int(A::Version) << "";
    QTest::newRow("version missing gives empty")
        << get << 200 << QByteArray(R"({"cmd":2})") << int(A::Version) << "";
    QTest::newRow("advert token trimmed")
        << get << 200 << QByteArray(R"({"cmd":1,"adres":"b'QUJD'"})") << int(A::Advert) << "QUJD";
    // The characters are cut by position, not by what they are: "wxyz" loses "wx" and "z".
    QTest::newRow("cmd decides, not the request: advert answer to any GET")
        << get << 200 << QByteArray(R"({"cmd":1,"adres":"wxyz"})") << int(A::Advert) << "y";
    QTest::newRow("GET with status 202 ignored")
        << get << 202 << QByteArray(R"({"cmd":2,"version":"3.9.0"})") << int(A::Ignore) << "";
    QTest::newRow("cmd as string ignored")
        << get << 200 << QByteArray(R"({"cmd":"2","version":"3.9.0"})") << int(A::Ignore) << "";
    QTest::newRow("GET answered with cmd 3 ignored")
        << get << 200 << QByteArray(R"({"cmd":3})") << int(A::Ignore) << "";
    QTest::newRow("not JSON") << get << 200 << QByteArray("<html>busy</html>") << int(A::Ignore)
                              << "";
    // The cmd sits inside an array, and only an object at the top level counts.
    QTest::newRow("JSON array") << get << 200 << QByteArray(R"([{"cmd":2}])") << int(A::Ignore)
                                << "";
    QTest::newRow("post accepted")
        << post << 200 << QByteArray(R"({"cmd":3})") << int(A::PostAccepted) << "";
    // The status matters for a GET but not here, so 202, which is ignored above, is accepted for a
    // post.
    QTest::newRow("post accepted whatever the status")
        << post << 202 << QByteArray(R"({"cmd":3})") << int(A::PostAccepted) << "";
    QTest::newRow("post with cmd as string")
        << post << 200 << QByteArray(R"({"cmd":"3"})") << int(A::Ignore) << "";
    QTest::newRow("post answered with a version")
        << post << 200 << QByteArray(R"({"cmd":2,"version":"1"})") << int(A::Ignore) << "";
    QTest::newRow("post answered with nothing")
        << post << 200 << QByteArray() << int(A::Ignore) << "";
}

void TestBackendProtocol::interpretReply()
{
    QFETCH(bool, post);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const ReplyAction action = BackendProtocol::interpretReply(post, status, body);
    QCOMPARE(int(action.kind), kind);
    QCOMPARE(action.text, text);
}

void TestBackendProtocol::openAdvert_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    // The link travels inside the sealed JSON, so "&", "=" and "+" must come back unchanged.
    QTest::newRow("title and link")
        << backendSeal(R"({"adTitle":"新品","adAdress":"https://shop.example/p?id=1&x=+"})")
        << QStringLiteral("新品") << "https://shop.example/p?id=1&x=+";
    // Base64 decoding skips the line feed and the blank around the token, so neither shifts the
    // blocks.
    QTest::newRow("stray characters skipped")
        << ("\n" + backendSeal(R"({"adTitle":"t","adAdress":"http://a"})") + " ") << "t"
        << "http://a";
    QTest::newRow("title not a string")
        << backendSeal(R"({"adTitle":5,"adAdress":"http://a"})") << ""
        << "http://a";
    // With "junk" still attached the text would not parse as JSON and the title would be lost too.
    // The address is empty because the object has none.
    QTest::newRow("text after a zero byte dropped")
        << backendSeal(QByteArray(R"({"adTitle":"t"})") + '\0' + "junk") << "t"
        << "";
    QTest::newRow("not JSON") << backendSeal("plain words") << ""
                              << "";
    // "QUJD" is valid Base64 but decodes to the three bytes "ABC", which is no whole cipher block.
    QTest::newRow("not Base64 of whole blocks") << QByteArray("QUJD") << ""
                                                << "";
    QTest::newRow("empty token") << QByteArray() << ""
                                 << "";
}

void TestBackendProtocol::openAdvert()
{
    QFETCH(QByteArray, token);
    QFETCH(QString, title);
    QFETCH(QString, address);
    const AdvertContent advert = Seal(testKeyText, testIvText).openAdvert(token);
    QCOMPARE(advert.title, title);
    QCOMPARE(advert.address, address);
}

void TestBackendProtocol::isWebLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("web");
    QTest::newRow("https") << "https://shop.example/p?id=1" << true;
    QTest::newRow("http") << "http://shop.example" << true;
    // QUrl turns the scheme into lower case while parsing, so capitals make no difference.
    QTest::newRow("scheme in capitals") << "HTTPS://shop.example" << true;
    // From here on the rows are targets that the desktop could open as a file, a program or a
    // script; they must be refused.
    QTest::newRow("local file URL") << "file:///etc/passwd" << false;
    QTest::newRow("local path") << "/usr/bin/xterm" << false;
    QTest::newRow("Windows path") << "C:\\Windows\\System32\\calc.exe" << false;
    QTest::newRow("custom scheme") << "ms-settings:network" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("empty") << "" << false;
}

void TestBackendProtocol::isWebLink()
{
    QFETCH(QString, link);
    QFETCH(bool, web);
    QCOMPARE(BackendProtocol::isWebLink(QUrl(link, QUrl::TolerantMode)), web);
}

void TestBackendProtocol::buildSettingsFollowEnvironment()
{
    const QByteArray variable = "ZINTAR_BACKEND_HOST";
    const QByteArray saved = qgetenv(variable);
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet(variable);
    qputenv(variable, "http://127.0.0.1:9");
    QCOMPARE(BuildSettings::backendHost(), QStringLiteral("http://127.0.0.1:9"));
    // Set but empty switches the backend off even when the build names one.
    qputenv(variable, "");
    QCOMPARE(BuildSettings::backendHost(), QString());
    // A handle built without arguments must follow the same setting.
    QVERIFY(!MyHttpHandle().hasBackend());
    if (wasSet)
        qputenv(variable, saved);
    else
        qunsetenv(variable);
}

QTEST_GUILESS_MAIN(TestBackendProtocol)
#include "testbackendprotocol.moc"
