/*
 * Checks the AES class against published vectors, against its own inverse and against the openssl
 * command. An object holds level, mode and padding scheme, while key and IV come with each call;
 * static variants take everything at once and are expected to give the same results. Encryption
 * pads the text, but decryption hands back the trailer as well, so recovering the text takes
 * decrypt and then stripPadding. Bad keys, IVs and modes are reported by an empty array. The _data
 * slots fill the tables from which the tests of the same name run once per row.
 */
#include "online/aescipher.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using Aes = AesCipher;

// Levels, modes and paddings travel through the tables as plain ints, so a row can also carry
// a code outside the named values.
namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// NIST SP 800-38A, appendix F: the shared keys, IV and four-block plain text.
const QByteArray sp800Key128 = hex("2b7e151628aed2a6abf7158809cf4f3c");
// 24 bytes, the length that the 192-bit level requires.
const QByteArray sp800Key192 = hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray sp800Key256 =
    hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const QByteArray sp800Iv = hex("000102030405060708090a0b0c0d0e0f");
// 64 bytes, exactly four blocks, so zero padding leaves it as it is and the cipher text can be
// compared whole.
const QByteArray sp800Plain = hex("6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                  "f69f2445df4f9b17ad2b417be66c3710");

// Test text whose bytes include 0x00 and 0x80 inside but never at the end, so every padding
// scheme can tell its own trailer from the data.
QByteArray sampleText(int length)
{
    // The text depends on its length alone, so a failing row repeats with the same bytes.
    QByteArray text(length, '\0');
    for (int i = 0; i < length; ++i)
        text[i] = static_cast<char>((i * 37 + 11) & 0xff);
    // The forced bytes sit at positions 1 and 2. From four bytes up neither of them is the last
    // one, and shorter texts are left without them.
    if (length > 3) {
        text[1] = '\0';
        text[2] = static_cast<char>(0x80);
    }
    // Zero padding adds nothing to a full block, yet stripping still removes trailing zeros.
    // Ending in 'z' keeps the text itself from being shortened. The guard avoids index -1 on empty
    // text.
    if (length > 0)
        text[length - 1] = 'z';
    return text;
}

int keyLengthOf(int level)
{
    // Any code other than the two larger levels counts as 16 bytes, in step with the cipher
    // treating an unknown level as AES-128.
    return level == Aes::Level192 ? 24 : level == Aes::Level256 ? 32 : 16;
}

} // namespace

class TestAesCipher : public QObject
{
    Q_OBJECT
private slots:
    void fips197Examples_data();
    void fips197Examples();
    void sp800Vectors_data();
    void sp800Vectors();
    void keySchedule_data();
    void keySchedule();
    void paddingAdded_data();
    void paddingAdded();
    void roundTrip_data();
    void roundTrip();
    void stripRules_data();
    void stripRules();
    void emptyResults_data();
    void emptyResults();
    void decryptPartialBlock_data();
    void decryptPartialBlock();
    void matchesOpensslCbc_data();
    void matchesOpensslCbc();
};

void TestAesCipher::fips197Examples_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");

    QTest::newRow("AES-128") << int(Aes::Level128) << hex("000102030405060708090a0b0c0d0e0f")
                             << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("AES-192") << int(Aes::Level192)
                             << hex("000102030405060708090a0b0c0d0e0f1011121314151617")
                             << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("AES-256") << int(
        Aes::Level256) << hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                             << hex("8ea2b7ca516745bfeafc49904b496089");
    // The key and the expected block are those of the AES-128 row; only the level code differs.
    QTest::newRow("unknown level code acts as AES-128")
        << 7 << hex("000102030405060708090a0b0c0d0e0f") << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
}

void TestAesCipher::fips197Examples()
{
    QFETCH(int, level);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");

    // Neither scheme adds anything to a whole block, so the bare block cipher shows through.
    for (const Aes::CipherPadding padding : {Aes::PadZero, Aes::PadISO}) {
        // The table carries ints, so the level is cast back here. Code 7 reaches the class
        // unchanged.
        const Aes aes(Aes::CipherLevel(level), Aes::ModeECB, padding);
        QCOMPARE(aes.encrypt(plain, key), cipher);
        // The IV given here is 14 bytes long, a length the chained modes would refuse, so ECB must
        // not even check it.
        QCOMPARE(aes.encrypt(plain, key, "ignored by ECB"), cipher);
        // No stripping is needed before comparing, as a whole block gained no trailer under either
        // scheme.
        QCOMPARE(aes.decrypt(cipher, key), plain);
    }
}

void TestAesCipher::sp800Vectors_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("cipher");

    // Held as int because the columns are declared int, and Qt Test requires a value streamed into
    // a row to have the type of its column.
    const int l128 = Aes::Level128, l192 = Aes::Level192, l256 = Aes::Level256;
    const int ecb = Aes::ModeECB, cbc = Aes::ModeCBC, cfb = Aes::ModeCFB, ofb = Aes::ModeOFB;

    // ECB uses no IV, so its rows pass an empty one; the other modes share the same 16 bytes.
    QTest::newRow("ECB-AES128") << l128 << ecb << sp800Key128 << QByteArray()
                                << hex("3ad77bb40d7a3660a89ecaf32466ef97"
                                       "f5d3d58503b9699de785895a96fdbaaf"
                                       "43b1cd7f598ece23881b00e3ed030688"
                                       "7b0c785e27e8ad3f8223207104725dd4");
    QTest::newRow("ECB-AES192") << l192 << ecb << sp800Key192 << QByteArray()
                                << hex("bd334f1d6e45f25ff712a214571fa5cc"
                                       "974104846d0ad3ad7734ecb3ecee4eef"
                                       "ef7afd2270e2e60adce0ba2face6444e"
                                       "9a4b41ba738d6c72fb16691603c18e0e");
    QTest::newRow("ECB-AES256") << l256 << ecb << sp800Key256 << QByteArray()
                                << hex("f3eed1bdb5d2a03c064b5a7e3db181f8"
                                       "591ccb10d410ed26dc5ba74a31362870"
                                       "b6ed21b99ca6f4f9f153e7b1beafed1d"
                                       "23304b7a39f9f3ff067d8d8f9e24ecc7");
    QTest::newRow("CBC-AES128") << l128 << cbc << sp800Key128 << sp800Iv
                                << hex("7649abac8119b246cee98e9b12e9197d"
                                       "5086cb9b507219ee95db113a917678b2"
                                       "73bed6b8e3c1743b7116e69e22229516"
                                       "3ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("CBC-AES192") << l192 << cbc << sp800Key192 << sp800Iv
                                << hex("4f021db243bc633d7178183a9fa071e8"
                                       "b4d9ada9ad7dedf4e5e738763f69145a"
                                       "571b242012fb7ae07fa9baac3df102e0"
                                       "08b0e27988598881d920a9e64f5615cd");
    QTest::newRow("CBC-AES256") << l256 << cbc << sp800Key256 << sp800Iv
                                << hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                                       "9cfc4e967edb808d679f777bc6702c7d"
                                       "39f23369a9d9bacfa530e26304231461"
                                       "b2eb05e2c39be9fcda6c19078c6a9d1b");
    // Feedback is a full block at a time. The next block is masked with the encrypted cipher text
    // of the previous one.
    QTest::newRow("CFB128-AES128") << l128 << cfb << sp800Key128 << sp800Iv
                                   << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                          "c8a64537a0b3a93fcde3cdad9f1ce58b"
                                          "26751f67a3cbb140b1808cf187a4f4df"
                                          "c04b05357c5d1c0eeac4c66f9ff7f2e6");
    QTest::newRow("CFB128-AES192") << l192 << cfb << sp800Key192 << sp800Iv
                                   << hex("cdc80d6fddf18cab34c25909c99a4174"
                                          "67ce7f7f81173621961a2b70171d3d7a"
                                          "2e1e8a1dd59b88b1c8e60fed1efac4c9"
                                          "c05f9f9ca9834fa042ae8fba584b09ff");
    QTest::newRow("CFB128-AES256") << l256 << cfb << sp800Key256 << sp800Iv
                                   << hex("dc7e84bfda79164b7ecd8486985d3860"
                                          "39ffed143b28b1c832113c6331e5407b"
                                          "df10132415e54b92a13ed0a8267ae2f9"
                                          "75a385741ab9cef82031623d55b1e471");
    // The first block equals that of CFB, since both modes encrypt the IV and XOR the text with
    // it. They part from the second block on, where OFB feeds back the key stream instead of the
    // cipher text, so a one-block vector could not tell them apart.
    QTest::newRow("OFB-AES128") << l128 << ofb << sp800Key128 << sp800Iv
                                << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                       "7789508d16918f03f53c52dac54ed825"
                                       "9740051e9c5fecf64344f7a82260edcc"
                                       "304c6528f659c77866a510d9c1d6ae5e");
    QTest::newRow("OFB-AES192") << l192 << ofb << sp800Key192 << sp800Iv
                                << hex("cdc80d6fddf18cab34c25909c99a4174"
                                       "fcc28b8d4c63837c09e81700c1100401"
                                       "8d9a9aeac0f6596f559c6d4daf59a5f2"
                                       "6d9f200857ca6c3e9cac524bd9acc92a");
    QTest::newRow("OFB-AES256") << l256 << ofb << sp800Key256 << sp800Iv
                                << hex("dc7e84bfda79164b7ecd8486985d3860"
                                       "4febdc6740d20b3ac88f6ad82a4fb08d"
                                       "71ab47a086e86eedf39d1c5bba97c408"
                                       "0126141d67f37be8538f5a8be740e484");
}

void TestAesCipher::sp800Vectors()
{
    QFETCH(int, level);
    QFETCH(int, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, cipher);
    const auto lv = Aes::CipherLevel(level);
    const auto md = Aes::CipherMode(mode);

    // Zero padding adds nothing to the 64 aligned bytes, so the result is the published vector
    // with no trailer.
    const Aes aes(lv, md, Aes::PadZero);
    QCOMPARE(aes.encrypt(sp800Plain, key, iv), cipher);
    // Goes through the static call while the line above used an object, so the vector covers both
    // ways in.
    QCOMPARE(Aes::decryptOnce(lv, md, cipher, key, iv, Aes::PadZero), sp800Plain);

    // PKCS#7 appends a whole block to aligned text; the four known blocks must still lead.
    const QByteArray padded = Aes::encryptOnce(lv, md, sp800Plain, key, iv, Aes::PadPKCS7);
    // 64 bytes of text and a 16-byte padding block make 80.
    QCOMPARE(padded.size(), 80);
    // In all four modes a cipher block depends on the text up to that block only, so the added
    // block cannot alter the first four.
    QCOMPARE(padded.left(64), cipher);
}

void TestAesCipher::keySchedule_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("key");
    // One 16-byte round key for each round and one more to start with: 16 * 11 = 176 for 10
    // rounds, 16 * 13 = 208 for 12 and 16 * 15 = 240 for 14.
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("lastRoundKey");

    // FIPS-197 appendix A: w[4*Nr] .. w[4*Nr+3] of each expansion.
    QTest::newRow("AES-128") << int(Aes::Level128) << sp800Key128 << 176
                             << hex("d014f9a8c9ee2589e13f0cc8b6630ca6");
    QTest::newRow("AES-192") << int(Aes::Level192) << sp800Key192 << 208
                             << hex("e98ba06f448c773c8ecc720401002202");
    // Exercises the extra S-box step that only 256-bit keys take.
    QTest::newRow("AES-256") << int(Aes::Level256) << sp800Key256 << 240
                             << hex("fe4890d1e6188d0b046df344706c631e");
}

void TestAesCipher::keySchedule()
{
    QFETCH(int, level);
    QFETCH(QByteArray, key);
    QFETCH(int, size);
    QFETCH(QByteArray, lastRoundKey);

    const QByteArray schedule = Aes::keyExpansionOnce(Aes::CipherLevel(level), Aes::ModeCBC, key);
    QCOMPARE(schedule.size(), size);
    // The expansion starts with the key itself, unchanged.
    QCOMPARE(schedule.left(key.size()), key);
    // Each word is built from earlier ones, so an error anywhere in the chain is likely to reach
    // the last round key.
    QCOMPARE(schedule.right(16), lastRoundKey);
    // The object uses ECB and the static call used CBC: the schedule may depend on level and key
    // but not on the mode.
    QCOMPARE(Aes(Aes::CipherLevel(level), Aes::ModeECB, Aes::PadZero).keyExpansion(key), schedule);
}

void TestAesCipher::paddingAdded_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("length");
    // The exact bytes expected after the text once decrypted. They also fix the size of the cipher
    // text.
    QTest::addColumn<QByteArray>("trailer");
    // Whether stripPadding is expected to remove that trailer again.
    QTest::addColumn<bool>("stripped");

    const int zero = Aes::PadZero, pkcs7 = Aes::PadPKCS7, iso = Aes::PadISO;
    // With no padding to add there is no block to encrypt, so empty text gives an empty cipher
    // text. Here that is a valid result and not a refusal.
    QTest::newRow("zero, 0 bytes") << zero << 0 << QByteArray() << true;
    QTest::newRow("zero, 15 bytes") << zero << 15 << QByteArray(1, '\0') << true;
    QTest::newRow("zero, 16 bytes") << zero << 16 << QByteArray() << true;
    QTest::newRow("zero, 17 bytes") << zero << 17 << QByteArray(15, '\0') << true;
    // PKCS#7 always pads, so empty and aligned text gain a whole block of 0x10.
    QTest::newRow("pkcs7, 0 bytes") << pkcs7 << 0 << QByteArray(16, '\x10') << true;
    // The count fills up the block: 16 - 15 = 1, so one byte of value 1.
    QTest::newRow("pkcs7, 15 bytes") << pkcs7 << 15 << hex("01") << true;
    QTest::newRow("pkcs7, 16 bytes") << pkcs7 << 16 << QByteArray(16, '\x10') << true;
    // 17 bytes need 15 more to reach 32, and each added byte holds that count, 0x0f.
    QTest::newRow("pkcs7, 17 bytes") << pkcs7 << 17 << QByteArray(15, '\x0f') << true;
    // The ISO scheme marks only a partial last block, so empty and aligned text gain no marker.
    QTest::newRow("iso, 0 bytes") << iso << 0 << QByteArray() << true;
    QTest::newRow("iso, 15 bytes") << iso << 15 << hex("80") << true;
    QTest::newRow("iso, 16 bytes") << iso << 16 << QByteArray() << true;
    // The marker takes one byte and zeros fill the rest: 17 + 1 + 14 = 32.
    QTest::newRow("iso, 17 bytes") << iso << 17 << hex("80") + QByteArray(14, '\0') << true;
    // An unknown scheme pads like zero padding but never strips.
    QTest::newRow("unknown code, 17 bytes") << 5 << 17 << QByteArray(15, '\0') << false;
}

void TestAesCipher::paddingAdded()
{
    QFETCH(int, padding);
    QFETCH(int, length);
    QFETCH(QByteArray, trailer);
    QFETCH(bool, stripped);
    const QByteArray plain = sampleText(length);

    const Aes aes(Aes::Level128, Aes::ModeECB, Aes::CipherPadding(padding));
    // ECB with no IV keeps chaining out of the picture, so a failure here points at the padding.
    const QByteArray cipher = aes.encrypt(plain, sp800Key128);
    QCOMPARE(cipher.size(), length + trailer.size());
    const QByteArray decrypted = aes.decrypt(cipher, sp800Key128);
    // decrypt must leave the trailer in place; a caller who wants the bare text has to strip it.
    QCOMPARE(decrypted, plain + trailer);
    QCOMPARE(aes.stripPadding(decrypted), stripped ? plain : plain + trailer);
}

void TestAesCipher::roundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("padding");

    // The names are looked up by enumerator value, so their order must follow the enums. A new
    // mode or scheme needs its name here before the loops below reach it.
    const char *modeNames[] = {"ECB", "CBC", "CFB", "OFB"};
    const char *paddingNames[] = {"zero", "pkcs7", "iso"};
    // Four modes by three schemes give twelve rows.
    for (int mode = Aes::ModeECB; mode <= Aes::ModeOFB; ++mode) {
        for (int padding = Aes::PadZero; padding <= Aes::PadISO; ++padding)
            QTest::addRow("%s, %s", modeNames[mode], paddingNames[padding]) << mode << padding;
    }
}

void TestAesCipher::roundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, padding);
    const Aes aes(Aes::Level256, Aes::CipherMode(mode), Aes::CipherPadding(padding));

    // Several blocks catch chaining faults that a single block would hide.
    for (const int length : {0, 1, 15, 16, 17, 31, 32, 33, 69}) {
        const QByteArray plain = sampleText(length);
        // The IV is passed for ECB too, where it has no effect, so one call serves all modes.
        const QByteArray cipher = aes.encrypt(plain, sp800Key256, sp800Iv);
        // The lengths are looped inside one row, so the message carries the length that failed.
        QVERIFY2(cipher.size() % 16 == 0, qPrintable(QString::number(length)));
        // A refused call returns an empty array, which passes the check for whole blocks. This one
        // catches it for all lengths but 0.
        QVERIFY2(cipher.size() >= length, qPrintable(QString::number(length)));
        // Key, IV and scheme must match those used to encrypt. Length 69, four blocks and five
        // bytes, follows the chaining across several blocks.
        QCOMPARE(aes.stripPadding(aes.decrypt(cipher, sp800Key256, sp800Iv)), plain);
    }
}

void TestAesCipher::stripRules_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    const int zero = Aes::PadZero, pkcs7 = Aes::PadPKCS7, iso = Aes::PadISO;

    // There is no last byte to read, so emptiness has to be tested before the count is taken.
    QTest::newRow("pkcs7, empty") << pkcs7 << QByteArray() << QByteArray();
    QTest::newRow("pkcs7, three pad bytes") << pkcs7 << hex("616263030303") << hex("616263");
    // Only the last byte is read; the bytes it removes are not compared with it.
    QTest::newRow("pkcs7, pad bytes not checked")
        << pkcs7 << hex("6162636401ff03") << hex("61626364");
    // A count equal to the length is still valid and leaves nothing, as happens when empty text
    // was padded.
    QTest::newRow("pkcs7, count equals length") << pkcs7 << QByteArray(16, '\x10') << QByteArray();
    // A count of 0 removes nothing, so the zero byte stays as data.
    QTest::newRow("pkcs7, last byte 0x00") << pkcs7 << hex("61626300") << hex("61626300");
    // 0x90 and 0x80 are negative as signed bytes, so they remove nothing even where the data
    // would be long enough for 144 or 128 bytes.
    QTest::newRow("pkcs7, last byte 0x90") << pkcs7 << hex("61626390") << hex("61626390");
    QTest::newRow("pkcs7, 0x90 after 200 bytes")
        << pkcs7 << QByteArray(200, 'a') + hex("90") << QByteArray(200, 'a') + hex("90");
    QTest::newRow("pkcs7, 0x80 after 200 bytes")
        << pkcs7 << QByteArray(200, 'a') + hex("80") << QByteArray(200, 'a') + hex("80");
    // 201 bytes less 127 leaves 74. The count is limited by the length of the data, not by the
    // block size of 16.
    QTest::newRow("pkcs7, largest count 0x7f")
        << pkcs7 << QByteArray(200, 'a') + hex("7f") << QByteArray(74, 'a');
    // Five bytes cannot be taken from three, so the data comes back whole instead of being cut to
    // nothing.
    QTest::newRow("pkcs7, count longer than data") << pkcs7 << hex("616205") << hex("616205");

    QTest::newRow("zero, empty") << zero << QByteArray() << QByteArray();
    // Only the run at the end goes; the zero between the two letters stays.
    QTest::newRow("zero, trailing zeros") << zero << hex("61006200000000") << hex("610062");
    QTest::newRow("zero, nothing to strip") << zero << hex("6162") << hex("6162");
    // Zero padding cannot tell data from trailer, so a text made of zeros strips down to nothing.
    QTest::newRow("zero, all zero") << zero << QByteArray(16, '\0') << QByteArray();

    QTest::newRow("iso, empty") << iso << QByteArray() << QByteArray();
    // Trailing zeros are passed over, then one 0x80 is removed. The earlier 0x80 in the text is
    // left alone.
    QTest::newRow("iso, marker and zeros") << iso << hex("618062800000") << hex("618062");
    QTest::newRow("iso, marker alone") << iso << hex("616280") << hex("6162");
    QTest::newRow("iso, only the trailer") << iso << hex("8000") << QByteArray();
    // Without the marker the zeros are not a trailer, so they are kept as well.
    QTest::newRow("iso, last non-zero not 0x80") << iso << hex("61620100") << hex("61620100");
    QTest::newRow("iso, 0x80 followed by data") << iso << hex("618062") << hex("618062");
    // The backward search reaches the start without finding a marker. It must stop there and
    // return the three zeros untouched.
    QTest::newRow("iso, all zero") << iso << QByteArray(3, '\0') << QByteArray(3, '\0');

    QTest::newRow("unknown code, trailing zeros") << 9 << hex("616200") << hex("616200");
    // The ending 01 01 would lose a byte under PKCS#7; with an unknown code nothing is removed.
    QTest::newRow("negative code, pkcs7-like") << -1 << hex("610101") << hex("610101");
}

void TestAesCipher::stripRules()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    const auto scheme = Aes::CipherPadding(padding);

    // The static function and the object must agree. Level and mode are arbitrary here, since
    // stripping looks only at the bytes and the scheme.
    QCOMPARE(Aes::stripPaddingWith(data, scheme), expected);
    QCOMPARE(Aes(Aes::Level256, Aes::ModeCBC, scheme).stripPadding(data), expected);
}

void TestAesCipher::emptyResults_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<int>("ivLength");

    const int l128 = Aes::Level128, l256 = Aes::Level256;
    // Each row breaks one condition and keeps the others valid, so the cause of the refusal is
    // clear.
    QTest::newRow("CBC, empty IV") << l256 << int(Aes::ModeCBC) << 32 << 0;
    QTest::newRow("CBC, 15-byte IV") << l256 << int(Aes::ModeCBC) << 32 << 15;
    // An IV that is too long is refused as well, not cut to its first 16 bytes.
    QTest::newRow("CBC, 17-byte IV") << l256 << int(Aes::ModeCBC) << 32 << 17;
    // The stream modes need a full 16-byte IV just as CBC does, though they can decrypt a partial
    // block.
    QTest::newRow("CFB, 15-byte IV") << l128 << int(Aes::ModeCFB) << 16 << 15;
    QTest::newRow("OFB, empty IV") << l128 << int(Aes::ModeOFB) << 16 << 0;
    // Key and IV have the right length, leaving the mode code as the only reason to refuse.
    QTest::newRow("mode code 4") << l128 << 4 << 16 << 16;
    QTest::newRow("mode code -1") << l128 << -1 << 16 << 16;
    // A key of the wrong length is refused rather than read past its end or silently mangled.
    QTest::newRow("AES-256, 16-byte key") << l256 << int(Aes::ModeCBC) << 16 << 16;
    QTest::newRow("AES-128, 32-byte key") << l128 << int(Aes::ModeCBC) << 32 << 16;
    // The empty IV is fine for ECB, so it is the key, one byte short, that causes the refusal.
    QTest::newRow("ECB, 15-byte key") << l128 << int(Aes::ModeECB) << 15 << 0;
}

void TestAesCipher::emptyResults()
{
    QFETCH(int, level);
    QFETCH(int, mode);
    QFETCH(int, keyLength);
    QFETCH(int, ivLength);
    const QByteArray key(keyLength, '\x5a');
    const QByteArray iv(ivLength, '\x33');
    // Two whole blocks, so decrypt cannot be refusing because of a partial block.
    const QByteArray text = sampleText(32);

    // PKCS#7 would add a block even to empty text, so an empty result can only mean refusal.
    const Aes aes(Aes::CipherLevel(level), Aes::CipherMode(mode), Aes::PadPKCS7);
    QCOMPARE(aes.encrypt(text, key, iv), QByteArray());
    QCOMPARE(aes.encrypt(QByteArray(), key, iv), QByteArray());
    QCOMPARE(aes.decrypt(text, key, iv), QByteArray());
    // The expansion takes neither IV nor mode into account, so the rows that fail on those make no
    // claim about it.
    if (keyLength != keyLengthOf(level))
        QCOMPARE(aes.keyExpansion(key), QByteArray());
}

void TestAesCipher::decryptPartialBlock_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");

    // ECB and CBC have no meaning for a partial block; the stream modes decrypt what is there.
    QTest::newRow("ECB") << int(Aes::ModeECB) << true;
    QTest::newRow("CBC") << int(Aes::ModeCBC) << true;
    QTest::newRow("CFB") << int(Aes::ModeCFB) << false;
    QTest::newRow("OFB") << int(Aes::ModeOFB) << false;
}

void TestAesCipher::decryptPartialBlock()
{
    QFETCH(int, mode);
    QFETCH(bool, refused);
    const Aes aes(Aes::Level128, Aes::CipherMode(mode), Aes::PadZero);
    const QByteArray plain = sampleText(48);
    // Encrypted whole, as encryption pads to full blocks; the partial input is made below by
    // cutting the result.
    const QByteArray cipher = aes.encrypt(plain, sp800Key128, sp800Iv);
    QCOMPARE(cipher.size(), 48);

    // 7 is less than one block, and 40 is two blocks and 8 bytes. In ECB and CBC the two whole
    // blocks must not be returned either: the result is empty.
    for (const int length : {7, 40}) {
        const QByteArray decrypted = aes.decrypt(cipher.left(length), sp800Key128, sp800Iv);
        // In the stream modes each cipher byte yields the text byte at the same place, so the cut
        // text comes back at the cut length.
        QCOMPARE(decrypted, refused ? QByteArray() : plain.left(length));
    }
}

void TestAesCipher::matchesOpensslCbc_data()
{
    QTest::addColumn<int>("length");
    for (const int length : {0, 1, 15, 16, 17, 100, 1000})
        QTest::addRow("%d bytes", length) << length;
}

void TestAesCipher::matchesOpensslCbc()
{
    QFETCH(int, length);
    // Searches the directories in PATH. Where the command is absent the row counts as skipped, not
    // failed.
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty())
        QSKIP("the openssl command is not installed; no independent implementation to compare");

    // The backend client's shape: a SHA-256 digest as key, a 16-character text as IV.
    const QByteArray key = QCryptographicHash::hash("zintar test key", QCryptographicHash::Sha256);
    // Sixteen characters used directly as the 16 bytes of the IV, with no decoding.
    const QByteArray iv = "0123456789abcdef";
    const QByteArray plain = sampleText(length);

    QProcess process;
    // Both -K and -iv expect hex digits. Giving the key itself also means that openssl derives
    // none from a password and writes no salt header, so its output is the bare cipher text.
    process.start(openssl, {"enc", "-aes-256-cbc", "-K", QString::fromLatin1(key.toHex()), "-iv",
                            QString::fromLatin1(iv.toHex())});
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
    process.write(plain);
    // openssl reads until its input ends. Without closing the channel it would keep waiting for
    // more and the wait below would run into its limit.
    process.closeWriteChannel();
    QVERIFY2(process.waitForFinished(60000), qPrintable(process.errorString()));
    // The exit code means something only after a normal exit, so both are checked. The message
    // shows what openssl itself reported.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    const QByteArray expected = process.readAllStandardOutput();

    // PKCS#7 rounds up to the next whole block, beyond aligned text too: 0 gives 16, 16 gives 32,
    // 100 gives 112 and 1000 gives 1008. Checking this first shows that openssl ran with the
    // padding the comparison assumes.
    QCOMPARE(expected.size(), 16 * (length / 16 + 1));
    QCOMPARE(Aes::encryptOnce(Aes::Level256, Aes::ModeCBC, plain, key, iv, Aes::PadPKCS7),
             expected);
}

// Builds a main function with a QCoreApplication, which is enough for QProcess and needs no
// display.
QTEST_GUILESS_MAIN(TestAesCipher)
#include "testaescipher.moc"
