#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>

/**
 * AES (FIPS-197) with 128-, 192- and 256-bit keys in the ECB, CBC, CFB (128-bit segments) and
 * OFB modes of NIST SP 800-38A, with zero, PKCS#7 and ISO/IEC 7816-4 padding. The backend client
 * uses it to seal its request bodies.
 *
 * After construction an instance holds only constants and every call works on local copies, so
 * its const operations may run on any thread, even on several at once.
 */
class AesCipher : public QObject
{
    Q_OBJECT
public:
    // Fixed underlying types: codes outside the named values are legal inputs with defined
    // meanings (see the constructor and encrypt()).
    enum CipherLevel : int { Level128 = 0, Level192 = 1, Level256 = 2 };
    enum CipherMode : int { ModeECB = 0, ModeCBC = 1, ModeCFB = 2, ModeOFB = 3 };
    enum CipherPadding : int { PadZero = 0, PadPKCS7 = 1, PadISO = 2 };

    static constexpr int BLOCK_SIZE = 16;

    /**
     * An unknown level code behaves as Level128; an unknown mode code makes encrypt() and
     * decrypt() return empty arrays; an unknown padding code pads with zeros and strips nothing.
     */
    AesCipher(CipherLevel cipherLevel, CipherMode cipherMode, CipherPadding cipherPadding,
              QObject *parent = nullptr);

    /**
     * Pads with the instance's scheme, then encrypts. The result is as long as the padded text.
     * Returns an empty array when the mode is unknown, when a mode other than ECB gets an IV that
     * is not exactly 16 bytes (ECB ignores the IV), or when the key is not exactly the level's
     * key length (16, 24 or 32 bytes).
     */
    QByteArray encrypt(const QByteArray &plainText, const QByteArray &key,
                       const QByteArray &iv = QByteArray()) const;

    /**
     * Decrypts and leaves any padding in place (see stripPadding()). Fails like encrypt(), and
     * also returns an empty array when ECB or CBC cipher text is not a whole number of blocks.
     * In CFB and OFB a short last block is decrypted over its own length.
     */
    QByteArray decrypt(const QByteArray &cipherText, const QByteArray &key,
                       const QByteArray &iv = QByteArray()) const;

    /** Removes the padding of the instance's scheme; see stripPaddingWith(). */
    QByteArray stripPadding(const QByteArray &data) const;

    /**
     * The FIPS-197 key schedule, 16 * (rounds + 1) bytes beginning with the key itself; empty
     * when the key is not exactly the level's key length.
     */
    QByteArray keyExpansion(const QByteArray &key) const;

    static QByteArray encryptOnce(CipherLevel cipherLevel, CipherMode cipherMode,
                                  const QByteArray &plainText, const QByteArray &key,
                                  const QByteArray &iv, CipherPadding cipherPadding);
    static QByteArray decryptOnce(CipherLevel cipherLevel, CipherMode cipherMode,
                                  const QByteArray &cipherText, const QByteArray &key,
                                  const QByteArray &iv, CipherPadding cipherPadding);
    /** The mode plays no part in the key schedule; it is accepted for symmetry. */
    static QByteArray keyExpansionOnce(CipherLevel cipherLevel, CipherMode cipherMode,
                                       const QByteArray &key);

    /**
     * Empty data come back unchanged. PKCS#7 reads the last byte as a signed 8-bit count p and
     * removes p bytes when 1 <= p <= length, without comparing the removed bytes with p; any
     * other p (0, 0x80 and above, longer than the data) leaves the data unchanged. Zero padding
     * removes every trailing zero byte. ISO padding removes the last non-zero byte and what
     * follows it when that byte is 0x80, and otherwise changes nothing. Unknown codes change
     * nothing.
     */
    static QByteArray stripPaddingWith(const QByteArray &data, CipherPadding cipherPadding);

private:
    /** The bytes to append to data of the given length so it becomes a multiple of alignment. */
    QByteArray makePadding(int length, int alignment) const;
    /** FIPS-197 Cipher and InvCipher on one block; in and out may be the same buffer. */
    void cipherBlock(const uint8_t *in, uint8_t *out, const uint8_t *schedule) const;
    void invCipherBlock(const uint8_t *in, uint8_t *out, const uint8_t *schedule) const;
    bool knownMode() const;
    bool ivAcceptable(const QByteArray &iv) const;

    CipherMode mode;
    CipherPadding padding;
    int keyWords = 4; // Nk
    int rounds = 10;  // Nr
};
