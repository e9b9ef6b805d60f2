/*
 * Implements the packed stream container's three operations: Compress writes the mode tag, the
 * unpacked size and then the body; Decompress checks that header and decodes the body; Advise
 * packs two sample blocks with the fast codec to pick a mode. Each call builds one Lzrw1Operation,
 * which owns the buffers, the byte counters and, in file mode, both files; openEnds must run
 * before any read or write. The LZH codec reaches the same operation through ContainerSource and
 * ContainerSink, so its I/O passes the same checks. Data-phase errors go through guarded, which
 * applies the file or stream rule.
 */
#include "LZRW1.h"

#include "CompressionErrors.h"

#include "FileError.h"
#include "FileStream.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

namespace vantora {

namespace {

const char* const BufferMessage = "Lzrw1 (de)compression : Failed to get memory for I/O buffers !";
const char* const FastSizeMessage = "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !";
const char* const GoodSizeMessage = "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !";
// Largest stored length accepted for a Fast block; a longer one is rejected before it is read,
// which keeps the read inside input_ (BufferSize bytes).
constexpr std::int64_t MaxStoredBlock = 32769;
// The LZH decoder consumes no bit beyond the last symbol it needs, and encoders
// write every bit they produce, so a Good body that runs dry before the size is
// reached has been cut short. Reading on as zero bits would invent bytes (and, in
// stream mode, hand them over as if they were data).
constexpr int EndOfInputAllowance = 0;

std::string decimal(std::int64_t value) { return std::to_string(value); }

// Integer percentage, truncated: 300 of 1000 gives "30"; an empty whole gives "0".
std::string percent(std::int64_t part, std::int64_t whole) { return decimal(whole > 0 ? part * 100 / whole : 0); }

std::int64_t fileSize(const std::string& name) {
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    // A size that cannot be read, or does not fit int64, yields -1, which callers treat as
    // failure.
    if (error || size > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())) return -1;
    return static_cast<std::int64_t>(size);
}

// Writes the low byte first, so the tag and size fields read back the same through
// getLittleEndian32 on any host.
void putLittleEndian32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getLittleEndian32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

}  // namespace

// The state of one Compress, Decompress or Advise call: buffers, counters and,
// in file mode, the two files.
class Lzrw1Operation {
public:
    // Both buffers are sized before anything is opened, so an allocation failure throws the
    // caller's message and leaves no file behind.
    explicit Lzrw1Operation(Tlzrw1& owner, const char* bufferMessage) : owner_(owner) {
        try {
            input_.resize(Tlzrw1::BufferSize);
            output_.resize(Tlzrw1::BufferSize);
        } catch (const std::bad_alloc&) {
            throw ELzrw1Exception(bufferMessage);
        }
    }

    Tlzrw1& owner_;
    std::vector<std::uint8_t> input_;
    std::vector<std::uint8_t> output_;
    std::int64_t bytesIn_ = 0;
    std::int64_t bytesOut_ = 0;
    Stream* in_ = nullptr;
    Stream* out_ = nullptr;
    std::unique_ptr<FileStream> inFile_;
    std::unique_ptr<FileStream> outFile_;

    bool streamMode() const { return owner_.UseStream; }

    // Stream checks or file opening shared by Compress and Decompress.
    void openEnds() {
        if (streamMode()) {
            in_ = owner_.InputStream;
            out_ = owner_.OutputStream;
            // A negative position is taken as a stream that cannot be used.
            if (!in_ || in_->position() < 0)
                throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize input stream !");
            if (!out_ || out_->position() < 0)
                throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize output stream !");
            return;
        }
        // The input is opened before the output is created, so a missing input creates no output
        // file.
        try {
            inFile_ = std::make_unique<FileStream>(owner_.InputFile, FileStream::Mode::Read);
        } catch (const FileError&) {
            throw ELzrw1Exception("Lzrw1 (de)compression : Failed to open input file : " + owner_.InputFile);
        }
        try {
            outFile_ = std::make_unique<FileStream>(owner_.OutputFile, FileStream::Mode::Create);
        } catch (const FileError&) {
            throw ELzrw1Exception("Lzrw1 (de)compression : Failed to open output file : " + owner_.OutputFile);
        }
        in_ = inFile_.get();
        out_ = outFile_.get();
    }

    // Runs the data phase under the mode's rule; true when it completed.
    template <typename Body>
    bool guarded(Body&& body) {
        // Stream mode swallows the error and reports false, leaving the bytes already written in
        // place; file mode removes the partial output file and rethrows.
        try {
            body();
            return true;
        } catch (const std::exception&) {
            if (streamMode()) return false;
            discardOutputFile();
            throw;
        }
    }

    void discardOutputFile() {
        // The file is closed before removal; a removal error is ignored because an error is
        // already being raised.
        if (!outFile_) return;
        outFile_->close();
        outFile_.reset();
        out_ = nullptr;
        std::error_code ignored;
        std::filesystem::remove(owner_.OutputFile, ignored);
    }

    void closeFiles() {
        // A failed close may mean the last bytes never reached the file, so the output is removed
        // and the operation fails; the input's close result does not matter.
        if (outFile_ && !outFile_->close()) {
            discardOutputFile();
            throw ELzrw1Exception("Lzrw1 : Error writing to output file : " + owner_.OutputFile);
        }
        if (inFile_) inFile_->close();
    }

    // The suffix names the codec that was reading, for example " (LZH)".
    [[noreturn]] void failRead(const char* suffix = "") const {
        if (streamMode()) throw ELzrw1Exception(std::string("Lzrw1 : Error reading from input stream !") + suffix);
        throw ELzrw1Exception("Lzrw1 : Error reading from input file : " + owner_.InputFile + suffix);
    }

    // Write check: every byte asked for must be written.
    std::int64_t writeChecked(const void* data, std::int64_t count) {
        // Returns the count so callers can add it straight to bytesOut_; a short write throws
        // instead of returning less.
        const std::int64_t written = out_->write(data, count);
        if (written != count) {
            if (streamMode()) throw ELzrw1Exception("Lzrw1 : Error writing to output stream !");
            throw ELzrw1Exception("Lzrw1 : Error writing to output file : " + owner_.OutputFile);
        }
        owner_.processMessages();
        return written;
    }

    // Read check for the fixed-size fields.
    void readExact(void* data, std::int64_t count) {
        if (readUpTo(data, count) != count) failRead();
        owner_.processMessages();
    }

    // Fills as much as the input has, so that block boundaries do not depend on
    // how the device splits its reads; -1 on a device error.
    std::int64_t readUpTo(void* data, std::int64_t count) {
        // Loops because read may return fewer bytes than asked: device reads of 10000 and then
        // 22768 bytes still fill one 32768-byte unit, so a short total means the input ended.
        auto* target = static_cast<std::uint8_t*>(data);
        std::int64_t total = 0;
        while (total < count) {
            const std::int64_t got = in_->read(target + total, count - total);
            if (got < 0) return -1;
            if (got == 0) break;
            total += got;
        }
        return total;
    }

    void processMessages() const { owner_.processMessages(); }

    void progress(const char* codec) {
        if (owner_.Visible)
            owner_.report(std::string(codec) + " Bytes in : " + decimal(bytesIn_) +
                          " Bytes out : " + decimal(bytesOut_));
    }
};

namespace {

// The LZH codec's read function over the operation's input, 32768 bytes at a time.
class ContainerSource final : public ByteSource {
public:
    ContainerSource(Lzrw1Operation& op, bool endMeansDamage) : op_(op), endMeansDamage_(endMeansDamage) {}

protected:
    bool refill() override {
        const std::int64_t got = op_.readUpTo(op_.input_.data(), Tlzrw1::Unit);
        if (got < 0) op_.failRead(" (LZH)");
        op_.bytesIn_ += got;
        op_.processMessages();
        op_.progress("(LZH)");
        if (got == 0) {
            // When decoding the allowance is zero, so the first empty refill throws: the decoder
            // asked for bits the body does not have. When encoding, an empty refill just ends the
            // input.
            if (endMeansDamage_ && ++emptyRefills_ > EndOfInputAllowance) throw ELzrw1Exception(GoodSizeMessage);
            return false;
        }
        setWindow(op_.input_.data(), op_.input_.data() + got);
        return true;
    }

private:
    Lzrw1Operation& op_;
    bool endMeansDamage_;
    int emptyRefills_ = 0;
};

// The LZH codec's write function, handing the output on 32768 bytes at a time.
// When decoding, nothing past the declared size is handed on: a damaged stream
// whose last match runs beyond it fails there.
class ContainerSink final : public ByteSink {
public:
    explicit ContainerSink(Lzrw1Operation& op, std::int64_t limit = std::numeric_limits<std::int64_t>::max())
        : op_(op), limit_(limit) {
        // The LZH output collects directly in output_, one unit at a time.
        setWindow(op_.output_.data(), op_.output_.data() + Tlzrw1::Unit);
    }

protected:
    void drain() override {
        const auto bytes = pending();
        const auto count = static_cast<std::int64_t>(bytes.size());
        // Only what fits under limit_ is written: with limit 100000, 99000 bytes out and 4096
        // pending, 1000 are written and the rest dropped.
        const std::int64_t allowed = std::min(count, limit_ - op_.bytesOut_);
        // The window is reset before writing, so if the write or the size check throws, a later
        // flush does not hand on the same bytes again.
        setWindow(op_.output_.data(), op_.output_.data() + Tlzrw1::Unit);
        op_.bytesOut_ += op_.writeChecked(bytes.data(), allowed);
        op_.progress("(LZH)");
        // Thrown only after the allowed part is written, so stream mode keeps the output up to the
        // declared size.
        if (allowed != count) throw ELzrw1Exception(GoodSizeMessage);
    }

private:
    Lzrw1Operation& op_;
    std::int64_t limit_;
};

}  // namespace

Tlzrw1::Tlzrw1() = default;
Tlzrw1::~Tlzrw1() = default;

void Tlzrw1::processMessages() const {
    if (OnProcessMessages) OnProcessMessages();
}

void Tlzrw1::report(const std::string& text) {
    // Stored before the callback, so StatusText already holds the new text when the callback runs.
    statusText_ = text;
    if (OnStatusChanged) OnStatusChanged(statusText_);
}

std::int32_t Tlzrw1::Compress() {
    // Advise puts a stream's position back, so compression still starts where the caller left the
    // input.
    const TCompressMode mode = CompressMode == TCompressMode::Auto ? Advise() : CompressMode;
    Lzrw1Operation op(*this, BufferMessage);
    const std::uint32_t tag = mode == TCompressMode::Fast ? FastTag : GoodTag;

    std::int64_t inputSize = -1;
    if (UseStream) {
        if (InputStream) inputSize = InputStream->size();
        // The size must fit the signed 32-bit header field.
        if (inputSize < 0 || inputSize > std::numeric_limits<std::int32_t>::max())
            throw ELzrw1Exception("Lzrw1 compression : Failed to obtain the size of the input stream !");
    } else {
        inputSize = fileSize(InputFile);
        if (inputSize < 0 || inputSize > std::numeric_limits<std::int32_t>::max())
            throw ELzrw1Exception("Lzrw1 compression : Failed to obtain the size of : " + InputFile);
    }
    op.openEnds();

    op.guarded([&] {
        std::uint8_t header[4];
        putLittleEndian32(header, tag);
        op.writeChecked(header, 4);
        // The tag counts as output while bytesIn_ counts only body input, so the rate compares the
        // whole packed size with the unpacked bytes.
        op.bytesOut_ = 4;
        op.bytesIn_ = 0;
        // In stream mode this is the stream's total size, not the bytes left after the current
        // position.
        putLittleEndian32(header, static_cast<std::uint32_t>(inputSize));
        op.bytesOut_ += op.writeChecked(header, 4);
        if (mode == TCompressMode::Fast) {
            std::int64_t got;
            // Each block is a 2-byte little-endian packed length and the packed bytes. A block
            // shorter than Unit ends the loop, so an input that is a multiple of Unit gets a
            // trailing empty block: 65536 bytes give blocks of 32768, 32768 and 0.
            do {
                got = op.readUpTo(op.input_.data(), Unit);
                if (got < 0) op.failRead(" (LZRW1/KH)");
                processMessages();
                op.bytesIn_ += got;
                const std::uint16_t packed =
                    lzr_.CompressBlock(op.input_.data(), static_cast<std::size_t>(got), op.output_.data());
                const std::uint8_t length[2] = {static_cast<std::uint8_t>(packed),
                                                static_cast<std::uint8_t>(packed >> 8)};
                op.bytesOut_ += op.writeChecked(length, 2);
                op.bytesOut_ += op.writeChecked(op.output_.data(), packed);
                op.progress("(LZRW1/KH)");
            } while (got == static_cast<std::int64_t>(Unit));
        } else {
            ContainerSource source(op, false);
            ContainerSink sink(op);
            // The encoder pulls input through source and pushes output through sink; the flush
            // writes the last partial unit.
            lzh_.EncodeStream(source, sink);
            sink.flush();
        }
    });
    op.closeFiles();
    if (Visible) {
        const std::string rate = percent(op.bytesOut_, op.bytesIn_) + "%";
        report(UseStream ? "Lzrw1 : inputstream successfully compressed at " + rate
                         : InputFile + " : Lzrw1 : successfully compressed at " + rate);
    }
    return static_cast<std::int32_t>(op.bytesOut_);
}

std::int32_t Tlzrw1::Decompress() {
    Lzrw1Operation op(*this, BufferMessage);
    op.openEnds();

    op.guarded([&] {
        std::uint8_t field[4];
        op.readExact(field, 4);
        const std::uint32_t tag = getLittleEndian32(field);
        // Any other tag rejects the input before a body byte is read.
        if (tag != FastTag && tag != GoodTag) {
            if (UseStream) throw ELzrw1Exception("Lzrw1 decompression : input stream contains no valid header !");
            throw ELzrw1Exception(InputFile + " : Lzrw1 decompression : this file has no valid header !");
        }
        op.bytesIn_ = 4;
        op.bytesOut_ = 0;
        op.readExact(field, 4);
        op.bytesIn_ += 4;
        // A stored value of 2^31 or more turns negative here and fails at the checks below.
        const auto unpackedSize = static_cast<std::int32_t>(getLittleEndian32(field));

        // The declared size bounds the output (and with it the memory or disk a
        // hostile stream can take): a negative one can never match, and a block
        // that would pass it fails before any of it is written.
        if (tag == FastTag) {
            if (unpackedSize < 0) throw ELzrw1Exception(FastSizeMessage);
            std::uint16_t unpacked;
            do {
                std::uint8_t lengthField[2];
                op.readExact(lengthField, 2);
                // A 2-byte length can reach 65535, so it is bounded before the bytes are read into
                // input_.
                const std::int64_t length = lengthField[0] | (lengthField[1] << 8);
                if (length > MaxStoredBlock) throw ELzrw1Exception(TLZR::CorruptBlockMessage);
                op.readExact(op.input_.data(), length);
                op.bytesIn_ += length + 2;
                unpacked = lzr_.DecompressBlock(op.input_.data(), static_cast<std::size_t>(length), op.output_.data());
                // Checked against the room left before writing, so a block that would pass the
                // declared size writes nothing.
                if (unpacked > unpackedSize - op.bytesOut_) throw ELzrw1Exception(FastSizeMessage);
                op.bytesOut_ += op.writeChecked(op.output_.data(), unpacked);
                op.progress("(LZRW1/KH)");
            } while (unpacked == Unit);
            // The loop stops at the first block shorter than Unit; the total must then match
            // exactly.
            if (op.bytesOut_ != unpackedSize) throw ELzrw1Exception(FastSizeMessage);
        } else {
            if (unpackedSize < 0) throw ELzrw1Exception(GoodSizeMessage);
            const std::int64_t total = op.in_->size();
            const std::int64_t here = op.in_->position();
            // When the input's size or position is unknown the body counts as 0, and only a
            // declared size of 0 passes the bound.
            const std::int64_t body = total >= 0 && here >= 0 && total > here ? total - here : 0;
            // With a 1000-byte body the declared size may be at most 48000.
            if (unpackedSize > body * MaxGoodExpansion) throw ELzrw1Exception(GoodSizeMessage);
            ContainerSource source(op, true);
            ContainerSink sink(op, unpackedSize);
            try {
                lzh_.DecodeStream(unpackedSize, source, sink);
            } catch (const std::exception&) {
                // Stream mode keeps what decoded before the damage, so hand it on.
                if (UseStream) {
                    // The pending bytes are flushed up to the declared size; a failure of that
                    // flush is ignored so the decoder's error is the one rethrown, and guarded
                    // then drops it.
                    try {
                        sink.flush();
                    } catch (const std::exception&) {}
                }
                throw;
            }
            sink.flush();
            // Decoding may stop short of the declared size without an error; this check catches
            // that.
            if (op.bytesOut_ != unpackedSize) throw ELzrw1Exception(GoodSizeMessage);
        }
        if (Visible) {
            const std::string rate = percent(op.bytesOut_, op.bytesIn_) + "%";
            report(UseStream ? "LZrw1 : inputstream successfully decompressed at " + rate
                             : InputFile + " : Lzrw1 : successfully decompressed at " + rate);
        }
    });
    op.closeFiles();
    return static_cast<std::int32_t>(op.bytesOut_);
}

TCompressMode Tlzrw1::Advise() {
    // Holds the input stream's position, when it can be read, so the Restore guard can put it
    // back.
    std::optional<std::int64_t> remembered;
    if (UseStream) {
        note("Guessing the best compression mode for the inputstream");
        if (InputStream) {
            const std::int64_t position = InputStream->position();
            if (position >= 0) remembered = position;
        }
    } else {
        note("Guessing the best compression mode for : " + InputFile);
    }

    std::unique_ptr<FileStream> file;
    Stream* in = nullptr;
    // Whatever happens below, the stream goes back where it was (the file closes
    // with its owner).
    struct Restore {
        Stream* stream;
        std::optional<std::int64_t> position;
        ~Restore() {
            // The seek's result is ignored because this may run while an exception is already in
            // flight.
            if (stream && position) stream->seek(*position);
        }
    } restore{UseStream ? InputStream : nullptr, remembered};

    Lzrw1Operation op(*this, "Lzrw1 advise : Error getting I/O buffers");
    std::int64_t size = -1;
    if (UseStream) {
        if (InputStream) size = InputStream->size();
        if (size < 0) throw ELzrw1Exception("Lzrw1 advise : can not get size of inputstream !");
        if (InputStream->seek(0) < 0) throw ELzrw1Exception("Lzrw1 edvise : can not initialize the input stream!");
        in = InputStream;
    } else {
        size = fileSize(InputFile);
        if (size < 0) throw ELzrw1Exception("Lzrw1 advise : can not get the size of : " + InputFile);
        try {
            file = std::make_unique<FileStream>(InputFile, FileStream::Mode::Read);
        } catch (const FileError&) {
            throw ELzrw1Exception("Lzrw1 advise : can open input file : " + InputFile);
        }
        in = file.get();
    }

    // Inputs under 98304 bytes (three units) are not sampled; Good is chosen.
    if (size < SmallInput) {
        CompressMode = TCompressMode::Good;
        note("Lzrw1 recommends GOOD compression :  small file !!");
        return TCompressMode::Good;
    }

    op.in_ = in;
    std::int64_t packed = 0;
    std::int64_t sampled = 0;
    // 64-bit arithmetic keeps the second offset meaningful for inputs of 1 GiB and more.
    constexpr std::int64_t unitMask = ~static_cast<std::int64_t>(Unit - 1);
    // Samples one unit at a third and one at two thirds of the input, each rounded down to a
    // multiple of Unit: for 100000 bytes the offsets are 32768 and 65536.
    for (const std::int64_t offset : {(size / 3) & unitMask, ((2 * size) / 3) & unitMask}) {
        const std::int64_t got = in->seek(offset) < 0 ? -1 : op.readUpTo(op.input_.data(), Unit);
        if (got < 0) {
            if (UseStream) throw ELzrw1Exception("Lzrw1 advise : input stream read error !");
            throw ELzrw1Exception("Lzrw1 advise : read error on input file : " + InputFile);
        }
        processMessages();
        // Only the packed length is used; the packed bytes are discarded.
        packed += lzr_.CompressBlock(op.input_.data(), static_cast<std::size_t>(got), op.output_.data());
        sampled += got;
    }

    const std::string rate = decimal(sampled > 0 ? packed * 100 / sampled : 100) + "%.";
    // Fast is chosen only when the samples pack below Threshold percent: with the default 40 and
    // 65536 bytes sampled, packed must be under 26214.
    if (packed < static_cast<std::int64_t>(Threshold) * sampled / 100) {
        note("Lzrw1 recommends FAST compression : " + rate);
        return TCompressMode::Fast;
    }
    note("Lzrw1 recommends GOOD compression : " + rate);
    return TCompressMode::Good;
}

}  // namespace vantora
