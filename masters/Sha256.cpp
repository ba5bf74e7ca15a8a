/*
 * Computes SHA-256 with the processor's SHA instructions when the CPU reports them at
 * construction, otherwise through QCryptographicHash. On the native path addData keeps any partial
 * 64-byte block in pending_ and hands whole blocks to compress, which updates state_; hexResult
 * pads the message, reads the digest out of state_ and resets state_, pendingSize_ and total_ so
 * the object can hash again.
 */
#include "Sha256.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HARBROOK_SHA_NI 1
#endif

namespace masters {

namespace {

// The SHA-256 initial state, then its round constants; K is 16-byte aligned because compress reads
// it with aligned loads.
constexpr std::array<quint32, 8> Initial{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

alignas(16) constexpr quint32 K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

#ifdef HARBROOK_SHA_NI
bool hasShaInstructions()
{
    // __builtin_cpu_init makes the feature checks valid even when they run before the runtime's
    // own initialization, as from a static constructor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1") &&
           __builtin_cpu_supports("ssse3");
}

// The compression of count 64-byte blocks, four rounds per instruction pair.
__attribute__((target("sha,sse4.1,ssse3"))) void compress(quint32 *state, const uchar *data, qsizetype count)
{
    // SHA-256 reads its message as big-endian words, so each 16-byte load is reordered by this
    // mask before use.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);               // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);         // EFGH
    // The round instructions take the eight state words split across two registers as ABEF and
    // CDGH; the shuffles after the loop turn them back into state's plain order.
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH
    for (; count > 0; --count, data += 64) {
        const __m128i abef = state0;
        const __m128i cdgh = state1;
        __m128i w[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i)),
                                    byteOrder);
#pragma GCC unroll 16
        // Each group runs four rounds: sha256rnds2 does two with the low two words of message, and
        // the shuffle moves the high two down for the other two.
        for (int group = 0; group < 16; ++group) {
            if (group >= 4) {
                // w[t] = s1(w[t-2]) + w[t-7] + s0(w[t-15]) + w[t-16], four at a time.
                const __m128i x0 = w[group % 4];
                // w is a ring of four vectors holding the last 16 words: x0 holds t-16..t-13, x1
                // t-12..t-9, x2 t-8..t-5 and x3 t-4..t-1, and aligning x3 with x2 by 4 bytes gives
                // t-7..t-4.
                const __m128i x1 = w[(group + 1) % 4];
                const __m128i x2 = w[(group + 2) % 4];
                const __m128i x3 = w[(group + 3) % 4];
                w[group % 4] = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(x0, x1), _mm_alignr_epi8(x3, x2, 4)), x3);
            }
            __m128i message =
                _mm_add_epi32(w[group % 4], _mm_load_si128(reinterpret_cast<const __m128i *>(K + 4 * group)));
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
        }
        // Each block's result is added to the state it started from.
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }
    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), state1);
}
#else
// Here native_ is always false, so addData and hexResult take the portable path and this empty
// compress is never called.
bool hasShaInstructions()
{
    return false;
}
void compress(quint32 *, const uchar *, qsizetype) {}
#endif

} // namespace

// native_ is fixed at construction, so every addData and hexResult of one object takes the same
// path.
Sha256::Sha256() : native_(hasShaInstructions()), state_(Initial) {}

void Sha256::blocks(const uchar *data, qsizetype count)
{
    compress(state_.data(), data, count);
}

void Sha256::addData(QByteArrayView data)
{
    if (!native_) {
        portable_.addData(data);
        return;
    }
    const uchar *bytes = reinterpret_cast<const uchar *>(data.data());
    qsizetype size = data.size();
    total_ += quint64(size);
    if (pendingSize_ > 0) {
        // Example: with 40 bytes pending and 100 added, 24 complete the block, which is
        // compressed, one more whole block goes straight to compress, and the last 12 bytes wait
        // in pending_.
        const qsizetype taken = std::min<qsizetype>(size, 64 - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, bytes, size_t(taken));
        pendingSize_ += taken;
        bytes += taken;
        size -= taken;
        if (pendingSize_ < 64)
            return;
        blocks(pending_.data(), 1);
        pendingSize_ = 0;
    }
    blocks(bytes, size / 64);
    bytes += size / 64 * 64;
    size %= 64;
    std::memcpy(pending_.data(), bytes, size_t(size));
    pendingSize_ = size;
}

QByteArray Sha256::hexResult()
{
    if (!native_) {
        const QByteArray digest = portable_.result().toHex();
        portable_.reset();
        return digest;
    }
    // The bit length is taken before padding, since the padding's own addData calls raise total_.
    const quint64 bits = total_ * 8;
    const uchar one = 0x80;
    addData(QByteArrayView(reinterpret_cast<const char *>(&one), 1));
    const uchar zero[64] = {};
    // Zeros up to 56 bytes into a block leave room for the 8-byte length; past 56 the padding runs
    // into a second block. Example: 60 bytes pending become 61 with the 0x80 byte, get 120 - 61 =
    // 59 zeros that complete the block and leave 56, and the length completes the next.
    addData(
        QByteArrayView(reinterpret_cast<const char *>(zero), (pendingSize_ <= 56 ? 56 : 120) - pendingSize_));
    uchar length[8];
    // The length goes in highest byte first.
    for (int i = 0; i < 8; ++i)
        length[i] = uchar(bits >> (56 - 8 * i));
    addData(QByteArrayView(reinterpret_cast<const char *>(length), 8));
    QByteArray digest(32, '\0');
    for (int i = 0; i < 8; ++i) {
        // Each state word is written highest byte first to form the 32-byte digest.
        for (int b = 0; b < 4; ++b)
            digest[4 * i + b] = char(state_[size_t(i)] >> (24 - 8 * b));
    }
    // Back to the initial state so the next message starts fresh.
    state_ = Initial;
    pendingSize_ = 0;
    total_ = 0;
    return digest.toHex();
}

} // namespace masters
