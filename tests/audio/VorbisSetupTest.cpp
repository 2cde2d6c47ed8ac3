// Ogg Vorbis streams whose setup would make the decoder divide by zero are refused before it
// decodes them; the files of encoders are read as before.

#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "support/SoundFixtures.h"
#include "audio/Sound.h"
#include "audio/VorbisSetup.h"
#include "io/ResourceFile.h"
#include "platform/audio/AudioDevice.h"

namespace {

// One Ogg packet as extracted: its bytes, the granule position libogg gives it (-1 for packets
// that end no page), and whether it carries the end-of-stream flag.
struct Packet {
    std::vector<std::uint8_t> bytes;
    ogg_int64_t granule = -1;
    bool last = false;
};

// Splits a whole file into packets. The file is copied into the sync buffer at once, and every
// page goes to one stream state set up with the first page's serial number.
std::vector<Packet> Packets(const std::string& file)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_stream_state stream;
    bool started = false;
    std::vector<Packet> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
        started = true;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back({std::vector<std::uint8_t>(packet.packet, packet.packet + packet.bytes), packet.granulepos,
                               packet.e_o_s != 0});
    }
    // The stream state exists only if a page was found, so clearing it is guarded; an input with
    // no pages gives no packets.
    if (started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

// Pages the packets again, ending a page where the original pages ended (after the first and the
// third header and after every packet that carries a granule position).
std::string Repage(const std::vector<Packet>& packets)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 4242);
    std::string out;
    // drain(false) emits only the pages libogg considers full, while drain(true) forces out
    // whatever is buffered, which is how page boundaries are placed.
    auto drain = [&](bool flush) {
        ogg_page page;
        while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
            out.append(reinterpret_cast<const char*>(page.header), page.header_len);
            out.append(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(packets[i].bytes.data());
        packet.bytes = static_cast<long>(packets[i].bytes.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = packets[i].last;
        // The three header packets get granule 0; the others keep the granule recorded when they
        // were read, -1 for those that ended no page.
        packet.granulepos = i < 3 ? 0 : packets[i].granule;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        drain(i == 0 || i == 2 || packets[i].granule != -1);
    }
    // A final flush writes any packets left after the last one that carried a granule position.
    drain(true);
    ogg_stream_clear(&stream);
    return out;
}

// Rebuilds a packet bit by bit in Vorbis's least-significant-first order: CopyTo copies source
// bits from the read cursor up to a bit index, Put appends new bits, and SkipTo moves the read
// cursor past bits being replaced. Edits must go in increasing bit order, since CopyTo copies
// nothing once the cursor is past its end.
class BitCopy {
public:
    explicit BitCopy(const std::vector<std::uint8_t>& source) : source_(source) {}
    void CopyTo(std::size_t end)
    {
        // Source bit n is bit n & 7 of byte n >> 3.
        for (; from_ < end; ++from_) Put((source_[from_ >> 3] >> (from_ & 7)) & 1u, 1);
    }
    void Put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i, ++bit_) {
            // A zero byte is appended whenever the output reaches a byte boundary, and value's low
            // bit is written first.
            if ((bit_ & 7) == 0) out.push_back(0);
            out.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << (bit_ & 7));
        }
    }
    void SkipTo(std::size_t position) { from_ = position; }
    std::vector<std::uint8_t> out;

private:
    // Held by reference, so the source packet must stay alive and unchanged until copying is done.
    const std::vector<std::uint8_t>& source_;
    std::size_t from_ = 0;
    std::size_t bit_ = 0;
};

// The hostile file: every residue of type 0, every book its cascades use of dimension 0 (with a
// lookup that holds no values, so the rest of the setup still reads).
std::string WithZeroDimensionResidueBooks(const std::string& file)
{
    std::vector<Packet> packets = Packets(file);
    // The parsed setup supplies the bit offsets of each book's dimension and lookup fields and of
    // each residue's type field.
    const auto setup = Audio::ReadVorbisSetup(packets.at(2).bytes.data(), packets.at(2).bytes.size());
    EXPECT_TRUE(setup.has_value());
    if (!setup) return file;
    std::set<int> used;
    // A std::set drops books shared by several residues and orders them by index, which is their
    // order in the packet, so the copy only moves forward.
    for (const auto& residue : setup->residues) used.insert(residue.books.begin(), residue.books.end());
    BitCopy copy(packets[2].bytes);
    for (int index : used) {
        const auto& book = setup->books.at(static_cast<std::size_t>(index));
        // Copy up to the 16-bit dimension field, write 16 zero bits in its place, then skip the
        // original 16.
        copy.CopyTo(book.dimensionBit);
        copy.Put(0, 16);
        copy.SkipTo(book.dimensionBit + 16);
        copy.CopyTo(book.lookupBit);
        copy.Put(2, 4);   // lookup of entries x dimension = no values
        copy.Put(0, 32);  // minimum
        copy.Put(0, 32);  // delta
        copy.Put(0, 4);   // value bits - 1
        copy.Put(0, 1);   // sequence flag
        // Skipping to endBit drops the book's original lookup data, whose length depended on the
        // old dimension.
        copy.SkipTo(book.endBit);
    }
    // Residues follow all codebooks in the setup packet, so their type fields come after the last
    // rewritten book.
    for (const auto& residue : setup->residues) {
        copy.CopyTo(residue.typeBit);
        copy.Put(0, 16);
        copy.SkipTo(residue.typeBit + 16);
    }
    // The remaining bits are copied as they are; the packet's length may now differ, since the
    // lookups were replaced.
    copy.CopyTo(packets[2].bytes.size() * 8);
    packets[2].bytes = copy.out;
    // The setup packet changed size, so the file is paged again rather than patched in place.
    return Repage(packets);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class VorbisSetupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = AudioTest::TempFolder("vorbis-setup");
        AudioTest::WriteOgg(folder / "mono.ogg", AudioTest::Tone(1, 22050, 0.5, 440, 12000), 1, 22050);
        AudioTest::WriteOgg(folder / "stereo.ogg", AudioTest::Tone(2, 44100, 0.5, 300, 20000), 2, 44100);
    }
    // The refusal test sets archive overrides; clearing them keeps the next test reading from
    // disk.
    void TearDown() override { IO::SetResourceOverridesForTesting({}); }

    static inline std::filesystem::path folder;
    Platform::ManualAudioDevice device{44100};
};

TEST_F(VorbisSetupTest, EncodedFilesReadAndPassTheirRepagedCopiesToo)
{
    for (const char* name : {"mono.ogg", "stereo.ogg"}) {
        const std::string file = ReadFile(folder / name);
        const auto packets = Packets(file);
        // At least the three header packets and one audio packet.
        ASSERT_GE(packets.size(), 4u) << name;
        const auto setup = Audio::ReadVorbisSetup(packets[2].bytes.data(), packets[2].bytes.size());
        ASSERT_TRUE(setup.has_value()) << name;
        EXPECT_GT(setup->books.size(), 1u) << name;
        EXPECT_FALSE(setup->residues.empty()) << name;
        EXPECT_FALSE(Audio::DividesByZero(*setup)) << name;
        // VorbisSetupsAreSafe takes the whole file and finds its setup packets itself, while
        // ReadVorbisSetup takes a single packet.
        EXPECT_TRUE(Audio::VorbisSetupsAreSafe(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        // The test's own re-paging keeps a file playable: the refusal below is the setup's doing.
        const std::string repaged = Repage(packets);
        // The same repaged.ogg is overwritten for each input file.
        std::ofstream(folder / "repaged.ogg", std::ios::binary) << repaged;
        Audio::Sound sound(Audio::SoundTypeSe);
        EXPECT_TRUE(sound.Open(device, (folder / "repaged.ogg").string(), 0, 0)) << name;
    }
    // Damaged or foreign setups are left to the decoder.
    const std::uint8_t notSetup[] = {5, 'v', 'o', 'r', 'b', 'i', 's', 0xFF};
    // A setup-packet signature with a single byte after it cannot be parsed; VorbisSetupsAreSafe
    // still returns true, so setups it cannot read are passed on rather than refused.
    EXPECT_FALSE(Audio::ReadVorbisSetup(notSetup, sizeof notSetup).has_value());
    EXPECT_TRUE(Audio::VorbisSetupsAreSafe(notSetup, sizeof notSetup));
}

TEST_F(VorbisSetupTest, ResidueBooksOfDimensionZeroAreRefusedBeforeDecoding)
{
    for (const char* name : {"mono.ogg", "stereo.ogg"}) {
        const std::string hostile = WithZeroDimensionResidueBooks(ReadFile(folder / name));
        const auto packets = Packets(hostile);
        const auto setup = Audio::ReadVorbisSetup(packets.at(2).bytes.data(), packets.at(2).bytes.size());
        ASSERT_TRUE(setup.has_value()) << name;
        // The rewritten setup still parses because its lookups hold no values, and DividesByZero
        // then flags it.
        EXPECT_TRUE(Audio::DividesByZero(*setup)) << name;

        // From disk and from the archives: refused, no crash.
        std::ofstream(folder / "hostile.ogg", std::ios::binary) << hostile;
        Audio::Sound fromDisk(Audio::SoundTypeSe);
        EXPECT_FALSE(fromDisk.Open(device, (folder / "hostile.ogg").string(), 0, 0)) << name;
        IO::ResourceOverrides overrides;
        overrides.pack = 1;
        // The reader ignores the path and returns the rewritten bytes for any name.
        overrides.readArchive = [&](const std::string&, std::vector<std::uint8_t>& data) {
            data.assign(hostile.begin(), hostile.end());
            return true;
        };
        IO::SetResourceOverridesForTesting(overrides);
        Audio::Sound fromArchive(Audio::SoundTypeSe);
        EXPECT_FALSE(fromArchive.Open(device, "Sound\\SE\\hostile", 0, 0)) << name;
        // Cleared inside the loop so the next file's fromDisk open reads from disk again.
        IO::SetResourceOverridesForTesting({});

        // A second link after a good one is checked as well.
        const std::string chained = ReadFile(folder / name) + hostile;
        EXPECT_FALSE(Audio::VorbisSetupsAreSafe(reinterpret_cast<const std::uint8_t*>(chained.data()), chained.size()));
    }
}

}  // namespace
