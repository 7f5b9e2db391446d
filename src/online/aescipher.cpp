/*
 * Encrypts and decrypts byte arrays with AES, from the single byte steps up to block chaining and
 * padding. The local helpers change a 16-byte state in place; cipherBlock() and invCipherBlock()
 * string them into rounds, using the schedule that keyExpansion() derives from the key. encrypt()
 * checks mode, IV and key, pads a copy of the text and chains its blocks. decrypt() undoes the
 * chaining but leaves the padding, so a caller who wants it gone runs stripPadding() afterwards.
 * Refused input shows only as an empty array.
 */
#include "online/aescipher.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int BLOCK = AesCipher::BLOCK_SIZE;

// Also used by the key schedule, so decryption depends on this table as well as on the inverse
// one.
constexpr uint8_t SBOX[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Must undo SBOX for each byte value, INV_SBOX[SBOX[x]] == x, or invCipherBlock() no longer
// reverses cipherBlock().
constexpr uint8_t INV_SBOX[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};

// Round constants of the key schedule, indexed by i / Nk; entry 0 is never used.
constexpr uint8_t RCON[] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20,
                            0x40, 0x80, 0x1b, 0x36, 0x6c, 0xd8, 0xab};

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
inline uint8_t xtime(uint8_t a)
{
    // The cast drops the bit shifted out at the top and the XOR with 0x1b makes up for it: 0x57
    // gives 0xae, and 0xae gives 0x5c ^ 0x1b = 0x47.
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

// Multiplies in the same field by shift and add: a is doubled once per bit of b and added, by XOR,
// where the bit is set. For 0x57 times 3 that is 0x57 ^ 0xae = 0xf9. The loop ends after the
// highest set bit of b, so the factors 9 to 14 used below take four passes.
uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

// The state keeps the block's byte order: byte i sits in row i % 4, column i / 4.

void addRoundKey(uint8_t *s, const uint8_t *roundKey)
{
    // XOR undoes itself, so both cipher directions use this one function.
    for (int i = 0; i < BLOCK; ++i)
        s[i] ^= roundKey[i];
}

void subBytes(uint8_t *s)
{
    for (int i = 0; i < BLOCK; ++i)
        s[i] = SBOX[s[i]];
}

void invSubBytes(uint8_t *s)
{
    for (int i = 0; i < BLOCK; ++i)
        s[i] = INV_SBOX[s[i]];
}

// Row r moves r columns to the left (ShiftRows) or to the right (InvShiftRows).
void shiftRows(uint8_t *s, bool inverse)
{
    // Rows are read from a copy, since writing a column would destroy a byte that a later column
    // still needs.
    uint8_t t[BLOCK];
    std::memcpy(t, s, BLOCK);
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // For row 1, column 0 is filled from column 1 going forward and from column 3 going
            // back. Adding 4 before subtracting r keeps the left side of % from going negative.
            const int from = inverse ? (c + 4 - r) % 4 : (c + r) % 4;
            s[r + 4 * c] = t[r + 4 * from];
        }
    }
}

void mixColumns(uint8_t *s)
{
    for (int c = 0; c < 4; ++c) {
        uint8_t *col = s + 4 * c;
        // All four old values are saved first, because each new byte of the column depends on
        // every one of them.
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // 2a ^ 3b ^ c ^ d, with 3b written as 2b ^ b.
        col[0] = xtime(a0) ^ xtime(a1) ^ a1 ^ a2 ^ a3;
        col[1] = a0 ^ xtime(a1) ^ xtime(a2) ^ a2 ^ a3;
        col[2] = a0 ^ a1 ^ xtime(a2) ^ xtime(a3) ^ a3;
        col[3] = xtime(a0) ^ a0 ^ a1 ^ a2 ^ xtime(a3);
    }
}

void invMixColumns(uint8_t *s)
{
    for (int c = 0; c < 4; ++c) {
        uint8_t *col = s + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // The factors 14, 11, 13, 9 move one place to the right with each row; together they form
        // the inverse of the 2, 3, 1, 1 matrix in mixColumns(). A quick check: a column of four
        // equal bytes passes through either function unchanged, as both 14 ^ 11 ^ 13 ^ 9 and 2 ^ 3
        // ^ 1 ^ 1 are 1.
        col[0] = gmul(a0, 14) ^ gmul(a1, 11) ^ gmul(a2, 13) ^ gmul(a3, 9);
        col[1] = gmul(a0, 9) ^ gmul(a1, 14) ^ gmul(a2, 11) ^ gmul(a3, 13);
        col[2] = gmul(a0, 13) ^ gmul(a1, 9) ^ gmul(a2, 14) ^ gmul(a3, 11);
        col[3] = gmul(a0, 11) ^ gmul(a1, 13) ^ gmul(a2, 9) ^ gmul(a3, 14);
    }
}

// XOR over the first n bytes only: in CFB and OFB a short last block is combined over its
// own length, never reading past the end of the text.
void xorInto(uint8_t *target, const uint8_t *other, int n)
{
    for (int i = 0; i < n; ++i)
        target[i] ^= other[i];
}

inline const uint8_t *bytes(const QByteArray &data)
{
    return reinterpret_cast<const uint8_t *>(data.constData());
}

// The non-const data() detaches a shared array, so a pointer from this overload can be written
// through without changing other QByteArray copies.
inline uint8_t *bytes(QByteArray &data)
{
    return reinterpret_cast<uint8_t *>(data.data());
}

} // namespace

AesCipher::AesCipher(CipherLevel cipherLevel, CipherMode cipherMode, CipherPadding cipherPadding,
                     QObject *parent)
    : QObject(parent), mode(cipherMode), padding(cipherPadding)
{
    // The number of rounds is the key's length in 32-bit words plus 6. Level128 has no case of its
    // own and is served by the default branch. Both values must change together, as keyExpansion()
    // sizes the schedule from them and the block functions index it by round.
    switch (cipherLevel) {
    case Level192:
        keyWords = 6;
        rounds = 12;
        break;
    case Level256:
        keyWords = 8;
        rounds = 14;
        break;
    default:
        keyWords = 4;
        rounds = 10;
        break;
    }
}

bool AesCipher::knownMode() const
{
    // The constructor stores the mode unchecked. The switches in encrypt() and decrypt() have no
    // default branch, so without this test an unknown mode would hand the text back unencrypted.
    return mode == ModeECB || mode == ModeCBC || mode == ModeCFB || mode == ModeOFB;
}

bool AesCipher::ivAcceptable(const QByteArray &iv) const
{
    return mode == ModeECB || iv.size() == BLOCK;
}

QByteArray AesCipher::keyExpansion(const QByteArray &key) const
{
    // A key of another length has no meaning here; refusing it keeps the schedule from reading
    // past the key's end and keeps a wrong key from looking like a successful encryption.
    if (key.size() != 4 * keyWords)
        return QByteArray();

    // One round key of four words for each round and one more for the start: a 16-byte key gives 4
    // * 11 = 44 words, or 176 bytes.
    const int words = 4 * (rounds + 1);
    // Leaving the memory uninitialized is fine because the key fills the first keyWords words and
    // the loop writes all the rest.
    QByteArray schedule(4 * words, Qt::Uninitialized);
    uint8_t *w = bytes(schedule);
    std::memcpy(w, key.constData(), 4 * keyWords);

    for (int i = keyWords; i < words; ++i) {
        uint8_t temp[4];
        std::memcpy(temp, w + 4 * (i - 1), 4);
        // The first word of each key-sized group is rotated by one byte, substituted and given a
        // round constant. temp[0] is overwritten before temp[3] needs its old value, hence the
        // saved copy. The index into RCON reaches at most 10, 8 and 7 for the three key sizes,
        // within the table.
        if (i % keyWords == 0) {
            const uint8_t first = temp[0];
            temp[0] = SBOX[temp[1]] ^ RCON[i / keyWords];
            temp[1] = SBOX[temp[2]];
            temp[2] = SBOX[temp[3]];
            temp[3] = SBOX[first];
        } else if (keyWords == 8 && i % keyWords == 4) {
            // Only 256-bit keys get this extra substitution, halfway through each group of eight
            // words (12, 20, 28 and so on), with neither rotation nor constant.
            for (uint8_t &b : temp)
                b = SBOX[b];
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = w[4 * (i - keyWords) + j] ^ temp[j];
    }
    return schedule;
}

void AesCipher::cipherBlock(const uint8_t *in, uint8_t *out, const uint8_t *schedule) const
{
    // Working on a local state is what lets encrypt() pass the same buffer as input and output.
    uint8_t s[BLOCK];
    std::memcpy(s, in, BLOCK);
    addRoundKey(s, schedule);
    for (int round = 1; round < rounds; ++round) {
        subBytes(s);
        shiftRows(s, false);
        mixColumns(s);
        addRoundKey(s, schedule + BLOCK * round);
    }
    // The last round leaves out mixColumns(), as the standard demands; invCipherBlock()
    // accordingly starts without invMixColumns().
    subBytes(s);
    shiftRows(s, false);
    addRoundKey(s, schedule + BLOCK * rounds);
    std::memcpy(out, s, BLOCK);
}

void AesCipher::invCipherBlock(const uint8_t *in, uint8_t *out, const uint8_t *schedule) const
{
    uint8_t s[BLOCK];
    std::memcpy(s, in, BLOCK);
    addRoundKey(s, schedule + BLOCK * rounds);
    // Round keys are used from last to first. The key is added before invMixColumns() because the
    // forward round mixes before adding; swapping the two would need a transformed schedule. The
    // order of the row shift and the substitution is free, since one only moves bytes and the
    // other only changes values.
    for (int round = rounds - 1; round >= 1; --round) {
        shiftRows(s, true);
        invSubBytes(s);
        addRoundKey(s, schedule + BLOCK * round);
        invMixColumns(s);
    }
    shiftRows(s, true);
    invSubBytes(s);
    addRoundKey(s, schedule);
    std::memcpy(out, s, BLOCK);
}

QByteArray AesCipher::makePadding(int length, int alignment) const
{
    // The outer modulo turns a full block into 0: length 20 needs 12 bytes, length 32 needs none.
    // PKCS#7 then raises that 0 to 16.
    int n = (alignment - length % alignment) % alignment;
    switch (padding) {
    case PadPKCS7:
        // PKCS#7 always pads, so the receiver can always read the count from the last byte.
        if (n == 0)
            n = alignment;
        return QByteArray(n, static_cast<char>(n));
    case PadISO: {
        if (n == 0)
            return QByteArray();
        QByteArray pad(n, '\0');
        pad[0] = static_cast<char>(0x80);
        return pad;
    }
    default:
        return QByteArray(n, '\0');
    }
}

QByteArray AesCipher::encrypt(const QByteArray &plainText, const QByteArray &key,
                              const QByteArray &iv) const
{
    if (!knownMode() || !ivAcceptable(iv))
        return QByteArray();
    const QByteArray scheduleBytes = keyExpansion(key);
    if (scheduleBytes.isEmpty())
        return QByteArray();
    const uint8_t *schedule = bytes(scheduleBytes);

    // Padding is applied in every mode, CFB and OFB included, so the loop below meets whole blocks
    // only. Empty text becomes one block of padding with PKCS#7 and stays empty with the other
    // schemes.
    const QByteArray pad = makePadding(plainText.size(), BLOCK);
    QByteArray text;
    text.reserve(plainText.size() + pad.size());
    text.append(plainText).append(pad);

    // The text is encrypted in place, block by block; chain carries the previous cipher block
    // (CBC, CFB) or the previous keystream block (OFB).
    uint8_t *p = bytes(text);
    const int size = text.size();
    uint8_t chain[BLOCK] = {};
    if (mode != ModeECB)
        std::memcpy(chain, iv.constData(), BLOCK);

    for (int offset = 0; offset < size; offset += BLOCK) {
        uint8_t *block = p + offset;
        switch (mode) {
        case ModeECB:
            cipherBlock(block, block, schedule);
            break;
        case ModeCBC:
            // The chain is mixed in before the cipher runs and refreshed after it, so equal plain
            // blocks in one message normally give different cipher blocks.
            xorInto(block, chain, BLOCK);
            cipherBlock(block, block, schedule);
            std::memcpy(chain, block, BLOCK);
            break;
        case ModeCFB: {
            uint8_t keystream[BLOCK];
            cipherBlock(chain, keystream, schedule);
            xorInto(block, keystream, BLOCK);
            // Must follow the XOR: only then does block hold cipher text, which is what the next
            // keystream block is made from.
            std::memcpy(chain, block, BLOCK);
            break;
        }
        case ModeOFB:
            // The keystream comes from key and IV alone, never from the text, so decrypt() repeats
            // these same two steps.
            cipherBlock(chain, chain, schedule);
            xorInto(block, chain, BLOCK);
            break;
        }
    }
    return text;
}

QByteArray AesCipher::decrypt(const QByteArray &cipherText, const QByteArray &key,
                              const QByteArray &iv) const
{
    if (!knownMode() || !ivAcceptable(iv))
        return QByteArray();
    // ECB and CBC cannot decrypt a partial block at all; returning its garbage would pass
    // for a plain text.
    if ((mode == ModeECB || mode == ModeCBC) && cipherText.size() % BLOCK != 0)
        return QByteArray();
    const QByteArray scheduleBytes = keyExpansion(key);
    if (scheduleBytes.isEmpty())
        return QByteArray();
    const uint8_t *schedule = bytes(scheduleBytes);

    QByteArray text = cipherText;
    uint8_t *p = bytes(text); // detaches, so cipherText keeps the cipher blocks CBC chains on
    const uint8_t *c = bytes(cipherText);
    const int size = text.size();
    uint8_t chain[BLOCK] = {};
    if (mode != ModeECB)
        std::memcpy(chain, iv.constData(), BLOCK);

    for (int offset = 0; offset < size; offset += BLOCK) {
        uint8_t *block = p + offset;
        // For 20 bytes n is 16, then 4. ECB and CBC can use BLOCK throughout because partial
        // blocks were refused above.
        const int n = std::min(BLOCK, size - offset);
        switch (mode) {
        case ModeECB:
            invCipherBlock(block, block, schedule);
            break;
        case ModeCBC:
            invCipherBlock(block, block, schedule);
            // In CBC and CFB chain holds just the IV and is not advanced here; later blocks take
            // the previous cipher block from the untouched input, so offset 32 reads from c + 16.
            xorInto(block, offset == 0 ? chain : c + offset - BLOCK, BLOCK);
            break;
        case ModeCFB: {
            // CFB runs the forward cipher in both directions.
            uint8_t keystream[BLOCK];
            cipherBlock(offset == 0 ? chain : c + offset - BLOCK, keystream, schedule);
            xorInto(block, keystream, n);
            break;
        }
        case ModeOFB:
            // Unlike CBC and CFB above, OFB does advance chain, since its keystream cannot be read
            // back from the cipher text.
            cipherBlock(chain, chain, schedule);
            xorInto(block, chain, n);
            break;
        }
    }
    return text;
}

QByteArray AesCipher::stripPadding(const QByteArray &data) const
{
    return stripPaddingWith(data, padding);
}

QByteArray AesCipher::stripPaddingWith(const QByteArray &data, CipherPadding cipherPadding)
{
    if (data.isEmpty())
        return data;
    const int size = data.size();
    switch (cipherPadding) {
    case PadPKCS7: {
        // The signed cast makes 0x80 and above negative, so one range test rejects them along with
        // 0. Sixteen bytes ending in 0x04 come back as twelve.
        const int count = static_cast<int8_t>(data.at(size - 1));
        if (count >= 1 && count <= size)
            return data.left(size - count);
        return data;
    }
    case PadZero: {
        // Nothing marks where the padding began, so zero bytes that ended the text itself go as
        // well: 41 00 00 becomes 41.
        int end = size;
        while (end > 0 && data.at(end - 1) == '\0')
            --end;
        return data.left(end);
    }
    case PadISO: {
        int end = size;
        while (end > 0 && data.at(end - 1) == '\0')
            --end;
        // The test of end covers data made only of zeros. 41 80 00 00 becomes 41, while 41 00 00
        // has no marker and keeps its zeros.
        if (end > 0 && static_cast<uint8_t>(data.at(end - 1)) == 0x80)
            return data.left(end - 1);
        return data;
    }
    default:
        return data;
    }
}

QByteArray AesCipher::encryptOnce(CipherLevel cipherLevel, CipherMode cipherMode,
                                  const QByteArray &plainText, const QByteArray &key,
                                  const QByteArray &iv, CipherPadding cipherPadding)
{
    return AesCipher(cipherLevel, cipherMode, cipherPadding).encrypt(plainText, key, iv);
}

QByteArray AesCipher::decryptOnce(CipherLevel cipherLevel, CipherMode cipherMode,
                                  const QByteArray &cipherText, const QByteArray &key,
                                  const QByteArray &iv, CipherPadding cipherPadding)
{
    // decrypt() never looks at the padding scheme, so the result still carries its padding and
    // cipherPadding does not affect it.
    return AesCipher(cipherLevel, cipherMode, cipherPadding).decrypt(cipherText, key, iv);
}

QByteArray AesCipher::keyExpansionOnce(CipherLevel cipherLevel, CipherMode cipherMode,
                                       const QByteArray &key)
{
    // keyExpansion() reads only the sizes set from the level, so the padding given here has no
    // effect.
    return AesCipher(cipherLevel, cipherMode, PadZero).keyExpansion(key);
}
