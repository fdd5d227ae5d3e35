// The scan's fast path on x86 processors: each run is found 16 bytes at a
// time with SSE2, or 32 at a time with AVX2, by comparing every byte of a
// block at once and turning the answers into a bit mask whose lowest clear
// bit ends the run. The processor is asked once which of them it has. The
// last bytes of a piece, fewer than a block, go one at a time.
#include "scan.h"

#include <immintrin.h>

// Bytes of one block in each way.
static const size_t sse2block = 16;
static const size_t avx2block = 32;

// The byte-by-byte answers, for the bytes after the last whole block.
static bool whitebyte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static bool textbyte(unsigned char c)
{
    return c != '"' && c != '\\' && c >= 0x20;
}

static bool skipbyte(unsigned char c)
{
    return c != '"' && c != '{' && c != '}' && c >= 0x20;
}

// The number of bits set in m: line feeds are few, so one step for each.
static int bits(unsigned m)
{
    int n = 0;
    for (; m != 0; m &= m - 1)
        n++;
    return n;
}

// The mask of a block's bytes that go on with a run, and what follows from
// it: the run's length if it ends in the block, or the block's length.
static size_t ending(unsigned going, unsigned full, size_t block)
{
    return going == full ? block : (size_t)__builtin_ctz(~going);
}

#define SSE2 __attribute__((target("sse2")))
#define AVX2 __attribute__((target("avx2")))

SSE2 static inline __m128i eq16(__m128i v, char c)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

// Unsigned v <= limit: the smaller of the two is v.
SSE2 static inline __m128i atmost16(__m128i v, char limit)
{
    return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(limit)), v);
}

SSE2 static inline unsigned mask16(__m128i m)
{
    return (unsigned)_mm_movemask_epi8(m);
}

SSE2 static inline __m128i load16(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

AVX2 static inline __m256i eq32(__m256i v, char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

AVX2 static inline __m256i atmost32(__m256i v, char limit)
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(limit)), v);
}

AVX2 static inline unsigned mask32(__m256i m)
{
    return (unsigned)_mm256_movemask_epi8(m);
}

AVX2 static inline __m256i load32(const char *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// Each run in each way: whole blocks while they last, then byte by byte.

SSE2 static size_t sse2white(const char *p, size_t n, long long *lines)
{
    size_t at = 0;
    for (; at + sse2block <= n; at += sse2block) {
        __m128i v = load16(p + at);
        unsigned lf = mask16(eq16(v, '\n'));
        unsigned going = mask16(_mm_or_si128(_mm_or_si128(eq16(v, ' '), eq16(v, '\t')),
                                             _mm_or_si128(eq16(v, '\n'), eq16(v, '\r'))));
        size_t length = ending(going, 0xFFFF, sse2block);
        *lines += bits(lf & ((1u << length) - 1));
        if (length < sse2block)
            return at + length;
    }
    for (; at < n && whitebyte((unsigned char)p[at]); at++)
        *lines += p[at] == '\n';
    return at;
}

SSE2 static size_t sse2text(const char *p, size_t n)
{
    size_t at = 0;
    for (; at + sse2block <= n; at += sse2block) {
        __m128i v = load16(p + at);
        unsigned stop = mask16(_mm_or_si128(_mm_or_si128(eq16(v, '"'), eq16(v, '\\')),
                                            atmost16(v, 0x1F)));
        if (stop != 0)
            return at + (size_t)__builtin_ctz(stop);
    }
    for (; at < n && textbyte((unsigned char)p[at]); at++) {
    }
    return at;
}

SSE2 static size_t sse2path(const char *p, size_t n)
{
    size_t at = 0;
    for (; at + sse2block <= n; at += sse2block) {
        __m128i v = load16(p + at);
        __m128i az = atmost16(_mm_sub_epi8(v, _mm_set1_epi8('a')), 'z' - 'a');
        __m128i digits = atmost16(_mm_sub_epi8(v, _mm_set1_epi8('-')), '9' - '-');
        unsigned going = mask16(_mm_or_si128(_mm_or_si128(az, digits), eq16(v, '_')));
        if (going != 0xFFFF)
            return at + ending(going, 0xFFFF, sse2block);
    }
    for (; at < n && pathbyte((unsigned char)p[at]); at++) {
    }
    return at;
}

SSE2 static size_t sse2skip(const char *p, size_t n)
{
    size_t at = 0;
    for (; at + sse2block <= n; at += sse2block) {
        __m128i v = load16(p + at);
        unsigned stop = mask16(_mm_or_si128(_mm_or_si128(eq16(v, '"'), eq16(v, '{')),
                                            _mm_or_si128(eq16(v, '}'), atmost16(v, 0x1F))));
        if (stop != 0)
            return at + (size_t)__builtin_ctz(stop);
    }
    for (; at < n && skipbyte((unsigned char)p[at]); at++) {
    }
    return at;
}

AVX2 static size_t avx2white(const char *p, size_t n, long long *lines)
{
    size_t at = 0;
    for (; at + avx2block <= n; at += avx2block) {
        __m256i v = load32(p + at);
        unsigned lf = mask32(eq32(v, '\n'));
        unsigned going = mask32(_mm256_or_si256(_mm256_or_si256(eq32(v, ' '), eq32(v, '\t')),
                                                _mm256_or_si256(eq32(v, '\n'), eq32(v, '\r'))));
        size_t length = ending(going, ~0u, avx2block);
        *lines += bits(length < avx2block ? lf & ((1u << length) - 1) : lf);
        if (length < avx2block)
            return at + length;
    }
    return at + sse2white(p + at, n - at, lines);
}

AVX2 static size_t avx2text(const char *p, size_t n)
{
    size_t at = 0;
    for (; at + avx2block <= n; at += avx2block) {
        __m256i v = load32(p + at);
        unsigned stop = mask32(_mm256_or_si256(_mm256_or_si256(eq32(v, '"'), eq32(v, '\\')),
                                               atmost32(v, 0x1F)));
        if (stop != 0)
            return at + (size_t)__builtin_ctz(stop);
    }
    return at + sse2text(p + at, n - at);
}

AVX2 static size_t avx2path(const char *p, size_t n)
{
    size_t at = 0;
    for (; at + avx2block <= n; at += avx2block) {
        __m256i v = load32(p + at);
        __m256i az = atmost32(_mm256_sub_epi8(v, _mm256_set1_epi8('a')), 'z' - 'a');
        __m256i digits = atmost32(_mm256_sub_epi8(v, _mm256_set1_epi8('-')), '9' - '-');
        unsigned going = mask32(_mm256_or_si256(_mm256_or_si256(az, digits), eq32(v, '_')));
        if (going != ~0u)
            return at + ending(going, ~0u, avx2block);
    }
    return at + sse2path(p + at, n - at);
}

AVX2 static size_t avx2skip(const char *p, size_t n)
{
    size_t at = 0;
    for (; at + avx2block <= n; at += avx2block) {
        __m256i v = load32(p + at);
        unsigned stop = mask32(_mm256_or_si256(_mm256_or_si256(eq32(v, '"'), eq32(v, '{')),
                                               _mm256_or_si256(eq32(v, '}'), atmost32(v, 0x1F))));
        if (stop != 0)
            return at + (size_t)__builtin_ctz(stop);
    }
    return at + sse2skip(p + at, n - at);
}

size_t whiterun(scanway way, const char *p, size_t n, long long *lines)
{
    return way == avx2way ? avx2white(p, n, lines) : sse2white(p, n, lines);
}

size_t stringrun(scanway way, const char *p, size_t n)
{
    return way == avx2way ? avx2text(p, n) : sse2text(p, n);
}

size_t namerun(scanway way, const char *p, size_t n)
{
    return way == avx2way ? avx2path(p, n) : sse2path(p, n);
}

size_t skiprun(scanway way, const char *p, size_t n)
{
    return way == avx2way ? avx2skip(p, n) : sse2skip(p, n);
}

// What the processor has, asked once; -1 until then. A plain variable, not
// a function's static: one that needs a guard brings in the C++ library.
static int best = -1;

scanway bestway()
{
    if (best < 0) {
        __builtin_cpu_init();
        best = __builtin_cpu_supports("avx2") ? avx2way
             : __builtin_cpu_supports("sse2") ? sse2way : plainway;
    }
    return (scanway)best;
}
