#include "platform/data/PackedRecord.h"
#include "core/TDateTime.h"
#include "server/WideNumber.h"

#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace db {

using namespace coding;


// ---------------------------------------------------------------- arena

namespace {

constexpr std::size_t kHuge = 2 * 1024 * 1024;
constexpr std::size_t kReadSlack = 8;

std::size_t roundToHuge(std::size_t size) { return (size + kHuge - 1) & ~(kHuge - 1); }

// `size` bytes (a multiple of 2 MB) on a 2 MB boundary, which huge pages need.
char* mapHuge(std::size_t size)
{
    // Mapped with room to spare, then trimmed.
    void* raw = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<char*>(raw);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + kHuge - 1) & ~std::uintptr_t(kHuge - 1));
    if (aligned > base)
        munmap(base, std::size_t(aligned - base));
    if (const std::size_t tail = std::size_t((base + size + kHuge) - (aligned + size)))
        munmap(aligned + size, tail);
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

// Large blocks that closed datasets gave back, kept for the next ones: a fresh mapping costs a
// page fault (and the zeroing of its page) per page touched, which dominated the first open of a
// large result. What is kept is marked free to the kernel, which may take it back under memory
// pressure; taken again before that, it costs nothing.
class LargeBlockPool {
public:
    char* take(std::size_t size)
    {
        {
            std::lock_guard guard(mutex_);
            for (std::size_t i = kept_.size(); i-- > 0;)
                if (kept_[i].second == size) {
                    char* p = kept_[i].first;
                    kept_.erase(kept_.begin() + std::ptrdiff_t(i));
                    keptBytes_ -= size;
                    return p;
                }
        }
        return mapHuge(size);
    }
    void give(char* p, std::size_t size)
    {
        {
            std::lock_guard guard(mutex_);
            if (keptBytes_ + size <= kKeep) {
                madvise(p, size, MADV_FREE);
                kept_.emplace_back(p, size);
                keptBytes_ += size;
                return;
            }
        }
        munmap(p, size);
    }
private:
    static constexpr std::size_t kKeep = 256 * 1024 * 1024;
    std::mutex mutex_;
    std::vector<std::pair<char*, std::size_t>> kept_;
    std::size_t keptBytes_ = 0;
};

LargeBlockPool& largeBlocks()
{
    static auto* pool = new LargeBlockPool();   // never destroyed: datasets may close during exit
    return *pool;
}

} // namespace

void* allocateLarge(std::size_t size)
{
    return size >= kHuge ? largeBlocks().take(roundToHuge(size)) : ::operator new(size);
}

void freeLarge(void* p, std::size_t size)
{
    if (size >= kHuge)
        largeBlocks().give(static_cast<char*>(p), roundToHuge(size));
    else
        ::operator delete(p);
}

RecordArena::Block RecordArena::newBlock(std::size_t atLeast) const
{
    // 64 kB, then 256 kB and 1 MB from the heap; 2 MB huge pages after that.
    const std::size_t n = blocks_.size();
    if (n < 3 && atLeast <= (std::size_t(64 * 1024) << (2 * n))) {
        const std::size_t size = std::size_t(64 * 1024) << (2 * n);
        return Block{new char[size], size, false};
    }
    const std::size_t size = roundToHuge(atLeast);
    return Block{static_cast<char*>(allocateLarge(size)), size, true};
}

void RecordArena::free(const Block& block)
{
    if (block.mapped)
        freeLarge(block.data, block.size);
    else
        delete[] block.data;
}

char* RecordArena::reserve(std::size_t atMost)
{
    // The last bytes of a block are never handed out: a value of fewer than 8 bytes is read as
    // 8, so those reads stay within the block.
    while (atMost > left_) {
        if (next_ && current_ + 1 < blocks_.size()) {
            ++current_;
        } else if (!next_ && !blocks_.empty()) {
            current_ = 0;
        } else {
            blocks_.push_back(newBlock(atMost + kReadSlack));
            current_ = blocks_.size() - 1;
        }
        next_ = blocks_[current_].data;
        left_ = blocks_[current_].size - kReadSlack;
    }
    return next_;
}

bool RecordArena::inCurrentBlock(const char* p) const
{
    if (!next_)
        return false;
    const Block& b = blocks_[current_];
    return p >= b.data && p < b.data + b.size;
}

void RecordArena::clear(std::size_t keep)
{
    current_ = 0;
    next_ = nullptr;
    left_ = 0;
    std::size_t kept = 0;
    std::size_t n = 0;
    while (n < blocks_.size() && kept + blocks_[n].size <= keep)
        kept += blocks_[n++].size;
    for (std::size_t i = n; i < blocks_.size(); ++i)
        free(blocks_[i]);
    blocks_.resize(n);
}


// ---------------------------------------------------------------- encoding

namespace {

struct Span {
    quint32 offset;
    quint32 length;  // in bytes
};

char* putVarint(char* out, quint64 v)
{
    while (v >= 0x80) {
        *out++ = char(v | 0x80);
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

const char* getVarint(const char* in, quint64& v)
{
    quint64 out = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*in++);
        out |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            break;
        shift += 7;
    }
    v = out;
    return in;
}

const char* skipVarint(const char* in)
{
    while (static_cast<unsigned char>(*in++) >= 0x80) {
    }
    return in;
}

} // namespace

// Where a packed record's parts are.
struct PackedRecord::Layout {
    const char* base = nullptr;              // the record SharedText values continue
    int count = 0;
    const unsigned char* tags = nullptr;
    const char* values = nullptr;

    explicit Layout(const char* data)
    {
        quint32 distance;
        std::memcpy(&distance, data, 4);
        base = distance ? data - distance : nullptr;
        quint64 n;
        const char* p = getVarint(data + 4, n);
        count = int(n);
        tags = reinterpret_cast<const unsigned char*>(p);
        values = p + count;
    }
    Tag tag(int index) const { return kind(tags[index]); }
    static Tag kind(unsigned char tagByte) { return Tag(tagByte & 0xf); }
    static int width(unsigned char tagByte) { return tagByte >> 4; }

    static const char* skip(unsigned char tagByte, const char* p)
    {
        switch (kind(tagByte)) {
        case Null: return p;
        case Double: case Date: return p + 8;
        case Int: case LongLong: case Bool: case Decimal: case DecimalDate: return p + width(tagByte);
        case SharedText: case Latin1Shared: p = skipVarint(p); [[fallthrough]];
        default: { quint64 n; p = getVarint(p, n); return p + n; }
        }
    }
    // The bytes of each whole text (a base's texts); none for other values.
    void texts(std::vector<QByteArrayView>& out) const
    {
        out.assign(size_t(count), QByteArrayView());
        const char* p = values;
        for (int i = 0; i < count; ++i) {
            if (isText(tag(i))) {
                quint64 n;
                const char* bytes = getVarint(p, n);
                out[size_t(i)] = QByteArrayView(bytes, qsizetype(n));
            }
            p = skip(tags[i], p);
        }
    }
    const char* position(int index) const
    {
        const char* p = values;
        for (int i = 0; i < index; ++i)
            p = skip(tags[i], p);
        return p;
    }
};

namespace {

// The bytes of a Text value at `p`.
QByteArrayView textAt(const char* p)
{
    quint64 n;
    p = getVarint(p, n);
    return QByteArrayView(p, qsizetype(n));
}

// How many leading bytes of the first `limit` of `a` and `b` are the same.
[[gnu::always_inline]] inline qsizetype commonPrefix(const char* a, const char* b, qsizetype limit)
{
#ifdef __SSE2__
    if (limit >= 16) {
        // Sixteen bytes at a time; the last 16 to 31 as the sixteen from there and the sixteen
        // that end at the limit, one mask of which bytes agree, read without a branch on where
        // they part (which varies from row to row).
        const auto equal16 = [&](qsizetype at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
            return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        };
        qsizetype n = 0;
        for (; n + 32 <= limit; n += 16)
            if (const unsigned same = equal16(n); same != 0xffff)
                return n + std::countr_zero(~same);
        const unsigned same = equal16(n) | equal16(limit - 16) << (limit - 16 - n);
        return n + std::countr_zero(~same);
    }
#endif
    quint64 x, y;
    if (limit < 8) {
        qsizetype n = 0;
        while (n < limit && a[n] == b[n])
            ++n;
        return n;
    }
    qsizetype n = 0;
    for (; n + 8 <= limit; n += 8) {
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + std::countr_zero(x ^ y) / 8;   // little-endian: the first byte is lowest
    }
    if (n == limit)
        return n;
    // The last bytes, as the eight that end at the limit (overlapping what was compared).
    std::memcpy(&x, a + limit - 8, 8);
    std::memcpy(&y, b + limit - 8, 8);
    return x == y ? limit : limit - 8 + std::countr_zero(x ^ y) / 8;
}

// Whether every byte of `text` is ASCII.
[[gnu::always_inline]] inline bool isAscii(const char* text, qsizetype size)
{
#ifdef __SSE2__
    if (size >= 16) {
        // Sixteen at a time, the last sixteen overlapping what was seen.
        __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16));
        for (qsizetype n = 0; n + 16 <= size; n += 16)
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n)));
        return _mm_movemask_epi8(any) == 0;
    }
#endif
    quint64 any = 0;
    if (size >= 8) {
        // Eight bytes at a time, the last eight overlapping what was seen.
        quint64 x;
        for (qsizetype n = 0; n + 8 <= size; n += 8) {
            std::memcpy(&x, text + n, 8);
            any |= x;
        }
        std::memcpy(&x, text + size - 8, 8);
        any |= x;
    } else {
        for (qsizetype n = 0; n < size; ++n)
            any |= static_cast<unsigned char>(text[n]);
    }
    return (any & 0x8080808080808080ULL) == 0;
}

// UTF-8 bytes as Latin-1 at `out`, one byte a character, and how many; -1 when a character lies
// past U+00FF or the bytes are no valid UTF-8 (they stay UTF-8, decoded as ever).
qsizetype toLatin1(const char* utf8, qsizetype size, char* out)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out[n++] = char(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < size && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out[n++] = char((c & 0x03) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            i += 2;
        } else {
            return -1;
        }
    }
    return n;
}

// Latin-1 bytes widened to UTF-16 at `out`, sixteen at a time where the machine has SSE2.
[[gnu::always_inline]] inline void widen(const char* in, qsizetype n, char16_t* out)
{
#ifdef __SSE2__
    // Whole blocks, then one more that ends where the text ends, overlapping what was written.
    const __m128i zero = _mm_setzero_si128();
    const auto widen16 = [&](qsizetype at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
    };
    const auto widen8 = [&](qsizetype at) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
    };
    if (n >= 16) {
        qsizetype at = 0;
        for (; at + 16 <= n; at += 16)
            widen16(at);
        if (at < n)
            widen16(n - 16);
        return;
    }
    if (n >= 8) {
        widen8(0);
        widen8(n - 8);
        return;
    }
#endif
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char16_t(static_cast<unsigned char>(in[i]));
}

// The parts of a value that keeps the first bytes of its base's text: how many, and its own bytes.
struct SharedParts {
    qsizetype kept;
    QByteArrayView own;
};

SharedParts sharedParts(const char* p)
{
    quint64 kept;
    p = getVarint(p, kept);
    return {qsizetype(kept), textAt(p)};
}

// Latin-1 bytes as a text, each byte its character: `head` (the `kept` bytes a shared value keeps
// of its base's text; none for a whole one), then the value's own `size` bytes, which end a value
// of a record. Inline: a walk reads every text through it.
[[gnu::always_inline]] inline void latin1Text(QString& out, const char* head, qsizetype kept, const char* own, qsizetype size)
{
    const qsizetype n = kept + size;
    QString text(n, Qt::Uninitialized);
    char16_t* const d = text.data_ptr().data();
    if (size < 8 && n >= 8) {
        // A short own part is widened as the 8 bytes that end where it ends (the record's header
        // and this value's lengths lie before it), then the base's part is written over the rest.
        widen(own + size - 8, 8, d + n - 8);
        widen(head, kept, d);
    } else {
        widen(head, kept, d);
        widen(own, size, d + kept);
    }
    out.swap(text);
}

QString latin1Text(QByteArrayView head, QByteArrayView own)
{
    QString text;
    latin1Text(text, head.data(), head.size(), own.data(), own.size());
    return text;
}

// A SharedText value, decoded: `head` (the bytes it keeps of its base's text), then its own.
QString sharedText(QByteArrayView head, QByteArrayView own)
{
    const qsizetype kept = head.size();
    const qsizetype size = kept + own.size();
    char small[256];
    std::unique_ptr<char[]> large;
    char* whole = size <= qsizetype(sizeof small) ? small : (large.reset(new char[size_t(size)]), large.get());
    std::memcpy(whole, head.data(), size_t(kept));
    if (!own.isEmpty())
        std::memcpy(whole + kept, own.data(), size_t(own.size()));
    return QString::fromUtf8(whole, size);
}

} // namespace

// ---------------------------------------------------------------- numbers

bool coding::decimalCodeAtAnyScale(double v, quint64& code, unsigned char& scale)
{
    quint64 q;
    int k = 0;
    for (; k < 8; ++k) {
        const int found = atScale(v, k, q);
        if (found < 0)
            return false;
        if (found)
            break;
    }
    if (k == 8)
        return false;
    scale = static_cast<unsigned char>(k);
    code = decimalCodeOf(q, v < 0, k);
    return true;
}

// ---------------------------------------------------------------- writer

namespace {

// A copy of the few bytes most values have without a call into the C library.
// `tail`: the n bytes end a text of at least 8 bytes, so the 8 bytes that end where they end may
// be read; `to` has 8 bytes of room.
inline void copyBytes(char* to, const char* from, qsizetype n, bool tail = false)
{
    if (tail && n > 0 && n <= 8) {
        quint64 bytes;
        std::memcpy(&bytes, from + n - 8, 8);
        bytes >>= (8 - n) * 8;
        std::memcpy(to, &bytes, 8);
        return;
    }
    if (n > 16) {
        std::memcpy(to, from, size_t(n));
    } else if (n >= 8) {
        quint64 head, tail;   // overlapping when n < 16
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

// The n bytes that end a text of 16 to 64 bytes (all of it, or what follows a shared part), at
// `to`, which has 8 bytes of room past them: the text's own bytes are read, none around it.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from, qsizetype n)
{
    if (n <= 16) {
        copyBytes(to, from, n, true);
        return;
    }
#ifdef __SSE2__
    const auto copy16 = [&](qsizetype at) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    };
    for (qsizetype at = 0; at + 16 < n; at += 16)
        copy16(at);
    copy16(n - 16);
#else
    std::memcpy(to, from, size_t(n));
#endif
}

// Bytes kept free for each value still to come: a number is written as one 8-byte word, and a
// text's length as a varint of up to 10 bytes.
constexpr std::size_t kLargestNumber = 10;
// A new base every 64 records: the texts of a sorted or repetitive column stay close to it,
// and a base costs a whole record.
constexpr int kRun = 64;
} // namespace

void RecordWriter::start(RecordArena& arena, int count, bool shared, RecordReader::Value* written)
{
    arena_ = &arena;
    written_ = written;
    count_ = count;
    next_ = 0;
    shared_ = shared;
    keptFromBase_ = 0;
    if (scales_.size() < size_t(count))
        scales_.resize(size_t(count), 0);
    const std::size_t tagBytes = std::size_t(count);
    out_ = arena.reserve(4 + 10 + tagBytes + std::size_t(count) * kLargestNumber);
    end_ = out_ + arena.room();
    useBase_ = shared && base_ && sinceBase_ < kRun && arena.inCurrentBlock(base_) && base_ < out_
               && out_ - base_ <= std::numeric_limits<qint32>::max();
    std::memset(out_, 0, 4);                 // no base until finish() says otherwise
    tags_ = reinterpret_cast<unsigned char*>(putVarint(out_ + 4, quint64(count)));
    std::memset(tags_, 0, tagBytes);
    p_ = reinterpret_cast<char*>(tags_) + tagBytes;
}

void RecordWriter::writtenNulls(int from, int to)
{
    std::fill(written_ + from, written_ + to, RecordReader::Value{{0}, p_, PackedRecord::Null, true});
}

void RecordWriter::claimAfterGap(int index)
{
    if (index < next_ || index >= count_)
        outOfOrder(index);
    if (written_)
        writtenNulls(next_, index);
}

void RecordWriter::outOfOrder(int index) const
{
    throw std::logic_error("record value " + std::to_string(index) + " set out of order");
}

std::size_t RecordWriter::neededFor(std::size_t bytes) const
{
    return bytes + std::size_t(count_ - next_) * kLargestNumber;
}

void RecordWriter::ensure(std::size_t bytes)
{
    if (const std::size_t needed = neededFor(bytes); std::size_t(end_ - p_) < needed) [[unlikely]]
        relocate(needed);
}

// The record begun so far moves to a block with room for `bytes` more. Its texts kept as what
// they add to the base's are written whole there: the base stays in the block left behind.
void RecordWriter::relocate(std::size_t bytes)
{
    written_ = nullptr;   // what was written moves
    const char* const from = out_;
    const char* const values = reinterpret_cast<const char*>(tags_) + count_;
    // A text written whole may take a longer length than its own part did: 5 bytes more at most.
    char* const to = arena_->reserve(std::size_t(p_ - out_) + keptFromBase_ + std::size_t(next_) * 5 + bytes);
    std::memcpy(to, from, std::size_t(values - from));
    auto* const tags = reinterpret_cast<unsigned char*>(to + (reinterpret_cast<const char*>(tags_) - from));
    char* out = to + (values - from);
    if (!useBase_) {
        std::memcpy(out, values, std::size_t(p_ - values));
        out += p_ - values;
    } else {
        const PackedRecord::Layout layout(from);
        const char* in = values;
        for (int i = 0; i < next_; ++i) {
            const Tag t = layout.tag(i);
            const char* const after = PackedRecord::Layout::skip(layout.tags[i], in);
            if (PackedRecord::isShared(t)) {
                quint64 kept;
                const QByteArrayView own = textAt(getVarint(in, kept));
                out = putVarint(out, kept + quint64(own.size()));
                std::memcpy(out, baseTexts_[size_t(i)].data(), size_t(kept));
                out += kept;
                if (!own.isEmpty())
                    std::memcpy(out, own.data(), size_t(own.size()));
                out += own.size();
                const Tag whole = t == PackedRecord::Latin1Shared ? PackedRecord::Latin1Text : PackedRecord::Text;
                tags[i] = whole;
            } else {
                std::memcpy(out, in, std::size_t(after - in));
                out += after - in;
            }
            in = after;
        }
        useBase_ = false;
        keptFromBase_ = 0;
    }
    out_ = to;
    tags_ = tags;
    p_ = out;
    end_ = to + arena_->room();
}

void RecordWriter::putBytes(int index, Tag t, const char* data, qsizetype size)
{
    claim(index);
    ensure(10 + std::size_t(size));
    p_ = putVarint(p_, quint64(size));
    copyBytes(p_, data, size);
    writtenText(index, t, p_, size, 0);
    p_ += size;
    tag(index, t);
}

QByteArrayView RecordWriter::latin1Of(const char* utf8, qsizetype size)
{
    if (latin1_.size() < size_t(size))
        latin1_.resize(size_t(size));
    const qsizetype n = toLatin1(utf8, size, latin1_.data());
    return n < 0 ? QByteArrayView() : QByteArrayView(latin1_.data(), n);
}

// What a text adds to the same column of the base (or the whole text): its bytes, ready, one a
// character where `latin1`. `Short`: at most 64 bytes of ASCII, copied without a call.
template <bool Short>
[[gnu::always_inline]] inline void RecordWriter::putText(int index, const char* bytes, qsizetype size, bool latin1)
{
    const bool endsLongText = size >= 8;
    qsizetype kept = 0;
    if (useBase_ && size_t(index) < baseTexts_.size()) {
        if (const QByteArrayView baseText = baseTexts_[size_t(index)]; baseText.data()) {
            // A character may be split: the two parts are joined before they are decoded.
            kept = commonPrefix(baseText.data(), bytes, std::min(baseText.size(), size));
            if (kept < 2)
                kept = 0;
        }
    }
    Tag t = latin1 ? PackedRecord::Latin1Text : PackedRecord::Text;
    if (kept) {
        t = latin1 ? PackedRecord::Latin1Shared : PackedRecord::SharedText;
        p_ = putVarint(p_, quint64(kept));
        keptFromBase_ += std::size_t(kept);
        bytes += kept;
        size -= kept;
    }
    p_ = putVarint(p_, quint64(size));
    if constexpr (Short)
        copyShort(p_, bytes, size);
    else
        copyBytes(p_, bytes, size, endsLongText);
    writtenText(index, t, p_, size, kept);
    p_ += size;
    tag(index, t);
}

void RecordWriter::setText(int index, const char* utf8, qsizetype size)
{
    // The common text, 16 to 64 bytes of ASCII set in its turn with room to spare, is packed
    // without a call, which spares most of the saving and restoring of registers a call needs;
    // any other goes the long way.
    if (index == next_ && index < count_ && size >= 16 && size <= 64
        && std::size_t(end_ - p_) >= neededFor(20 + std::size_t(size)) && isAscii(utf8, size)) [[likely]] {
        next_ = index + 1;
        putText<true>(index, utf8, size, true);
        return;
    }
    setOtherText(index, utf8, size);
}

void RecordWriter::setOtherText(int index, const char* utf8, qsizetype size)
{
    claim(index);
    ensure(20 + std::size_t(size));
    // A text within Latin-1 is kept one byte a character: as it comes when it is ASCII.
    bool latin1 = size != 0;
    if (latin1 && !isAscii(utf8, size)) {
        const QByteArrayView bytes = latin1Of(utf8, size);
        latin1 = bytes.data() != nullptr;
        if (latin1) {
            utf8 = bytes.data();
            size = bytes.size();
        }
    }
    putText<false>(index, utf8, size, latin1);
}

void RecordWriter::setText(int index, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    setText(index, utf8.constData(), utf8.size());
}

void RecordWriter::set(int index, const QVariant& v)
{
    if (!v.isValid()) {
        claim(index);
        if (written_)
            writtenNulls(index, index + 1);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: setDouble(index, v.toDouble()); return;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: setInt(index, v.toInt()); return;
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: setLongLong(index, v.toLongLong()); return;
    case QMetaType::Bool: setBool(index, v.toBool()); return;
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        setBytes(index, b.constData(), b.size());
        return;
    }
    case QMetaType::QString: setText(index, QStringView(*static_cast<const QString*>(v.constData()))); return;
    default:
        if (v.userType() == qMetaTypeId<server::WideNumber>())
            setWideNumber(index, v.value<server::WideNumber>().stored);
        else if (v.userType() == qMetaTypeId<core::TDateTime>())
            setDate(index, v.value<core::TDateTime>().value);
        else   // a rare kind a field did not convert is kept as its text
            setText(index, QStringView(v.toString()));
    }
}

PackedRecord RecordWriter::finish()
{
    if (written_ && next_ < count_)
        writtenNulls(next_, count_);
    const quint32 distance = useBase_ ? quint32(out_ - base_) : 0;
    std::memcpy(out_, &distance, 4);
    arena_->commit(std::size_t(p_ - out_));
    if (shared_) {
        if (useBase_) {
            ++sinceBase_;
        } else {
            base_ = out_;
            sinceBase_ = 0;
            PackedRecord::Layout(base_).texts(baseTexts_);
        }
    }
    const PackedRecord record(out_);
    out_ = p_ = end_ = nullptr;
    return record;
}

// ---------------------------------------------------------------- record

PackedRecord PackedRecord::pack(const std::vector<QVariant>& values, RecordArena& arena)
{
    // One writer per thread: packing an edited record allocates nothing once warm.
    thread_local RecordWriter writer;
    writer.start(arena, int(values.size()));
    for (int i = 0; i < int(values.size()); ++i)
        writer.set(i, values[size_t(i)]);
    return writer.finish();
}

int PackedRecord::count() const
{
    return data_ ? Layout(data_).count : 0;
}

QVariant PackedRecord::value(int index) const
{
    if (!data_ || index < 0 || index >= count())
        return QVariant();
    const Layout layout(data_);
    const Tag tag = layout.tag(index);
    return decode(layout.tags[index], layout.position(index), isShared(tag) ? Layout(layout.base).position(index) : nullptr);
}

QVariant PackedRecord::decode(unsigned char tagByte, const char* p, const char* baseValue)
{
    const auto code = [&] { return getFixed(p, Layout::width(tagByte)); };
    double d;
    switch (Layout::kind(tagByte)) {
    case Null: return QVariant();
    case Int: return int(unzigzag(code()));
    case LongLong: return qlonglong(unzigzag(code()));
    case Bool: return code() != 0;
    case Double: std::memcpy(&d, p, 8); return d;
    case Date: std::memcpy(&d, p, 8); return QVariant::fromValue(core::TDateTime(d));
    case Decimal: return fromDecimalCode(code());
    case DecimalDate: return QVariant::fromValue(core::TDateTime(fromDecimalCode(code())));
    case Text: return QString::fromUtf8(textAt(p));
    case Latin1Text: return latin1Text({}, textAt(p));
    case SharedText: case Latin1Shared: {
        const SharedParts parts = sharedParts(p);
        const QByteArrayView head = textAt(baseValue).first(parts.kept);
        return Layout::kind(tagByte) == SharedText ? sharedText(head, parts.own) : latin1Text(head, parts.own);
    }
    case Bytes: return textAt(p).toByteArray();
    case Wide: return server::wideNumberValue(textAt(p).toByteArray());
    default: return QVariant();
    }
}

std::vector<QVariant> PackedRecord::unpack() const
{
    std::vector<QVariant> out(static_cast<size_t>(count()));
    for (int i = 0; i < int(out.size()); ++i)
        out[size_t(i)] = value(i);
    return out;
}

// ---------------------------------------------------------------- reader

void RecordReader::load(const char* data)
{
    data_ = data;
    if (!data_) {
        values_ = nullptr;
        count_ = 0;
        return;
    }
    const PackedRecord::Layout layout(data_);
    recordBase_ = layout.base;
    loaded_.resize(size_t(layout.count));
    Value* const values = loaded_.data();
    values_ = values;
    count_ = layout.count;
    const unsigned char* const tags = layout.tags;
    const char* p = layout.values;
    for (int i = 0, n = layout.count; i < n; ++i) {
        Value& out = values[i];
        const unsigned char tagByte = tags[i];
        const int width = PackedRecord::Layout::width(tagByte);
        out.at = p;
        out.tagByte = tagByte;
        out.isNumber = true;
        switch (PackedRecord::Layout::kind(tagByte)) {
        case PackedRecord::Null: out.number = 0; break;
        case PackedRecord::Double: case PackedRecord::Date: std::memcpy(&out.number, p, 8); p += 8; break;
        case PackedRecord::Decimal: case PackedRecord::DecimalDate: out.number = fromDecimalCode(getFixed(p, width)); p += width; break;
        case PackedRecord::Int: case PackedRecord::LongLong: out.number = double(unzigzag(getFixed(p, width))); p += width; break;
        case PackedRecord::Bool: out.number = double(getFixed(p, width) != 0); p += width; break;
        default: {
            // Texts and bytes: where their own bytes start, how many, and what they keep of the base's.
            out.isNumber = false;
            quint64 kept = 0;
            if (PackedRecord::isShared(out.tag()))
                p = getVarint(p, kept);
            quint64 size;
            p = getVarint(p, size);
            out.at = p;
            out.text = {quint32(size), quint32(kept)};
            p += size;
        }
        }
    }
}

void RecordReader::use(PackedRecord record, const Value* written)
{
    if (!written || record.empty()) {
        use(record);
        return;
    }
    const PackedRecord::Layout layout(record.data_);
    data_ = record.data_;
    recordBase_ = layout.base;
    values_ = written;
    count_ = layout.count;
}

void RecordReader::reset()
{
    data_ = nullptr;
    recordBase_ = nullptr;
    base_ = nullptr;
    values_ = nullptr;
    count_ = 0;
    loaded_.clear();
    baseTexts_.clear();
}

void RecordReader::loadBase() const
{
    base_ = recordBase_;
    PackedRecord::Layout(base_).texts(baseTexts_);
}

QVariant RecordReader::value(int index) const
{
    if (unsigned(index) >= unsigned(count_))
        return QVariant();
    const Value& v = values_[index];
    switch (v.tag()) {
    case PackedRecord::Text: case PackedRecord::Latin1Text: case PackedRecord::SharedText: case PackedRecord::Latin1Shared: {
        QString text;
        readText(index, text);
        return text;
    }
    case PackedRecord::Bytes: return QByteArray(v.at, qsizetype(v.text.size));
    case PackedRecord::Wide: return server::wideNumberValue(QByteArray(v.at, qsizetype(v.text.size)));
    default: return PackedRecord::decode(v.tagByte, v.at, nullptr);
    }
}

bool RecordReader::readText(int index, QString& out) const
{
    if (unsigned(index) >= unsigned(count_))
        return false;
    // Texts within Latin-1, the usual ones, here; the others apart, keeping this path short.
    const Value& v = values_[index];
    switch (v.tag()) {
    case PackedRecord::Latin1Shared: latin1Text(out, baseText(index).data(), v.text.kept, v.at, v.text.size); return true;
    case PackedRecord::Latin1Text: latin1Text(out, nullptr, 0, v.at, v.text.size); return true;
    default: return readOtherText(index, out);
    }
}

bool RecordReader::readOtherText(int index, QString& out) const
{
    const Value& v = values_[index];
    const QByteArrayView own(v.at, qsizetype(v.text.size));
    switch (v.tag()) {
    case PackedRecord::Null: out = QString(); return true;
    case PackedRecord::Text: out = QString::fromUtf8(own); return true;
    case PackedRecord::SharedText: out = sharedText(baseText(index).first(v.text.kept), own); return true;
    default: return false;
    }
}

} // namespace db
