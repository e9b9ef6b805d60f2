/*
 * Turns the painted skin into file bytes and writes them to disk. RenderSkin calls the painters in
 * a fixed order and encodes each canvas as a PNG through libpng, using a write callback that
 * builds the file in memory. It then adds the two configuration blobs from TnBlob and a multi-size
 * icon from IconFile. WriteSkin renders the whole set first and then writes each file in turn, so
 * a failure part way leaves the earlier files on disk. No state is kept between calls.
 */
#include "SkinFiles.h"

#include <png.h>

#include <csetjmp>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "ResourceNames.h"
#include "SkinPainter.h"

namespace vantora::skin {
namespace {

namespace res = vantora::resources;

// libpng write callback: png_get_io_ptr hands back the vector given to png_set_write_fn in
// EncodeInto, and each encoded chunk is appended to it, so the whole PNG builds up in memory.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is a vector, so there is nothing to flush, but libpng takes a flush callback
// alongside the write one.
void FlushNothing(png_structp) {}

bool EncodeInto(png_structp png, png_infop info, const shell::Picture& picture, std::vector<png_bytep>& rows,
                std::vector<std::uint8_t>& out) {
    // libpng reports errors by longjmp back to this setjmp, which then returns nonzero so the
    // function returns false. EncodePng frees the structs on both paths. No object here needs
    // destroying after this point, so the jump skips nothing.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    // Fixed settings so the same pixels always give the same file.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // 8 bits per channel, RGBA, no interlace: this matches rows of four bytes per pixel taken
    // straight from picture.At.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // rows holds one pointer per picture row, top to bottom, as EncodePng fills it.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

// Writes the low two bytes of v, least significant first, and drops any higher bits.
// PutLe32(0x12345678) therefore emits 78 56 34 12 through two calls.
void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

SkinFile PngFile(std::string_view name, const Canvas& canvas) {
    return {std::string(name) + ".png", EncodePng(canvas.ToPicture())};
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const shell::Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) throw std::runtime_error("PNG encoder could not be created");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("PNG encoder could not be created");
    }
    // Row pointers point into the picture's own pixels, so the picture must stay alive until the
    // encode ends. Here it is the caller's argument, so it does.
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(picture.At(0, y));
    }
    std::vector<std::uint8_t> out;
    const bool ok = EncodeInto(png, info, picture, rows, out);
    // Runs before the possible throw, so the encoder is released on success and on failure.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("PNG encoding failed");
    return out;
}

// The client reads these as its own enciphered configuration; the launcher only copies
// them. Ours carry a readable settings text under a simple keyed XOR, padded to size.
std::vector<std::uint8_t> TnBlob(bool withFrame) {
    std::vector<std::uint8_t> blob;
    // Header: each character as a 16-bit little-endian unit with a zero high byte. Its 14
    // characters give 28 bytes before the keyed part.
    for (char c : std::string_view("TirnavelVer413")) PutLe16(blob, static_cast<std::uint8_t>(c));
    const std::string settings = std::string("[Window]\r\nUseWindowFrame=") + (withFrame ? "True" : "False") +
                                 "\r\nStartupFullScreen=False\r\nPositionX=-1\r\nPositionY=-1\r\n"
                                 "[Origin]\r\nWriter=Vantora Starter skin generator\r\n";
    // Each variant starts from its own fixed seed, so both blobs come out the same on every run
    // and differ from each other even where their text matches.
    std::uint32_t key = withFrame ? 0x2F6B1A37u : 0x51C0DE41u;
    std::size_t index = 0;
    // Appends until the blob reaches kTnBlobSize. Once the settings text runs out, the plain byte
    // is 0, so the padding is the bare key stream.
    while (blob.size() < res::kTnBlobSize) {
        // A 32-bit linear congruential step, wrapping modulo 2^32. The key advances before every
        // byte, and only its top 8 bits are XORed in.
        key = key * 1664525u + 1013904223u;
        const std::uint8_t plain = index < settings.size() ? static_cast<std::uint8_t>(settings[index]) : 0;
        blob.push_back(static_cast<std::uint8_t>(plain ^ (key >> 24)));
        ++index;
    }
    return blob;
}

// An icon file with one 32-bit DIB image per size (bottom-up rows, BGRA, AND mask).
std::vector<std::uint8_t> IconFile(const std::vector<shell::Picture>& sizes) {
    std::vector<std::vector<std::uint8_t>> images;
    for (const shell::Picture& picture : sizes) {
        std::vector<std::uint8_t> image;
        const int w = picture.width;
        const int h = picture.height;
        // Mask rows hold one bit per pixel, padded to a multiple of 4 bytes. For example, w=48
        // gives (48+31)/32*4 = 8 bytes.
        const std::uint32_t maskStride = static_cast<std::uint32_t>((w + 31) / 32 * 4);
        // Header fields in order: size 40, width, height doubled because the colour rows and the
        // AND mask are stacked, 1 plane, 32 bits, no compression, then the image byte count.
        PutLe32(image, 40);
        PutLe32(image, static_cast<std::uint32_t>(w));
        PutLe32(image, static_cast<std::uint32_t>(h * 2));
        PutLe16(image, 1);
        PutLe16(image, 32);
        PutLe32(image, 0);
        // Colour bytes plus mask bytes. For 48x48 this is 48*48*4 + 8*48 = 9216 + 384 = 9600.
        PutLe32(image, static_cast<std::uint32_t>(w * h * 4) + maskStride * static_cast<std::uint32_t>(h));
        // Resolution and palette fields, all zero.
        for (int i = 0; i < 4; ++i) PutLe32(image, 0);
        // Bottom row first, and each RGBA pixel is reordered to BGRA.
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = picture.At(x, y);
                image.insert(image.end(), {p[2], p[1], p[0], p[3]});
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(maskStride, 0);
            for (int x = 0; x < w; ++x) {
                // Sets the mask bit, most significant bit first within each byte, only for fully
                // transparent pixels. Partly transparent pixels rely on the colour alpha alone.
                if (picture.At(x, y)[3] == 0)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            image.insert(image.end(), row.begin(), row.end());
        }
        images.push_back(std::move(image));
    }
    std::vector<std::uint8_t> file;
    // Directory header: reserved 0, type 1, then the number of images.
    PutLe16(file, 0);
    PutLe16(file, 1);
    PutLe16(file, static_cast<std::uint32_t>(images.size()));
    // Image data begins after the 6-byte header and one 16-byte entry per image. With three sizes,
    // the first image starts at 6 + 48 = 54.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = sizes[i].width;
        // A width of 256 or more is stored as 0, since a single byte cannot hold 256.
        file.push_back(static_cast<std::uint8_t>(side >= 256 ? 0 : side));
        file.push_back(static_cast<std::uint8_t>(side >= 256 ? 0 : sizes[i].height));
        // Colour count and reserved byte, both 0 for 32-bit images.
        file.push_back(0);
        file.push_back(0);
        PutLe16(file, 1);
        PutLe16(file, 32);
        PutLe32(file, static_cast<std::uint32_t>(images[i].size()));
        PutLe32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
    return file;
}

std::vector<SkinFile> RenderSkin() {
    std::vector<SkinFile> files;
    // The push order here is the order in which WriteSkin writes the files.
    files.push_back(PngFile(res::kFrame, PaintFrame()));
    files.push_back(PngFile(res::kBar, PaintBar()));
    files.push_back(PngFile(res::kGaugeFile, PaintGauge(false)));
    files.push_back(PngFile(res::kGaugeTotal, PaintGauge(true)));
    files.push_back(PngFile(res::kMarkerFile, PaintMarker(false)));
    files.push_back(PngFile(res::kMarkerTotal, PaintMarker(true)));
    // Each family yields three files: the plain name plus the Over and Down suffixed names.
    for (std::string_view family : res::kButtonFamilies) {
        const std::string name(family);
        files.push_back(PngFile(name, PaintButton(family, ButtonState::Normal)));
        files.push_back(PngFile(name + std::string(res::kOverSuffix), PaintButton(family, ButtonState::Over)));
        files.push_back(PngFile(name + std::string(res::kDownSuffix), PaintButton(family, ButtonState::Down)));
    }
    // Two disabled pictures outside the family loop: the stand-alone waiting button and the
    // disabled repair button.
    files.push_back(PngFile(res::kDisabled, PaintButton(res::kDisabled, ButtonState::Disabled)));
    files.push_back(PngFile(res::kCheckDisabled, PaintButton(res::kCheck, ButtonState::Disabled)));
    files.push_back({std::string(res::kTnFrame), TnBlob(true)});
    files.push_back({std::string(res::kTnNoFrame), TnBlob(false)});
    files.push_back({std::string(res::kIconFile),
                     IconFile({PaintIcon(16).ToPicture(), PaintIcon(32).ToPicture(), PaintIcon(48).ToPicture()})});
    return files;
}

void WriteSkin(const std::filesystem::path& folder) {
    // Succeeds without change if the folder already exists.
    std::filesystem::create_directories(folder);
    for (const SkinFile& file : RenderSkin()) {
        const std::filesystem::path path = folder / file.fileName;
        // trunc replaces any existing file of the same name.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        // Closing flushes the stream before the state check, so a failure on the final flush still
        // throws.
        out.close();
        if (!out) throw std::runtime_error("could not write " + path.string());
    }
}

}  // namespace vantora::skin
