#pragma once
// One recording of the phone-box stand-in: a sound source (a sine tone or a
// looped WAV) encoded to MP3 with LAME into the file named by the client,
// for as long as the simulator's clock ran between start and stop.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zelkor::phonebox {

// Mono 16-bit samples at a rate; empty samples mean a tone.
struct SoundSource {
    int toneHz = 440;
    int sampleRate = 8000;
    std::vector<int16_t> samples;
};

// Reads a 16-bit PCM WAV file (mixed down to mono); false when it is not one.
bool ReadWavFile(const std::string &path, SoundSource &source);

class Mp3Recording
{
public:
    Mp3Recording() = default;
    ~Mp3Recording();
    Mp3Recording(const Mp3Recording &) = delete;
    Mp3Recording &operator=(const Mp3Recording &) = delete;

    // Creates the file at once, so a path that cannot be written fails here.
    bool Start(const std::string &path, const SoundSource &source);
    // Encodes milliseconds of the source and closes the file.
    bool Finish(int64_t milliseconds);
    bool Active() const { return m_file != nullptr; }

private:
    FILE *m_file = nullptr;
    SoundSource m_source;
};

} // namespace zelkor::phonebox
