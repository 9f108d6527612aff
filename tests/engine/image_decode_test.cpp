// Damaged pictures found by fuzzing the decoder: none may read past a table or allocate what the file only
// claims to hold (ASan watches); those whose damage leaves no defined picture are refused, and sound files of
// the same kinds still decode.
#include "engine/Image.h"
#include "engine/ImageHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Qiluan::Engine;
using Bytes = std::vector<uint8_t>;

void Append32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(v >> shift));
    }
}

uint32_t Crc32(const Bytes& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t byte : b) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

// A zlib stream holding `raw` in one stored (uncompressed) block.
Bytes ZlibStored(const Bytes& raw) {
    Bytes z{0x78,
            0x01,
            0x01,
            static_cast<uint8_t>(raw.size()),
            static_cast<uint8_t>(raw.size() >> 8),
            static_cast<uint8_t>(~raw.size()),
            static_cast<uint8_t>(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Append32(z, (b << 16) | a);
    return z;
}

void PngChunk(Bytes& b, const char* type, const Bytes& data, uint32_t declaredLength) {
    Append32(b, declaredLength);
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    b.insert(b.end(), typed.begin(), typed.end());
    Append32(b, Crc32(typed));
}

// A 1 × 1 grey PNG whose data chunk may claim more bytes than it has.
Bytes Png(uint32_t idatDeclaredLength = 0) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunk(b, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}, 13);
    const Bytes raw{0, 200}; // filter byte, one grey pixel
    const Bytes packed = ZlibStored(raw);
    PngChunk(b, "IDAT", packed,
             idatDeclaredLength ? idatDeclaredLength : static_cast<uint32_t>(packed.size()));
    PngChunk(b, "IEND", {}, 0);
    return b;
}

// An 8 × 8 grey baseline JPEG with one-code Huffman tables; `dcCodes` sets how many codes the DC table
// declares (the file only works with 1). `leadingFill` puts 0xFF bytes before the start marker;
// `scanTables` is the scan's DC/AC table choice (only tables 0 exist).
Bytes Jpeg(int dcCodes = 1, int leadingFill = 0, uint8_t scanTables = 0x00) {
    Bytes b(static_cast<size_t>(leadingFill), 0xFF);
    b.insert(b.end(), {0xFF, 0xD8});
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00});
    auto table = [&](uint8_t classAndId, int codes) {
        Bytes counts(16, 0);
        for (int left = codes, i = 0; left > 0; i = (i + 1) % 16) {
            const int here = std::min(left, 255 - counts[i]);
            counts[i] = static_cast<uint8_t>(counts[i] + here);
            left -= here;
        }
        const size_t length = 2 + 1 + 16 + static_cast<size_t>(codes);
        b.insert(b.end(), {0xFF, 0xC4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        b.push_back(classAndId);
        b.insert(b.end(), counts.begin(), counts.end());
        b.insert(b.end(), static_cast<size_t>(codes), 0);
    };
    table(0x00, dcCodes);
    table(0x10, 1);
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, scanTables, 0x00, 0x3F, 0x00, 0x3F, 0xFF, 0xD9});
    return b;
}

TEST(ImageDecode, DamagedPicturesAreRefusedAndSoundOnesDecode) {
    struct Case {
        std::string Name;
        Bytes File;
        // Empty: the decoder may go either way, as long as what it returns is a whole picture.
        std::optional<bool> Decodes;
    };
    const Case cases[] = {
        {"sound PNG", Png(), true},
        {"PNG data chunk claiming 1 GB", Png(0x40000000), false},
        {"sound JPEG", Jpeg(), true},
        // libjpeg-turbo stops at fill bytes before the scan; either answer is safe.
        {"sound JPEG after fill bytes", Jpeg(1, 3), std::nullopt},
        {"JPEG Huffman table of 300 codes", Jpeg(300), false},
        {"the same after fill bytes", Jpeg(300, 2), false},
        {"JPEG scan naming a DC table never defined", Jpeg(1, 0, 0x30), false},
        // libjpeg-turbo supplies the standard AC tables for a scan that names none defined (motion JPEG).
        {"JPEG scan naming an AC table never defined", Jpeg(1, 0, 0x01), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto image = DecodeImage(c.File.data(), c.File.size());
        if (c.Decodes) {
            EXPECT_EQ(image.has_value(), *c.Decodes) << c.Name;
        }
        if (image) {
            EXPECT_EQ(image->Pixels.size(), static_cast<size_t>(image->Width) * image->Height * 4) << c.Name;
        }
    }
}

// A JPEG whose frame header declares `width` × `height`.
Bytes JpegDeclaring(uint16_t width, uint16_t height) {
    Bytes b = Jpeg();
    static constexpr uint8_t Frame[] = {0xFF, 0xC0};
    const auto at = std::search(b.begin(), b.end(), std::begin(Frame), std::end(Frame)) - b.begin();
    b[at + 5] = static_cast<uint8_t>(height >> 8);
    b[at + 6] = static_cast<uint8_t>(height);
    b[at + 7] = static_cast<uint8_t>(width >> 8);
    b[at + 8] = static_cast<uint8_t>(width);
    return b;
}

// A WebP file of one extended-format chunk declaring `width` × `height`, padded to a plausible length.
Bytes WebpExtendedDeclaring(uint32_t width, uint32_t height) {
    Bytes b{'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0};
    for (const uint32_t v : {width - 1, height - 1}) {
        b.insert(b.end(),
                 {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
    }
    b.resize(38, 0);
    return b;
}

Bytes PngDeclaring(uint32_t width, uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Append32(header, width);
    Append32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PngChunk(b, "IHDR", header, 13);
    PngChunk(b, "IEND", {}, 0);
    return b;
}

TEST(ImageDecode, HeadersGiveTheDeclaredSizeOrNothing) {
    struct Case {
        const char* Name;
        Bytes File;
        std::optional<ImageSize> Size;
    };
    Bytes cut = Jpeg();
    cut.resize(76); // inside the frame header
    const Case cases[] = {
        {"PNG", Png(), ImageSize{1, 1}},
        {"JPEG", Jpeg(), ImageSize{8, 8}},
        {"JPEG, frame declared after the tables", JpegDeclaring(300, 200), ImageSize{300, 200}},
        {"WebP, extended", WebpExtendedDeclaring(1080, 1920), ImageSize{1080, 1920}},
        {"JPEG cut inside its frame header", cut, std::nullopt},
        {"PNG signature alone", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, std::nullopt},
        {"something else", Bytes(64, 'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto size = ReadImageHeaderSize(c.File.data(), c.File.size());
        ASSERT_EQ(size.has_value(), c.Size.has_value()) << c.Name;
        if (size) {
            EXPECT_EQ(size->Width, c.Size->Width) << c.Name;
            EXPECT_EQ(size->Height, c.Size->Height) << c.Name;
        }
    }
}

// The decoders allocate the whole picture from the header before reading a pixel: a claim of gigapixels
// is refused from the header (a fuzzed JPEG of 23304 × 65032 asked for 4.5 GB).
TEST(ImageDecode, PicturesLargerThanAnyTextureAreRefusedFromTheirHeader) {
    const Bytes files[] = {PngDeclaring(32768, 32768), JpegDeclaring(0x5B08, 0xFE08),
                           WebpExtendedDeclaring(16384, 16384), PngDeclaring(0, 1)};
    for (const Bytes& file : files) {
        std::string error;
        EXPECT_FALSE(DecodeImage(file.data(), file.size(), &error).has_value());
        EXPECT_EQ(error, "picture size out of range");
    }
}

} // namespace
