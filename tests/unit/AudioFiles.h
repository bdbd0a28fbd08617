// Helpers of the audio tests: WAV files built in memory, and a scratch folder
// with res/ in which the tests register their sound and music files.
#pragma once

#include "engine/core/Hash.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace AudioFiles {

struct WavSpec {
    unsigned channels = 1;
    unsigned bits = 16;
    uint32_t rate = 22050;
    unsigned audioFormat = 1;
    uint32_t formatSize = 16;      // the fmt chunk's size field; 16 + extra bytes written
    std::string betweenChunks;     // written between "fmt " and "data"
    int riffSizeError = 0;         // added to the correct RIFF size
    bool claimDataSize = false;    // write `claimedDataSize` instead of the true one
    uint32_t claimedDataSize = 0;
};

inline void Put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

inline void Put16(std::string &out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline std::string MakeWav(const WavSpec &wav, const std::string &samples)
{
    std::string body = "WAVEfmt ";
    Put32(body, wav.formatSize);
    Put16(body, wav.audioFormat);
    Put16(body, wav.channels);
    Put32(body, wav.rate);
    Put32(body, wav.rate * wav.channels * wav.bits / 8);
    Put16(body, wav.channels * wav.bits / 8);
    Put16(body, wav.bits);
    if (wav.formatSize > 16 && wav.formatSize < 64) {
        body.append(wav.formatSize - 16, '\0');
    }
    body += wav.betweenChunks;
    body += "data";
    Put32(body, wav.claimDataSize ? wav.claimedDataSize : static_cast<uint32_t>(samples.size()));
    body += samples;
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(static_cast<int>(body.size()) + wav.riffSizeError));
    return file + body;
}

// `frames` frames of a full-scale square wave (period 16 frames), every channel alike.
inline std::string SquareWave(unsigned frames, unsigned channels = 1, unsigned bits = 16)
{
    std::string samples;
    for (unsigned i = 0; i < frames; ++i) {
        const bool high = (i / 8) % 2 == 0;
        for (unsigned c = 0; c < channels; ++c) {
            if (bits == 8) {
                samples.push_back(static_cast<char>(high ? 0xF0 : 0x10));
            } else {
                Put16(samples, high ? 0x7000u : 0x9000u);
            }
        }
    }
    return samples;
}

// A fresh folder with res/ that is the working folder while a test runs; the
// resource registry is emptied afterwards.
class AudioFolder : public TestSupport::ResourceFolderTest {
protected:
    // Writes res/<fileName> and registers it under `name` as an entry of this kind.
    static Tolva::NameHash Register(Tolva::ResourceKind kind, const char *name, const char *fileName,
                                    const std::string &bytes)
    {
        Write(std::string("res/") + fileName, bytes);
        return RegisterPath(kind, name, fileName);
    }
    // Registers res/<fileName> as it is under `name`.
    static Tolva::NameHash RegisterPath(Tolva::ResourceKind kind, const char *name, const char *fileName)
    {
        const Tolva::NameHash id = Tolva::HashName(name);
        const Tolva::StringDyn &path = Tolva::PathBuilder::Instance()->Build(fileName, Tolva::PathKind_Resource);
        Tolva::Resources::Instance()->Add(Tolva::ResourceParser::MakeEntry(kind, id, path.CStr()));
        return id;
    }
};

} // namespace AudioFiles
