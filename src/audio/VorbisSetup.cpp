/*
 * Checks an Ogg file's Vorbis streams for a setup header that would make the decoder divide by
 * zero. VorbisSetupsAreSafe feeds the bytes to libogg in 64 KiB chunks and splits the pages into
 * streams by serial number. It passes each stream's third packet to ReadVorbisSetup, which walks
 * the packet with a least-significant-bit-first BitReader through codebooks, a list of zero
 * fields, floors and residues. That reader keeps only book positions and dimensions and the books
 * each residue cascades through. DividesByZero then looks for a type-0 residue that uses a
 * dimension-0 book.
 */
#include "audio/VorbisSetup.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <map>

namespace Audio {
namespace {

// Vorbis packs its fields from the lowest bit of each byte up.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size, std::size_t bit) : data_(data), bits_(size * 8), bit_(bit) {}

    bool Read(int count, std::uint32_t& value)
    {
        // A read that would run past the packet fails without moving the position, so callers can
        // stop at the first short field.
        if (count < 0 || count > 32 || bits_ - bit_ < static_cast<std::size_t>(count) || bit_ > bits_) return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++bit_)
            value |= static_cast<std::uint32_t>((data_[bit_ >> 3] >> (bit_ & 7)) & 1u) << i;
        return true;
    }
    bool Skip(std::uint64_t count)
    {
        // The count is 64-bit so products such as value count times bit width are compared before
        // any narrowing.
        if (bit_ > bits_ || bits_ - bit_ < count) return false;
        bit_ += static_cast<std::size_t>(count);
        return true;
    }
    std::size_t Position() const { return bit_; }

private:
    const std::uint8_t* data_;
    std::size_t bits_;
    std::size_t bit_;
};

// Number of significant bits: 0 for 0, 3 for 5 (binary 101).
int BitsFor(std::uint32_t value)
{
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The number of values of a lookup of type 1: the largest r with r^dimension <= entries.
std::uint64_t Lookup1Values(std::uint32_t entries, std::uint32_t dimension)
{
    if (dimension == 0 || entries == 0) return 0;
    auto fits = [&](std::uint64_t r) {
        std::uint64_t product = 1;
        for (std::uint32_t i = 0; i < dimension; ++i) {
            product *= r;
            // Stopping as soon as the product passes entries keeps it from growing beyond entries
            // times r.
            if (product > entries) return false;
        }
        return true;
    };
    // Starts from a floating-point root, then corrects it by exact integer checks in both
    // directions, since pow can land just off the true root; e.g. entries 27 and dimension 3 may
    // give 2.9999, floored to 2, and the upward loop lifts it to 3 because 3^3 = 27 fits.
    auto r = static_cast<std::uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dimension)));
    if (r < 1) r = 1;
    while (r > 1 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return r;
}

bool ReadBook(BitReader& bits, VorbisSetup::Book& book)
{
    std::uint32_t sync = 0, dimension = 0, entries = 0, ordered = 0;
    // Each book must begin with the codebook sync pattern; anything else rejects the packet.
    if (!bits.Read(24, sync) || sync != 0x564342) return false;
    // The position is taken before the fields so a caller can find them again in the packet.
    book.dimensionBit = bits.Position();
    if (!bits.Read(16, dimension) || !bits.Read(24, entries) || !bits.Read(1, ordered)) return false;
    book.dimension = static_cast<int>(dimension);
    book.entries = static_cast<int>(entries);
    std::uint32_t v = 0;
    if (ordered == 0) {
        std::uint32_t sparse = 0;
        if (!bits.Read(1, sparse)) return false;
        // Unordered books hold one 5-bit length per entry; in sparse books a used flag comes
        // first, and a length follows only for used entries.
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint32_t used = 1;
            if (sparse != 0 && !bits.Read(1, used)) return false;
            if (used != 0 && !bits.Read(5, v)) return false;
        }
    } else {
        if (!bits.Read(5, v)) return false;
        // Ordered books hold run counts, each BitsFor(remaining) bits wide; e.g. 10 entries left
        // gives 4 bits. A run that passes the total fails the book.
        for (std::uint32_t current = 0; current < entries;) {
            std::uint32_t number = 0;
            if (!bits.Read(BitsFor(entries - current), number)) return false;
            current += number;
            if (current > entries) return false;
        }
    }
    book.lookupBit = bits.Position();
    std::uint32_t lookup = 0;
    if (!bits.Read(4, lookup)) return false;
    // Lookup types 1 and 2 hold two 32-bit fields (skipped as 64 bits), a width, a sequence flag
    // and then values × (width + 1) bits. Type 1 stores Lookup1Values values and type 2 entries ×
    // dimension. Any other nonzero type is rejected.
    if (lookup == 1 || lookup == 2) {
        std::uint32_t valueBits = 0, sequence = 0;
        if (!bits.Skip(64) || !bits.Read(4, valueBits) || !bits.Read(1, sequence)) return false;
        const std::uint64_t values =
            lookup == 1 ? Lookup1Values(entries, dimension) : std::uint64_t{entries} * dimension;
        if (!bits.Skip(values * (valueBits + 1))) return false;
    } else if (lookup != 0) {
        return false;
    }
    book.endBit = bits.Position();
    return true;
}

bool SkipFloor(BitReader& bits)
{
    std::uint32_t type = 0, v = 0;
    if (!bits.Read(16, type)) return false;
    if (type == 0) {
        std::uint32_t books = 0;
        // Floor type 0 has fixed fields of 8+16+16+6+8 bits, then a 4-bit count whose value plus
        // one gives the number of 8-bit book numbers.
        if (!bits.Skip(8 + 16 + 16 + 6 + 8) || !bits.Read(4, books)) return false;
        return bits.Skip((books + 1) * 8);
    }
    if (type != 1) return false;
    std::uint32_t partitions = 0;
    if (!bits.Read(5, partitions)) return false;
    // In floor type 1 each partition names a class. Each class's dimension, stored minus one, sets
    // how many x values that partition adds at the end.
    std::vector<std::uint32_t> classes(partitions);
    std::uint32_t maxClass = 0;
    for (std::uint32_t& c : classes) {
        if (!bits.Read(4, c)) return false;
        if (c > maxClass) maxClass = c;
    }
    std::vector<std::uint32_t> dimensions(maxClass + 1);
    // With no partitions no class is used, so no class descriptions are read.
    for (std::uint32_t c = 0; c <= maxClass && partitions > 0; ++c) {
        std::uint32_t subclasses = 0;
        if (!bits.Read(3, dimensions[c]) || !bits.Read(2, subclasses)) return false;
        dimensions[c] += 1;
        if (subclasses != 0 && !bits.Read(8, v)) return false;
        // Each class lists 2^subclasses book numbers of 8 bits each.
        if (!bits.Skip((std::uint64_t{1} << subclasses) * 8)) return false;
    }
    std::uint32_t rangeBits = 0;
    // Skips the 2-bit multiplier; then each partition adds dimension × rangeBits bits of x values.
    if (!bits.Skip(2) || !bits.Read(4, rangeBits)) return false;
    for (std::uint32_t c : classes)
        if (!bits.Skip(std::uint64_t{dimensions[c]} * rangeBits)) return false;
    return true;
}

bool ReadResidue(BitReader& bits, VorbisSetup::Residue& residue)
{
    residue.typeBit = bits.Position();
    std::uint32_t type = 0, classifications = 0, v = 0;
    if (!bits.Read(16, type) || type > 2) return false;
    residue.type = static_cast<int>(type);
    // Begin, end and partition size (24 bits each) and the 8-bit classification book are skipped;
    // the 6-bit count plus one gives the number of cascades.
    if (!bits.Skip(24 + 24 + 24) || !bits.Read(6, classifications) || !bits.Skip(8)) return false;
    std::vector<std::uint32_t> cascades(classifications + 1);
    for (std::uint32_t& cascade : cascades) {
        std::uint32_t low = 0, flag = 0, high = 0;
        if (!bits.Read(3, low) || !bits.Read(1, flag)) return false;
        if (flag != 0 && !bits.Read(5, high)) return false;
        // A cascade is a bitmap of stages: the low three bits, plus five high bits only when the
        // flag is set; e.g. low 5 and high 1 give 13, that is stages 0, 2 and 3.
        cascade = high << 3 | low;
    }
    for (std::uint32_t cascade : cascades) {
        for (int stage = 0; stage < 8; ++stage) {
            if ((cascade >> stage & 1u) == 0) continue;
            // Each set stage names one book, in cascade order and then stage order. Indices are
            // kept as read and only range-checked in DividesByZero.
            if (!bits.Read(8, v)) return false;
            residue.books.push_back(static_cast<int>(v));
        }
    }
    return true;
}

}  // namespace

std::optional<VorbisSetup> ReadVorbisSetup(const std::uint8_t* packet, std::size_t size)
{
    // Byte 0 is the packet type, 5 for setup, followed by the six-byte signature, so reading
    // starts at bit 56.
    if (packet == nullptr || size < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return std::nullopt;
    BitReader bits(packet, size, 7 * 8);
    VorbisSetup setup;
    std::uint32_t count = 0, v = 0;
    if (!bits.Read(8, count)) return std::nullopt;
    // Counts are stored minus one, so 8 bits allow 1 to 256 books.
    setup.books.resize(count + 1);
    for (VorbisSetup::Book& book : setup.books)
        if (!ReadBook(bits, book)) return std::nullopt;
    if (!bits.Read(6, count)) return std::nullopt;
    // Every one of these 16-bit entries must be zero; any other value rejects the packet.
    for (std::uint32_t i = 0; i <= count; ++i)
        if (!bits.Read(16, v) || v != 0) return std::nullopt;
    if (!bits.Read(6, count)) return std::nullopt;
    for (std::uint32_t i = 0; i <= count; ++i)
        if (!SkipFloor(bits)) return std::nullopt;
    if (!bits.Read(6, count)) return std::nullopt;
    setup.residues.resize(count + 1);
    for (VorbisSetup::Residue& residue : setup.residues)
        if (!ReadResidue(bits, residue)) return std::nullopt;
    return setup;
}

bool DividesByZero(const VorbisSetup& setup)
{
    for (const VorbisSetup::Residue& residue : setup.residues) {
        if (residue.type != 0) continue;
        // Book indices outside the book list are passed over rather than counted as a division by
        // zero.
        for (int book : residue.books)
            if (book >= 0 && static_cast<std::size_t>(book) < setup.books.size() && setup.books[book].dimension == 0)
                return true;
    }
    return false;
}

bool VorbisSetupsAreSafe(const std::uint8_t* data, std::size_t size)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    struct Stream {
        ogg_stream_state state;
        int packets = 0;
    };
    std::map<long, Stream> streams;  // by serial number, while their headers are read
    bool safe = true;
    std::size_t offset = 0;
    constexpr std::size_t Chunk = 65536;
    while (safe) {
        ogg_page page;
        const int result = ogg_sync_pageout(&sync, &page);
        // With no whole page buffered, the next chunk is fed in, or the scan stops at the end of
        // the data.
        if (result == 0) {
            if (offset >= size) break;
            const std::size_t n = std::min(Chunk, size - offset);
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
            if (buffer == nullptr) break;
            std::memcpy(buffer, data + offset, n);
            ogg_sync_wrote(&sync, static_cast<long>(n));
            offset += n;
            continue;
        }
        if (result < 0) continue;  // skipped bytes: the decoder resynchronises the same way
        const long serial = ogg_page_serialno(&page);
        auto found = streams.find(serial);
        // A beginning-of-stream page starts a fresh stream state and replaces one with the same
        // serial, so each link of a chained file is checked from its own first packet.
        if (ogg_page_bos(&page) != 0) {
            if (found != streams.end()) {
                ogg_stream_clear(&found->second.state);
                streams.erase(found);
            }
            found = streams.emplace(serial, Stream{}).first;
            ogg_stream_init(&found->second.state, static_cast<int>(serial));
        }
        // Pages of streams that are already finished, or never began, are skipped.
        if (found == streams.end()) continue;
        Stream& stream = found->second;
        ogg_stream_pagein(&stream.state, &page);
        ogg_packet packet;
        bool done = false;
        while (!done && ogg_stream_packetout(&stream.state, &packet) == 1) {
            ++stream.packets;
            // The first packet must be a Vorbis identification header (type 1); otherwise the
            // stream is dropped unchecked.
            if (stream.packets == 1 && (packet.bytes < 7 || packet.packet[0] != 1 ||
                                        std::memcmp(packet.packet + 1, "vorbis", 6) != 0))
                done = true;  // not a Vorbis stream
            // The third packet is the setup header. A setup that cannot be read is let through;
            // only a readable one that divides by zero fails the file.
            if (stream.packets == 3) {
                const auto setup = ReadVorbisSetup(packet.packet, static_cast<std::size_t>(packet.bytes));
                if (setup && DividesByZero(*setup)) safe = false;
                done = true;
            }
        }
        // Finished streams are freed at once; streams still waiting for packets are freed after
        // the loop.
        if (done) {
            ogg_stream_clear(&stream.state);
            streams.erase(found);
        }
    }
    for (auto& [serial, stream] : streams) ogg_stream_clear(&stream.state);
    ogg_sync_clear(&sync);
    return safe;
}

}  // namespace Audio
