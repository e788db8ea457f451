// Byte scans sixteen bytes at a time: which bytes of a span equal one of a
// few values or lie outside a range, as a bit mask, bit i for byte i.
//
// Three implementations of the same few operations: Portable, on two 64-bit
// words, which every machine builds; and the processor's baseline vector
// instructions, SSE2 on x86-64 and NEON on AArch64, as Vector where the
// compiler targets one of them. Scan is the one the programs use: Vector
// where there is one, unless the build defines QUILO_PORTABLE_SCAN (CMake
// option QUILO_PORTABLE_SCAN), which makes it Portable. The portable and the
// vector code stay compiled either way, so that tests hold each against the
// other.
//
// Each implementation has a type Bytes (sixteen results, true or false a
// byte, joined with |) and load, equal, below, above and bits; the scans
// below are written once over any of them.
#pragma once

#include "bytewords.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUILO_SCAN_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define QUILO_SCAN_NEON 1
#endif

namespace bytescan {

constexpr std::size_t spanSize = 16;  // the bytes one load takes
using Mask = std::uint32_t;           // a span's bits, in the low 16

// Two words, the first byte lowest in the first; each result byte is 0x80
// for true and 0 for false, exact in every byte: no carry or borrow crosses
// from one byte into the next.
struct Portable {
    struct Bytes {
        std::uint64_t low;
        std::uint64_t high;
        friend Bytes operator|(Bytes a, Bytes b) { return {a.low | b.low, a.high | b.high}; }
    };

    static Bytes load(const char* p) { return {bytewords::loadLittle(p), bytewords::loadLittle(p + 8)}; }
    static Bytes equal(Bytes b, unsigned char c) { return {equalWord(b.low, c), equalWord(b.high, c)}; }
    static Bytes below(Bytes b, unsigned char c)
    {
        return {~atLeastWord(b.low, c) & highBits, ~atLeastWord(b.high, c) & highBits};
    }
    static Bytes above(Bytes b, unsigned char c)
    {
        if (c == 0xFF)
            return {0, 0};
        const auto next = static_cast<unsigned char>(c + 1);
        return {atLeastWord(b.low, next), atLeastWord(b.high, next)};
    }
    // The multiplication moves the high bit of byte i to bit 56 + i, each
    // product bit landing on a place of its own, so nothing carries.
    static Mask bits(Bytes b) { return gather(b.low) | gather(b.high) << 8; }

private:
    static constexpr std::uint64_t highBits = bytewords::eachByte(0x80);
    static constexpr std::uint64_t lowBits = bytewords::eachByte(0x7F);

    static std::uint64_t equalWord(std::uint64_t w, unsigned char c)
    {
        return bytewords::zeroBytes(w ^ bytewords::eachByte(c));
    }
    // A byte's low seven bits plus 0x80 - d, for d up to 0x80, carry into
    // its high bit exactly when they are at least d, and never out of the
    // byte. A byte is at least c when its high bit is set or its low bits are
    // at least c (c up to 0x80), or when both are set and its low bits are at
    // least c - 0x80 (c above 0x80).
    static std::uint64_t atLeastWord(std::uint64_t w, unsigned char c)
    {
        const std::uint64_t lowSeven = w & lowBits;
        if (c <= 0x80)
            return ((lowSeven + bytewords::eachByte(static_cast<unsigned char>(0x80 - c))) | w) & highBits;
        return ((lowSeven + bytewords::eachByte(static_cast<unsigned char>(0x100 - c))) & w) & highBits;
    }
    static Mask gather(std::uint64_t w) { return static_cast<Mask>(w * 0x0002040810204081 >> 56); }
};

#if defined(QUILO_SCAN_SSE2)
// A byte's order as unsigned is its order as signed with its high bit
// flipped, and SSE2 compares signed bytes.
struct Sse2 {
    struct Bytes {
        __m128i v;
        friend Bytes operator|(Bytes a, Bytes b) { return {_mm_or_si128(a.v, b.v)}; }
    };

    static Bytes load(const char* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
    static Bytes equal(Bytes b, unsigned char c) { return {_mm_cmpeq_epi8(b.v, each(c))}; }
    static Bytes below(Bytes b, unsigned char c) { return {_mm_cmplt_epi8(flip(b.v), each(c ^ 0x80))}; }
    static Bytes above(Bytes b, unsigned char c) { return {_mm_cmpgt_epi8(flip(b.v), each(c ^ 0x80))}; }
    static Mask bits(Bytes b) { return static_cast<Mask>(_mm_movemask_epi8(b.v)); }

private:
    static __m128i each(unsigned c) { return _mm_set1_epi8(static_cast<char>(c)); }
    static __m128i flip(__m128i v) { return _mm_xor_si128(v, each(0x80)); }
};
using Vector = Sse2;
#elif defined(QUILO_SCAN_NEON)
struct Neon {
    struct Bytes {
        uint8x16_t v;
        friend Bytes operator|(Bytes a, Bytes b) { return {vorrq_u8(a.v, b.v)}; }
    };

    static Bytes load(const char* p) { return {vld1q_u8(reinterpret_cast<const std::uint8_t*>(p))}; }
    static Bytes equal(Bytes b, unsigned char c) { return {vceqq_u8(b.v, vdupq_n_u8(c))}; }
    static Bytes below(Bytes b, unsigned char c) { return {vcltq_u8(b.v, vdupq_n_u8(c))}; }
    static Bytes above(Bytes b, unsigned char c) { return {vcgtq_u8(b.v, vdupq_n_u8(c))}; }
    // Each true byte (all ones) keeps its bit's weight, and each half adds up.
    static Mask bits(Bytes b)
    {
        static constexpr std::uint8_t weights[spanSize] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t weighted = vandq_u8(b.v, vld1q_u8(weights));
        return Mask{vaddv_u8(vget_low_u8(weighted))} | Mask{vaddv_u8(vget_high_u8(weighted))} << 8;
    }
};
using Vector = Neon;
#endif

#if defined(QUILO_SCAN_SSE2) || defined(QUILO_SCAN_NEON)
constexpr bool hasVector = true;
#else
constexpr bool hasVector = false;
using Vector = Portable;  // nothing faster on this machine
#endif

#ifdef QUILO_PORTABLE_SCAN
using Scan = Portable;
#else
using Scan = Vector;
#endif

// The bytes of the span at p that equal one of Set, read spanSize bytes.
// The scans are inlined: a call costs as much as their work.
template <class Impl, unsigned char... Set>
[[gnu::always_inline]] inline Mask anyOf(const char* p)
{
    static_assert(sizeof...(Set) > 0);
    const typename Impl::Bytes b = Impl::load(p);
    return Impl::bits((Impl::equal(b, Set) | ...));
}

// The same over the 64 bytes at p, bit i for byte i.
template <class Impl, unsigned char... Set>
std::uint64_t anyOf64(const char* p)
{
    std::uint64_t mask = 0;
    for (std::size_t at = 0; at < 64; at += spanSize)
        mask |= std::uint64_t{anyOf<Impl, Set...>(p + at)} << at;
    return mask;
}

// The bytes of the span at p below low or above high, or equal to one of
// Set (none at all is allowed).
template <class Impl, unsigned char Low, unsigned char High, unsigned char... Set>
[[gnu::always_inline]] inline Mask outside(const char* p)
{
    const typename Impl::Bytes b = Impl::load(p);
    return Impl::bits(((Impl::below(b, Low) | Impl::above(b, High)) | ... | Impl::equal(b, Set)));
}

// Calls visit with the place of each set bit of mask, lowest first.
template <class Visit>
void forEachBit(std::uint64_t mask, Visit visit)
{
    for (; mask != 0; mask &= mask - 1)
        visit(static_cast<std::size_t>(std::countr_zero(mask)));
}

}  // namespace bytescan
