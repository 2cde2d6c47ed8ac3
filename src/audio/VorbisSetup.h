#pragma once

// The setup header of an Ogg Vorbis stream read as far as the parts this engine must look at
// before decoding: its codebooks (dimension, where each is stored) and its residues (type, the
// books they decode with). The decoder divides by a book's dimension when it decodes a residue of
// type 0 with it, so a dimension of 0 there must never reach the decoder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Audio {

struct VorbisSetup {
    struct Book {
        std::size_t dimensionBit = 0;  // bit offset of the 16-bit dimension field in the packet
        std::size_t lookupBit = 0;     // bit offset of the 4-bit lookup type
        std::size_t endBit = 0;        // bit offset just past the book
        int dimension = 0;
        int entries = 0;
    };
    struct Residue {
        std::size_t typeBit = 0;  // bit offset of the 16-bit type field
        int type = 0;
        std::vector<int> books;  // the books of its cascades (not its classification book)
    };
    std::vector<Book> books;
    std::vector<Residue> residues;
};

// Reads a setup header packet (type 5). Nothing when the packet is not one or is damaged before
// the residues are read: the decoder then judges it itself.
std::optional<VorbisSetup> ReadVorbisSetup(const std::uint8_t* packet, std::size_t size);

// Whether the setup would make the decoder divide by zero: a residue of type 0 decoding with a
// book of dimension 0. Valid encoders never write such a book.
bool DividesByZero(const VorbisSetup& setup);

// Every Vorbis stream of an Ogg file (each link of a chained file) is checked: false when one of
// them has a setup the decoder must not be given; true otherwise (also for what is not Ogg).
bool VorbisSetupsAreSafe(const std::uint8_t* data, std::size_t size);

}  // namespace Audio
