// PNG files through the Windows Imaging Component's own PNG encoder, written into a stream in
// memory and copied out.
#include "platform/PngEncoder.h"

#include "platform/win32/Win32.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>

namespace platform {
namespace {

// Owns one reference to a COM interface.
template <class T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_ != nullptr) p_->Release();
    }
    T** out() { return &p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM on this thread while the encoder runs. A thread that has COM in the other threading model
// already keeps it; the encoder works in both.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

// The rows in the frame's pixel format: blue, green, red (and alpha), each row padded to four bytes.
std::vector<BYTE> framePixels(const std::uint8_t* rgba, int width, int height, int channels, UINT stride) {
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = rgba + static_cast<std::size_t>(y) * width * 4;
        BYTE* to = pixels.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, from += 4, to += channels) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (channels == 4) to[3] = from[3];
        }
    }
    return pixels;
}

// Indices a byte each packed to `bits` (1, 2, 4 or 8) a pixel, the leftmost in the high bits,
// each row padded to four bytes.
std::vector<BYTE> packedIndices(const std::uint8_t* indices, int width, int height, int bits, UINT stride) {
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * height);
    const int perByte = 8 / bits;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = indices + static_cast<std::size_t>(y) * width;
        BYTE* to = pixels.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            to[x / perByte] |= static_cast<BYTE>(from[x] << (8 - bits - x % perByte * bits));
    }
    return pixels;
}

const WICPixelFormatGUID& indexedFormat(int bits) {
    switch (bits) {
        case 1: return GUID_WICPixelFormat1bppIndexed;
        case 2: return GUID_WICPixelFormat2bppIndexed;
        case 4: return GUID_WICPixelFormat4bppIndexed;
        default: return GUID_WICPixelFormat8bppIndexed;
    }
}

std::vector<std::uint8_t> streamBytes(IStream* stream) {
    STATSTG status{};
    HGLOBAL memory = nullptr;
    if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(stream, &memory))) return {};
    const auto size = static_cast<std::size_t>(status.cbSize.QuadPart);
    if (size == 0 || size > GlobalSize(memory)) return {};
    const void* data = GlobalLock(memory);
    if (data == nullptr) return {};
    std::vector<std::uint8_t> out(size);
    std::memcpy(out.data(), data, size);
    GlobalUnlock(memory);
    return out;
}

// One PNG frame in a stream in memory: set up by `open`, fed rows by `write`, ended by `finish`.
// An indexed format takes `colours` red, green, blue triples from `palette`.
class PngFrame {
public:
    bool open(int width, int height, const WICPixelFormatGUID& wanted, const std::uint8_t* palette = nullptr,
              int colours = 0) {
        if (!com_.usable()) return false;
        Com<IPropertyBag2> options;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory_.out()))) ||
            FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream_.out())) ||
            FAILED(factory_->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder_.out())) ||
            FAILED(encoder_->Initialize(stream_.get(), WICBitmapEncoderNoCache)) ||
            FAILED(encoder_->CreateNewFrame(frame_.out(), options.out())) ||
            FAILED(frame_->Initialize(options.get())) ||
            FAILED(frame_->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))))
            return false;
        // The encoder may offer a format of its own instead of the one asked for; the rows are
        // laid out for the one asked for only.
        WICPixelFormatGUID format = wanted;
        if (FAILED(frame_->SetPixelFormat(&format)) || !IsEqualGUID(format, wanted)) return false;
        return colours == 0 || setPalette(palette, colours);
    }
    bool write(int rows, UINT stride, const std::vector<BYTE>& pixels) {
        return SUCCEEDED(frame_->WritePixels(static_cast<UINT>(rows), stride, static_cast<UINT>(pixels.size()),
                                             const_cast<BYTE*>(pixels.data())));
    }
    std::vector<std::uint8_t> finish() {
        if (FAILED(frame_->Commit()) || FAILED(encoder_->Commit())) return {};
        return streamBytes(stream_.get());
    }

private:
    bool setPalette(const std::uint8_t* rgb, int colours) {
        WICColor entries[256];
        for (int i = 0; i < colours; ++i)
            entries[i] = 0xFF000000u | WICColor(rgb[3 * i]) << 16 | WICColor(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        Com<IWICPalette> palette;
        return SUCCEEDED(factory_->CreatePalette(palette.out())) &&
               SUCCEEDED(palette->InitializeCustom(entries, static_cast<UINT>(colours))) &&
               SUCCEEDED(frame_->SetPalette(palette.get()));
    }

    ComScope com_;
    Com<IWICImagingFactory> factory_;
    Com<IStream> stream_;
    Com<IWICBitmapEncoder> encoder_;
    Com<IWICBitmapFrameEncode> frame_;
};

std::size_t rowStride(int width, int bitsPerPixel) {
    return ((static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8 + 3) & ~std::size_t(3);
}

// The encoder writes into memory: the compressed file is held whole, the raw rows one band at a
// time, each laid out by `rows(index)` at `stride` bytes a row.
bool writeBands(std::FILE* file, PngFrame& frame, int bandHeight, int bandCount, std::size_t stride,
                const std::function<std::vector<BYTE>(int index)>& rows) {
    for (int index = 0; index < bandCount; ++index)
        if (!frame.write(bandHeight, static_cast<UINT>(stride), rows(index))) return false;
    const std::vector<std::uint8_t> bytes = frame.finish();
    return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Whether a picture of these bands fits the encoder's counts.
bool bandsFit(int bandHeight, int bandCount, std::size_t stride) {
    // WritePixels counts a band's bytes in 32 bits; the frame's height is a signed 32-bit count here.
    return stride * bandHeight <= 0xFFFFFFFFu && std::int64_t(bandHeight) * bandCount <= 0x7FFFFFFF;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(width) * height;
    bool opaque = true;
    for (std::size_t i = 0; i < count && opaque; ++i) opaque = rgba[4 * i + 3] == 255;
    const int channels = opaque ? 3 : 4;
    const std::size_t stride = rowStride(width, 8 * channels);
    if (stride * height > 0xFFFFFFFFu) return {};  // WritePixels counts in 32 bits
    const std::vector<BYTE> pixels = framePixels(rgba, width, height, channels, static_cast<UINT>(stride));
    PngFrame frame;
    if (!frame.open(width, height, opaque ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA) ||
        !frame.write(height, static_cast<UINT>(stride), pixels))
        return {};
    return frame.finish();
}

bool writeOpaquePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                         const std::function<const std::uint8_t*(int index)>& band) {
    if (file == nullptr || width <= 0 || bandHeight <= 0 || bandCount <= 0) return false;
    const std::size_t stride = rowStride(width, 24);
    PngFrame frame;
    if (!bandsFit(bandHeight, bandCount, stride) ||
        !frame.open(width, bandHeight * bandCount, GUID_WICPixelFormat24bppBGR))
        return false;
    return writeBands(file, frame, bandHeight, bandCount, stride, [&](int index) {
        return framePixels(band(index), width, bandHeight, 3, static_cast<UINT>(stride));
    });
}

bool writePalettePngBands(std::FILE* file, int width, int bandHeight, int bandCount, const std::uint8_t* palette,
                          int colours, const std::function<const std::uint8_t*(int index)>& band) {
    if (file == nullptr || width <= 0 || bandHeight <= 0 || bandCount <= 0 || palette == nullptr || colours < 1 ||
        colours > 256)
        return false;
    const int bits = paletteBitDepth(colours);
    const std::size_t stride = rowStride(width, bits);
    PngFrame frame;
    if (!bandsFit(bandHeight, bandCount, stride) ||
        !frame.open(width, bandHeight * bandCount, indexedFormat(bits), palette, colours))
        return false;
    return writeBands(file, frame, bandHeight, bandCount, stride, [&](int index) {
        return packedIndices(band(index), width, bandHeight, bits, static_cast<UINT>(stride));
    });
}

}  // namespace platform
