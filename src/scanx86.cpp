// The scan's fast path on x86 processors: the bit masks of a block of 64
// bytes, made 16 bytes at a time with SSE2 or 32 at a time with AVX2, by
// comparing every byte at once (with SSE2+ and AVX2, some with a table
// looked up by every byte at once) and turning the answers into bits; and from them the
// index of a batch's tokens, the fast path's first stage. The processor is
// asked once which of them it has.
#include "scan.h"

#include <cstring>
#include <immintrin.h>

#define SSE2 __attribute__((target("sse2")))
#define AVX2 __attribute__((target("avx2,bmi,popcnt,pclmul")))
#define PCLMUL __attribute__((target("sse2,pclmul")))
#define SSE2PLUS __attribute__((target("sse2,ssse3,popcnt,pclmul")))
#define SSSE3 __attribute__((target("sse2,ssse3")))

// The bytes a block is compared with.
enum { blank = ' ', tab = '\t', linefeed = '\n', cr = '\r', quote = '"', escape = '\\',
       control = 0x1F, lowa = 'a', lowz = 'z' - 'a', dash = '-', dashtonine = '9' - '-',
       underscore = '_', openbrace = '{', closebrace = '}', comma = ',', colon = ':',
       lower = 0x20 };

SSE2 static inline __m128i k16(int which)
{
    return _mm_set1_epi8((char)which);
}

SSE2 static inline __m128i load16(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Unsigned v <= the constant: the smaller of the two is v.
SSE2 static inline __m128i atmost16(__m128i v, int which)
{
    return _mm_cmpeq_epi8(_mm_min_epu8(v, k16(which)), v);
}

SSE2 static inline unsigned mask16(__m128i m)
{
    return (unsigned)_mm_movemask_epi8(m);
}

AVX2 static inline __m256i k32(int which)
{
    return _mm256_set1_epi8((char)which);
}

AVX2 static inline __m256i load32(const char *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

AVX2 static inline __m256i atmost32(__m256i v, int which)
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(v, k32(which)), v);
}

AVX2 static inline unsigned mask32(__m256i m)
{
    return (unsigned)_mm256_movemask_epi8(m);
}

// The masks of one block: the bytes that go on with each run.
SSE2 static inline unsigned white16(__m128i v, __m128i n, __m128i r)
{
    return mask16(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, k16(blank)), _mm_cmpeq_epi8(v, k16(tab))),
                               _mm_or_si128(n, r)));
}

SSE2 static inline unsigned strange16(__m128i v)
{
    return mask16(_mm_or_si128(_mm_cmpeq_epi8(v, k16(escape)), atmost16(v, control)));
}

SSE2 static inline unsigned path16(__m128i v)
{
    __m128i az = atmost16(_mm_sub_epi8(v, k16(lowa)), lowz);
    __m128i digits = atmost16(_mm_sub_epi8(v, k16(dash)), dashtonine);
    return mask16(_mm_or_si128(_mm_or_si128(az, digits), _mm_cmpeq_epi8(v, k16(underscore))));
}

// The punctuation of JSON: , : and the brackets, [ and ] being { and }
// with the bit 0x20 cleared.
SSE2 static inline unsigned punct16(__m128i v)
{
    __m128i l = _mm_or_si128(v, k16(lower));
    return mask16(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(l, k16(openbrace)), _mm_cmpeq_epi8(l, k16(closebrace))),
                               _mm_or_si128(_mm_cmpeq_epi8(v, k16(comma)), _mm_cmpeq_epi8(v, k16(colon)))));
}

// The same with SSSE3's look-up of a table by every byte at once, as AVX2's
// below: for SSE2+, whose processors all have it. Not inlined by force: the
// compiler inlines them only into a function that allows them.
SSSE3 static inline unsigned white16t(__m128i v)
{
    const char no = (char)0x80;
    __m128i table = _mm_setr_epi8(blank, no, no, no, no, no, no, no, no, tab, linefeed, no, no,
                                  cr, no, no);
    return mask16(_mm_cmpeq_epi8(_mm_shuffle_epi8(table, v), v));
}

SSSE3 static inline unsigned punct16t(__m128i v)
{
    const char no = (char)0x80;
    __m128i table = _mm_setr_epi8(no, no, no, no, no, no, no, no, no, no, colon, openbrace, comma,
                                  closebrace, no, no);
    __m128i l = _mm_or_si128(v, k16(lower));
    return mask16(_mm_andnot_si128(atmost16(v, control),
                                   _mm_cmpeq_epi8(_mm_shuffle_epi8(table, l), l)));
}

// The path characters, a-z 0-9 / . _ -, told by two look-ups: one by a
// byte's low four bits, one by its high four, each giving a bit for each
// run of path characters with those bits (- . / of 0x2D-0x2F, the digits,
// _ of 0x5F, a-o of 0x61-0x6F, p-z of 0x70-0x7A); the byte is one where
// both give the same bit. A byte of 0x80 or more picks 0 by its low bits.
static const char pathlow[16] = {0x12, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A,
                                 0x1A, 0x1A, 0x18, 0x08, 0x08, 0x09, 0x09, 0x0D};
static const char pathhigh[16] = {0, 0, 0x01, 0x02, 0, 0x04, 0x08, 0x10, 0, 0, 0, 0, 0, 0, 0, 0};

SSSE3 static inline unsigned path16t(__m128i v)
{
    __m128i low = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pathlow)), v);
    __m128i high = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pathhigh)),
                                    _mm_and_si128(_mm_srli_epi16(v, 4), k16(0x0F)));
    return ~mask16(_mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128())) & 0xFFFF;
}

// With AVX2, a byte's low four bits pick one byte of a table of 16, which is
// the one byte of the kind looked for that has those low bits, or 0x80,
// which no byte below 0x80 matches; a byte of 0x80 or above picks 0.
AVX2 static inline __m256i table32(char b0, char b9, char b10, char b11, char b12, char b13)
{
    const char no = (char)0x80;
    return _mm256_setr_epi8(b0, no, no, no, no, no, no, no, no, b9, b10, b11, b12, b13, no, no,
                            b0, no, no, no, no, no, no, no, no, b9, b10, b11, b12, b13, no, no);
}

AVX2 static inline __m256i picked32(__m256i table, __m256i v)
{
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
}

AVX2 static inline unsigned white32(__m256i v)
{
    const char no = (char)0x80;
    return mask32(picked32(table32(blank, tab, linefeed, no, no, cr), v));
}

AVX2 static inline unsigned strange32(__m256i v)
{
    return mask32(_mm256_or_si256(_mm256_cmpeq_epi8(v, k32(escape)), atmost32(v, control)));
}

AVX2 static inline unsigned path32(__m256i v)
{
    __m256i low = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(pathlow)));
    __m256i high = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(pathhigh)));
    __m256i both = _mm256_and_si256(_mm256_shuffle_epi8(low, v),
                                    _mm256_shuffle_epi8(high, _mm256_and_si256(
                                        _mm256_srli_epi16(v, 4), k32(0x0F))));
    return ~mask32(_mm256_cmpeq_epi8(both, _mm256_setzero_si256()));
}

// The punctuation, [ and ] taken as { and }: the control characters that
// 0x20 turns into , and : are left out.
AVX2 static inline unsigned punct32(__m256i v)
{
    const char no = (char)0x80;
    __m256i l = _mm256_or_si256(v, k32(lower));
    return mask32(_mm256_andnot_si256(atmost32(v, control),
                                      picked32(table32(no, no, colon, openbrace, comma, closebrace), l)));
}

// The running XOR of a block's quotes: with SSE2 alone by shifts, where the
// processor has it (with AVX2, and most without) by one carry-less multiply
// by all ones.
static inline unsigned long long runningxor(unsigned long long v)
{
    v ^= v << 1;
    v ^= v << 2;
    v ^= v << 4;
    v ^= v << 8;
    v ^= v << 16;
    v ^= v << 32;
    return v;
}

PCLMUL static inline unsigned long long clmulxor(unsigned long long v)
{
    __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&v));
    x = _mm_clmulepi64_si128(x, _mm_set1_epi8(-1), 0);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&v), x);
    return v;
}

// The line ends of a block from its CRs and line feeds: a CR, and a line
// feed that no CR comes before (crbefore: the block before ends with one).
static inline unsigned long long lineends(unsigned long long cr, unsigned long long lf,
                                          bool crbefore)
{
    return cr | (lf & ~(cr << 1 | (crbefore ? 1ull : 0)));
}

// The bits set in v, without the processor's bit count.
static inline unsigned bits(unsigned long long v)
{
    v -= v >> 1 & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + (v >> 2 & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (unsigned)((v * 0x0101010101010101ull) >> 56);
}

// The bytes of the block at offset from of limit bytes at p, and in *keep
// the bits of those that are among them: a last block shorter than
// 64 bytes is copied to padded and filled out with NUL bytes. The bytes 4 KiB
// ahead are asked of the memory.
static inline __attribute__((always_inline)) const char *blockbytes(const char *p, size_t from,
                                                                    size_t limit, char *padded,
                                                                    unsigned long long *keep)
{
    const char *q = p + from;
    *keep = ~0ull;
    if (limit - from < 64) {
        memset(padded, 0, 64);
        memcpy(padded, q, limit - from);
        q = padded;
        *keep = (1ull << (limit - from)) - 1;
    }
    __builtin_prefetch(q + 4096);
    return q;
}

// The masks of one block of 64 bytes at q, 16 or 32 bytes at a time, with
// its backslashes apart; *crbefore tells whether the byte before the block
// is a CR, and is left telling whether its last is. Made in local variables
// and stored once: a store through m could be to the bytes read, for all
// the compiler knows. The line ends are counted with AVX2 by the
// processor's bit count, which every processor with AVX2 has; with SSE2 as
// below.
template <bool lookup>
SSE2 static inline __attribute__((always_inline)) void sse2block(const char *q, bool *crbefore,
                                                               blockmasks *m,
                                                               unsigned long long *backslashes)
{
    unsigned long long white = 0, lf = 0, path = 0, strange = 0, quotes = 0, punct = 0,
                       slashes = 0;
    __m128i sums = _mm_setzero_si128(), anycr = _mm_setzero_si128();
    for (int at = 0; at < 64; at += 16) {
        __m128i v = load16(q + at);
        __m128i l = _mm_cmpeq_epi8(v, k16(linefeed));
        __m128i r = _mm_cmpeq_epi8(v, k16(cr));
        sums = _mm_sub_epi8(sums, l);
        anycr = _mm_or_si128(anycr, r);
        white |= (unsigned long long)(lookup ? white16t(v) : white16(v, l, r)) << at;
        lf |= (unsigned long long)mask16(l) << at;
        path |= (unsigned long long)(lookup ? path16t(v) : path16(v)) << at;
        strange |= (unsigned long long)strange16(v) << at;
        slashes |= (unsigned long long)mask16(_mm_cmpeq_epi8(v, k16(escape))) << at;
        quotes |= (unsigned long long)mask16(_mm_cmpeq_epi8(v, k16(quote))) << at;
        punct |= (unsigned long long)(lookup ? punct16t(v) : punct16(v)) << at;
    }
    // Most lists hold no CR, as one test tells: the line feeds alone are
    // their line ends, counted by adding up their compares' answers, each
    // -1 or 0, byte by byte, then the bytes of those sums.
    unsigned count;
    unsigned long long crs = 0;
    if (mask16(anycr) != 0 || *crbefore) {
        for (int at = 0; at < 64; at += 16)
            crs |= (unsigned long long)mask16(_mm_cmpeq_epi8(load16(q + at), k16(cr))) << at;
        lf = lineends(crs, lf, *crbefore);
        count = bits(lf);
    } else {
        sums = _mm_sad_epu8(sums, _mm_setzero_si128());
        count = (unsigned)(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    *crbefore = (crs >> 63) != 0;
    *m = {white, lf, quotes, punct, path, strange, count};
    *backslashes = slashes;
}

AVX2 static inline __attribute__((always_inline)) void avx2block(const char *q, bool *crbefore,
                                                               blockmasks *m,
                                                               unsigned long long *backslashes)
{
    __m256i v0 = load32(q), v1 = load32(q + 32);
    __m256i lf0 = _mm256_cmpeq_epi8(v0, k32(linefeed)), lf1 = _mm256_cmpeq_epi8(v1, k32(linefeed));
    unsigned long long lf = mask32(lf0) | (unsigned long long)mask32(lf1) << 32;
    // Most lists hold no CR: one test tells a block without.
    __m256i cr0 = _mm256_cmpeq_epi8(v0, k32(cr)), cr1 = _mm256_cmpeq_epi8(v1, k32(cr));
    if (mask32(_mm256_or_si256(cr0, cr1)) != 0 || *crbefore) {
        unsigned long long crs = mask32(cr0) | (unsigned long long)mask32(cr1) << 32;
        lf = lineends(crs, lf, *crbefore);
        *crbefore = (crs >> 63) != 0;
    }
    *m = {white32(v0) | (unsigned long long)white32(v1) << 32,
          lf,
          mask32(_mm256_cmpeq_epi8(v0, k32(quote)))
              | (unsigned long long)mask32(_mm256_cmpeq_epi8(v1, k32(quote))) << 32,
          punct32(v0) | (unsigned long long)punct32(v1) << 32,
          path32(v0) | (unsigned long long)path32(v1) << 32,
          strange32(v0) | (unsigned long long)strange32(v1) << 32,
          (unsigned)__builtin_popcountll(lf)};
    *backslashes = mask32(_mm256_cmpeq_epi8(v0, k32(escape)))
                 | (unsigned long long)mask32(_mm256_cmpeq_epi8(v1, k32(escape))) << 32;
}

// The masks of a chunk of blocks.
SSE2 static void sse2block64(const char *p, size_t n, blockmasks *m)
{
    alignas(16) char padded[64];
    bool crbefore = false;
    for (size_t from = 0; from < n; from += 64, m++) {
        unsigned long long keep;
        const char *b = blockbytes(p, from, n, padded, &keep);
        blockmasks k;
        unsigned long long backslashes;
        sse2block<false>(b, &crbefore, &k, &backslashes);
        *m = k;
    }
}

AVX2 static void avx2block64(const char *p, size_t n, blockmasks *m)
{
    alignas(32) char padded[64];
    bool crbefore = false;
    for (size_t from = 0; from < n; from += 64, m++) {
        unsigned long long keep;
        const char *b = blockbytes(p, from, n, padded, &keep);
        blockmasks k;
        unsigned long long backslashes;
        avx2block(b, &crbefore, &k, &backslashes);
        *m = k;
    }
}

// The offsets of the next batch's tokens, and its masks (see tokenindex),
// from the masks of its blocks as each way makes them: the code shared by
// both ways, taken into each, with the processor's bit count where it has
// one.

// The bits of a block that a backslash escapes, from its backslashes, going
// on from *carry (its first byte is escaped); *carry is left telling
// whether the next block's first byte is. Backslashes are few: one at a
// time.
static inline unsigned long long escapedby(unsigned long long backslash, bool *carry)
{
    unsigned long long escaped = 0;
    if (*carry) {
        escaped = 1;
        backslash &= ~1ull;
    }
    *carry = false;
    while (backslash != 0) {
        int at = __builtin_ctzll(backslash);
        if (at == 63) {
            *carry = true;
            break;
        }
        escaped |= 2ull << at;
        backslash &= ~(3ull << at);
    }
    return escaped;
}

// What a batch carries from block to block, kept in registers while it is
// indexed.
struct indexcarry {
    bool instring;
    bool inword;
    bool escaped;
    bool odd;
};

// Tells whether a backslash before c is an escape that the game takes as
// one byte: all but \u and those it refuses.
static inline bool plainescape(char c)
{
    return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r'
        || c == 't' || c == '\'' || c == '\n';
}

// Indexes the block b of the batch, whose bytes beyond keep are past the
// piece, from its masks: keeps the masks the walk reads, and gives the bits
// of its tokens.
static inline __attribute__((always_inline)) unsigned long long indexblock(
    tokenindex *x, indexcarry *y, const char *bytes, unsigned b, unsigned long long keep, unsigned long long white, unsigned long long quote,
    unsigned long long inquote, unsigned long long backslash, unsigned long long strange,
    unsigned long long punct, unsigned long long path)
{
    unsigned long long escaped = 0;
    if ((backslash | (y->escaped ? 1u : 0u)) != 0) {
        escaped = escapedby(backslash, &y->escaped);
        if ((quote & escaped) != 0) {
            quote &= ~escaped;
            inquote = runningxor(quote);
        }
    }
    unsigned long long inside = inquote ^ (y->instring ? ~0ull : 0);
    unsigned long long text = inside & ~quote;
    x->quote[b] = quote & keep;
    x->stop[b] = (quote | (text & ~path)) & keep;
    x->strangebits[b] = text & strange & keep;
    // Control characters too: the steps of the plain loop tell a NUL or a
    // Ctrl-Z wherever it stands.
    unsigned long long odd = text & strange & ~backslash & keep;
    for (unsigned long long e = escaped & text & keep; e != 0; e &= e - 1)
        if (!plainescape(bytes[__builtin_ctzll(e)]))
            odd |= e & (0 - e);
    x->oddbits[b] = odd;
    y->odd |= odd != 0;
    unsigned long long word = ~(white | punct | quote | inside);
    unsigned long long tokens = ((quote & inside) | (punct & ~inside)
                                 | (word & ~(word << 1 | (y->inword ? 1ull : 0)))) & keep;
    y->instring = (inside >> 63) != 0;
    y->inword = (word >> 63) != 0;
    return tokens;
}

// Writes the offsets of a block's tokens, the bits set in tokens, from
// offset from, count tokens being written before them: gives the tokens
// written after them. Written 16 at a time, past the last where there are
// fewer (most blocks of a list have about 10, and no branch then asks how
// many): those are written over by the next block's, or lie past the count.
template <bool popcnt>
static inline __attribute__((always_inline)) unsigned putoffsets(unsigned *offsets, unsigned count,
                                                                 unsigned from,
                                                                 unsigned long long tokens)
{
    unsigned c = popcnt ? (unsigned)__builtin_popcountll(tokens) : bits(tokens);
    unsigned *o = offsets + count;
    const unsigned long long top = 1ull << 63;
    for (int at = 0; at < 16; at++) {
        o[at] = from + (unsigned)__builtin_ctzll(tokens | top);
        tokens &= tokens - 1;
    }
    for (o += 16; tokens != 0; tokens &= tokens - 1)
        *o++ = from + (unsigned)__builtin_ctzll(tokens);
    return count + c;
}

// The same with AVX2, and BMI1 beside it: the lowest bit found and cleared
// in one instruction each, and a word without one gives 64 where it is
// looked for (in a 64-bit program).
AVX2 static inline __attribute__((always_inline)) unsigned avx2offsets(unsigned *offsets,
                                                                     unsigned count, unsigned from,
                                                                     unsigned long long tokens)
{
#ifdef __x86_64__
    unsigned c = (unsigned)__builtin_popcountll(tokens);
    unsigned *o = offsets + count;
    for (int at = 0; at < 16; at++) {
        o[at] = from + (unsigned)_tzcnt_u64(tokens);
        tokens &= tokens - 1;
    }
    for (o += 16; tokens != 0; tokens &= tokens - 1)
        *o++ = from + (unsigned)_tzcnt_u64(tokens);
    return count + c;
#else
    return putoffsets<true>(offsets, count, from, tokens);
#endif
}

// Ends a batch of b blocks, length bytes and count tokens, whose last byte
// is last, with what it carries to the next.
static void indexend(tokenindex *x, const indexcarry *y, unsigned b, unsigned length,
                     unsigned count, unsigned lines, char last)
{
    x->instring = y->instring;
    x->inword = y->inword;
    x->escaped = y->escaped;
    x->odd = y->odd;
    x->length = length;
    x->blocks = b;
    x->count = count;
    x->tokens[count] = notoken;
    x->linesbefore[b] = lines;
    for (unsigned past = b; past < b + 2; past++)
        x->quote[past] = x->stop[past] = x->strangebits[past] = x->oddbits[past] =
            x->lines[past] = 0;
    if (length > 0)
        x->crbefore = last == '\r';
}

// The index of a batch with SSE2: with plus, the bit count and the
// carry-less multiply besides, as most processors without AVX2 have them.
// It is only ever compiled into the two indexers below, each with its own
// instructions allowed: the plain one never meets those it lacks.
template <bool plus>
SSE2 static inline __attribute__((always_inline)) void sse2batch(const char *p, size_t n,
                                                                 tokenindex *x)
{
    size_t limit = n < (size_t)batchmax ? n : (size_t)batchmax;
    alignas(16) char padded[64];
    unsigned count = 0, b = 0, lines = 0;
    bool crbefore = x->crbefore;
    indexcarry y = {x->instring, x->inword, x->escaped, false};
    size_t from = 0;
    for (; from < limit && count <= (unsigned)tokensmax; from += 64, b++) {
        unsigned long long keep;
        const char *q = blockbytes(p, from, limit, padded, &keep);
        blockmasks m;
        unsigned long long backslashes;
        sse2block<plus>(q, &crbefore, &m, &backslashes);
        x->linesbefore[b] = lines;
        lines += m.linecount;
        x->lines[b] = m.lines;
        unsigned long long inquote;
        if constexpr (plus)
            inquote = clmulxor(m.quote);
        else
            inquote = runningxor(m.quote);
        unsigned long long tokens = indexblock(x, &y, q, b, keep, m.white, m.quote, inquote,
                                               backslashes, m.strange, m.punct, m.path);
        count = putoffsets<plus>(x->tokens, count, x->base + (unsigned)from, tokens);
    }
    size_t length = from < limit ? from : limit;
    indexend(x, &y, b, (unsigned)length, count, lines, length > 0 ? p[length - 1] : 0);
}

SSE2 static void sse2index(const char *p, size_t n, tokenindex *x)
{
    sse2batch<false>(p, n, x);
}

SSE2PLUS static void sse2plusindex(const char *p, size_t n, tokenindex *x)
{
    sse2batch<true>(p, n, x);
}

// The index of a batch with AVX2: sse2batch's loop with AVX2's block. One
// template cannot serve both: the compiler inlines a block's instructions
// only into a function that allows them, and a template has no target of
// its own.
AVX2 static void avx2index(const char *p, size_t n, tokenindex *x)
{
    size_t limit = n < (size_t)batchmax ? n : (size_t)batchmax;
    alignas(32) char padded[64];
    unsigned count = 0, b = 0, lines = 0;
    bool crbefore = x->crbefore;
    indexcarry y = {x->instring, x->inword, x->escaped, false};
    size_t from = 0;
    for (; from < limit && count <= (unsigned)tokensmax; from += 64, b++) {
        unsigned long long keep;
        const char *q = blockbytes(p, from, limit, padded, &keep);
        blockmasks m;
        unsigned long long backslashes;
        avx2block(q, &crbefore, &m, &backslashes);
        x->linesbefore[b] = lines;
        lines += m.linecount;
        x->lines[b] = m.lines;
        unsigned long long tokens = indexblock(x, &y, q, b, keep, m.white, m.quote,
                                               clmulxor(m.quote), backslashes, m.strange,
                                               m.punct, m.path);
        count = avx2offsets(x->tokens, count, x->base + (unsigned)from, tokens);
    }
    size_t length = from < limit ? from : limit;
    indexend(x, &y, b, (unsigned)length, count, lines, length > 0 ? p[length - 1] : 0);
}

tokenindexer indexerof(scanway way)
{
    return way == avx2way ? avx2index : way == sse2plusway ? sse2plusindex : sse2index;
}

blockfinder finderof(scanway way)
{
    return way == avx2way ? avx2block64 : sse2block64;
}

// What the processor has, asked once; -1 until then. A plain variable, not
// a function's static: one that needs a guard brings in the C++ library.
static int best = -1;

scanway bestway()
{
    if (best < 0) {
        __builtin_cpu_init();
        bool plus = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul")
                    && __builtin_cpu_supports("ssse3");
        best = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && plus ? avx2way
             : __builtin_cpu_supports("sse2") && plus ? sse2plusway
             : __builtin_cpu_supports("sse2") ? sse2way : plainway;
    }
    return (scanway)best;
}
