/*
 * Writes a tone or a looped WAV to an MP3 file once the length of the recording is known.
 * ReadWavFile can fill a SoundSource; Start opens the output file and keeps a copy of the source,
 * and Finish produces and encodes all the sound in one go. The open file marks a recording in
 * progress, and Finish closes it whether or not encoding worked, so another Finish needs a new
 * Start first.
 */
#include "platform/phonebox/mp3recording.h"

#include <lame/lame.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace zelkor::phonebox {

namespace {

// Starts from the last byte because the lowest comes first in the file: 0x44 0xAC gives 0xAC44,
// which is 44100.
uint32_t readLe(const unsigned char *p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

struct LameDeleter {
    void operator()(lame_global_flags *flags) const { lame_close(flags); }
};

} // namespace

// Walks the chunks until it meets the sound data. The format chunk has to come before it, since
// format is still 0 otherwise and the data is refused. source is changed only after all checks
// have passed, so a failed read leaves it as it was.
bool ReadWavFile(const std::string &path, SoundSource &source)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, rate = 0, bits = 0, format = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = readLe(&bytes[pos + 4], 4);
        const size_t body = pos + 8;
        // Comparing with the bytes that remain avoids adding a size from the file to an offset;
        // the loop condition guarantees that body does not exceed the file size.
        if (size > bytes.size() - body)
            return false;
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
            format = int(readLe(&bytes[body], 2));
            channels = int(readLe(&bytes[body + 2], 2));
            rate = int(readLe(&bytes[body + 4], 4));
            bits = int(readLe(&bytes[body + 14], 2));
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 8000 || rate > 48000)
                return false;
            // An incomplete last frame is dropped: 10 bytes of stereo give 10 / 4 = 2 frames.
            const size_t frames = size / (2 * size_t(channels));
            if (frames == 0)
                return false;
            source.samples.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                // The channels are added in an int, as two 16-bit samples may exceed 16 bits, and
                // then averaged: 100 and 51 give 75.
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += int16_t(readLe(&bytes[body + (i * channels + c) * 2], 2));
                source.samples[i] = int16_t(sum / channels);
            }
            source.sampleRate = rate;
            return true;
        }
        // Chunks are padded to an even length that their size does not count, so a chunk of 5
        // bytes takes up 6.
        pos = body + size + (size & 1);
    }
    return false;
}

// A recording that was not finished is closed without any sound being encoded.
Mp3Recording::~Mp3Recording()
{
    if (m_file)
        std::fclose(m_file);
}

// Starting again drops an unfinished recording, and the copied source shields this one from later
// changes to the caller's.
bool Mp3Recording::Start(const std::string &path, const SoundSource &source)
{
    if (m_file)
        std::fclose(m_file);
    m_file = std::fopen(path.c_str(), "wb");
    m_source = source;
    return m_file != nullptr;
}

bool Mp3Recording::Finish(int64_t milliseconds)
{
    if (!m_file)
        return false;
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    bool ok = lame != nullptr;
    if (ok) {
        lame_set_in_samplerate(lame.get(), m_source.sampleRate);
        lame_set_num_channels(lame.get(), 1);
        lame_set_mode(lame.get(), MONO);
        lame_set_brate(lame.get(), 32);
        lame_set_quality(lame.get(), 7);
        ok = lame_init_params(lame.get()) >= 0;
    }
    // Negative times count as zero. 1500 ms at 8000 samples a second are 12000 samples, encoded
    // below as 8000 and then 4000.
    const int64_t total = std::max<int64_t>(0, milliseconds) * m_source.sampleRate / 1000;
    const int chunk = m_source.sampleRate;  // one second at a time
    std::vector<int16_t> pcm(static_cast<size_t>(chunk));
    // The room LAME asks for in the worst case: 1.25 times the samples plus 7200 bytes, so 17200
    // for a chunk of 8000.
    std::vector<unsigned char> mp3(size_t(1.25 * chunk + 7200));
    const double step = 2.0 * M_PI * m_source.toneHz / m_source.sampleRate;
    for (int64_t done = 0; ok && done < total;) {
        const int n = int(std::min<int64_t>(chunk, total - done));
        for (int i = 0; i < n; ++i) {
            const int64_t index = done + i;
            // The tone is a whole number of cycles a second, so taking the index modulo the sample
            // rate keeps the wave unbroken and the argument of sin small. A WAV starts over after
            // its last sample.
            pcm[size_t(i)] = m_source.samples.empty()
                ? int16_t(8000 * std::sin(step * double(index % m_source.sampleRate)))
                : m_source.samples[size_t(index % int64_t(m_source.samples.size()))];
        }
        const int bytes = lame_encode_buffer(lame.get(), pcm.data(), nullptr, n, mp3.data(), int(mp3.size()));
        ok = bytes >= 0 && std::fwrite(mp3.data(), 1, size_t(bytes), m_file) == size_t(bytes);
        done += n;
    }
    if (ok) {
        // The encoder holds back samples until it has full frames; without the flush the end of
        // the sound would be missing.
        const int bytes = lame_encode_flush(lame.get(), mp3.data(), int(mp3.size()));
        ok = bytes >= 0 && std::fwrite(mp3.data(), 1, size_t(bytes), m_file) == size_t(bytes);
    }
    if (ok) {
        // The tag frame at the start tells decoders the exact length.
        const size_t tag = lame_get_lametag_frame(lame.get(), mp3.data(), mp3.size());
        if (tag > 0 && std::fseek(m_file, 0, SEEK_SET) == 0)
            ok = std::fwrite(mp3.data(), 1, tag, m_file) == tag;
    }
    // fclose stands first so that it runs even when ok is already false; its own failure counts,
    // because buffered bytes may be written only then.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

} // namespace zelkor::phonebox
