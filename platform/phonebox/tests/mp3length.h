#pragma once
// The length of an MP3 file as a decoder sees it: the tests hold recordings
// to what was recorded by decoding them whole.

#include <mpg123.h>

#include <optional>
#include <string>

namespace zelkor::phonebox::testing {

// Milliseconds of audio decoded from the file; nothing when it does not
// decode as MP3 (no frame, or a decoding error).
inline std::optional<double> Mp3LengthMs(const std::string &path)
{
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised)
        return std::nullopt;
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return std::nullopt;
    std::optional<double> result;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK &&
        rate > 0 && channels > 0) {
        unsigned char buffer[16384];
        size_t done = 0, bytes = 0;
        int code;
        while ((code = mpg123_read(handle, buffer, sizeof buffer, &done)) == MPG123_OK || code == MPG123_NEW_FORMAT)
            bytes += done;
        bytes += done;
        if (code == MPG123_DONE) {
            const size_t frameBytes = size_t(channels) * size_t(mpg123_encsize(encoding));
            result = 1000.0 * double(bytes / frameBytes) / double(rate);
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return result;
}

} // namespace zelkor::phonebox::testing
