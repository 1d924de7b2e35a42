/*
 * Decodes a sound file into 16-bit samples, uploads them to an OpenAL buffer and plays that
 * through one source. SoundInitFromFile opens the file, has libsndfile decode it, mixes down
 * channel layouts without a buffer format, and fills in the Sound only at the very end. A non-null
 * engine pointer marks a Sound as initialised, and the other functions test it first. They also
 * make the engine's context current before touching OpenAL, because source and buffer calls act on
 * the current context.
 */
#include "audio/sound.h"

#include "audio/mixdown.h"
#include "audio/openal_library.h"
#include "audio/sndfile_library.h"
#include "core/files/file_read.h"

#include <AL/alext.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace audio {

namespace {

// The result for a sound file that could not be opened as a regular file.
Result OpenFailure(ReadResult read, int error) {
    if (read == ReadResult::TooLarge) return Result::TooBig;
    if (read == ReadResult::NotRegular) return error == EISDIR ? Result::IsDirectory : Result::InvalidFile;
    switch (error) {
        case ENOENT:
        case ENOTDIR: return Result::DoesNotExist;
        case EACCES:
        case EPERM: return Result::AccessDenied;
        case ENAMETOOLONG: return Result::PathTooLong;
        case ENOMEM: return Result::OutOfMemory;
        default: return Result::Error;
    }
}

// With a null handle sf_error reports the most recent failed open, so this must run before another
// file is opened.
Result OpenError() {
    switch (Sf().sf_error(nullptr)) {
        case SF_ERR_SYSTEM: return Result::Error;
        case SF_ERR_UNSUPPORTED_ENCODING: return Result::FormatNotSupported;
        default: return Result::InvalidFile;  // unrecognised, malformed or a format's own code
    }
}

// The 16-bit buffer format for a channel count; 0 or -1 when OpenAL has none.
ALenum BufferFormat(int channels) {
    // The multichannel formats come from an extension and are looked up by name at run time.
    // Counts such as 3 and 5 give 0, which sends SoundInitFromFile to the stereo mixdown.
    switch (channels) {
        case 1: return AL_FORMAT_MONO16;
        case 2: return AL_FORMAT_STEREO16;
        case 4: return Al().alGetEnumValue("AL_FORMAT_QUAD16");
        case 6: return Al().alGetEnumValue("AL_FORMAT_51CHN16");
        case 7: return Al().alGetEnumValue("AL_FORMAT_61CHN16");
        case 8: return Al().alGetEnumValue("AL_FORMAT_71CHN16");
        default: return 0;
    }
}

// Reads every frame as 16-bit samples; the size is capped by what OpenAL accepts in one buffer.
Result Decode(SNDFILE* file, int channels, std::vector<short>* samples) {
    constexpr sf_count_t kChunkFrames = 4096;
    // alBufferData takes its size in bytes as a signed int, so the limit is INT_MAX / 2 =
    // 1073741823 samples. The size cast in SoundInitFromFile relies on it.
    const size_t maxSamples = static_cast<size_t>(INT_MAX) / sizeof(short);
    std::vector<short> chunk(static_cast<size_t>(kChunkFrames) * channels);
    for (;;) {
        const sf_count_t got = Sf().sf_readf_short(file, chunk.data(), kChunkFrames);
        // Zero frames can mean the end of the file or a read error; the sf_error check after the
        // loop tells them apart.
        if (got <= 0) break;
        const size_t count = static_cast<size_t>(got) * channels;
        if (samples->size() + count > maxSamples) return Result::TooBig;
        samples->insert(samples->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return Sf().sf_error(file) == SF_ERR_NO_ERROR ? Result::Success : Result::InvalidData;
}

// The file's channel positions, empty when it names none.
std::vector<int> ChannelMap(SNDFILE* file, int channels) {
    std::vector<int> map(static_cast<size_t>(channels));
    if (Sf().sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) !=
        SF_TRUE)
        map.clear();
    return map;
}

}  // namespace

Sound::~Sound() { SoundUninit(this); }

Result SoundInitFromFile(const Engine* engine, const std::string& path, Sound* sound) {
    // A sound that is already initialised is refused, so its source and buffer are not
    // overwritten; call SoundUninit first.
    if (!engine || !engine->context || !sound || sound->engine || path.empty()) return Result::InvalidArgument;
    RegularFile opened;
    if (const ReadResult read = opened.Open(path, fileLimits::kSound); read != ReadResult::Ok)
        return OpenFailure(read, opened.Error());
    if (!LoadSndFile()) return Result::NoBackend;
    SF_INFO info{};
    // The descriptor stays ours: the library does not close it.
    SNDFILE* file = Sf().sf_open_fd(opened.Descriptor(), SFM_READ, &info, SF_FALSE);
    if (!file) return OpenError();
    std::vector<short> samples;
    Result result = Result::Success;
    ALenum format = 0;
    int bufferChannels = info.channels;
    // From here to sf_close failures are only recorded in result, so that the file is closed on
    // every path.
    if (info.samplerate <= 0 || info.channels <= 0) result = Result::InvalidData;
    else if (!EngineMakeCurrent(engine)) result = Result::InvalidOperation;
    else {
        format = BufferFormat(info.channels);
        // Scales floating-point files to the 16-bit range. Without it samples between -1 and 1
        // would turn into values near zero. It has to be set before the first read.
        Sf().sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        result = Decode(file, info.channels, &samples);
        // Channel counts without a buffer format play as stereo.
        if (result == Result::Success && (format == 0 || format == -1)) {
            samples = MixDownToStereo(samples, ChannelSides(info.channels, ChannelMap(file, info.channels)));
            format = AL_FORMAT_STEREO16;
            bufferChannels = 2;
        }
    }
    Sf().sf_close(file);
    if (result != Result::Success) return result;

    const OpenAlFunctions& al = Al();
    // Clears any error left by earlier calls, which would otherwise be taken for a failure of
    // alGenBuffers.
    al.alGetError();
    ALuint buffer = 0, source = 0;
    al.alGenBuffers(1, &buffer);
    if (al.alGetError() != AL_NO_ERROR) return Result::OutOfMemory;
    al.alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(short)),
                    info.samplerate);
    if (al.alGetError() == AL_NO_ERROR) al.alGenSources(1, &source);
    if (al.alGetError() == AL_NO_ERROR && source != 0) al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Reading the error also resets it, so after a failed upload the last check alone would see
    // none. The source is then still 0, and that is what leads to the cleanup here.
    if (source == 0 || al.alGetError() != AL_NO_ERROR) {
        if (source != 0) al.alDeleteSources(1, &source);
        // The source goes first, since OpenAL does not delete a buffer that is attached to a
        // source.
        al.alDeleteBuffers(1, &buffer);
        return Result::OutOfMemory;
    }
    // Only the pointer is kept, so the engine must outlive the sound and stay at the same address.
    sound->engine = engine;
    sound->buffer = buffer;
    sound->source = source;
    sound->channels = static_cast<unsigned int>(info.channels);
    sound->sampleRate = static_cast<unsigned int>(info.samplerate);
    // Divides by the channels in the buffer, not in the file: 48000 frames of three channels are
    // mixed to 96000 stereo samples, and 96000 / 2 gives 48000 again.
    sound->frames = static_cast<long long>(samples.size() / static_cast<size_t>(bufferChannels));
    return Result::Success;
}

void SoundUninit(Sound* sound) {
    if (!sound || !sound->engine) return;
    if (EngineMakeCurrent(sound->engine)) {
        const OpenAlFunctions& al = Al();
        al.alSourceStop(sound->source);
        al.alDeleteSources(1, &sound->source);
        al.alDeleteBuffers(1, &sound->buffer);
    }
    // Clearing engine makes a second call, such as the one from the destructor, return at once.
    sound->engine = nullptr;
    sound->buffer = sound->source = 0;
    sound->channels = sound->sampleRate = 0;
    sound->frames = 0;
}

Result SoundStart(Sound* sound) {
    if (!sound || !sound->engine) return Result::InvalidArgument;
    if (!EngineMakeCurrent(sound->engine)) return Result::InvalidOperation;
    const OpenAlFunctions& al = Al();
    al.alGetError();
    al.alSourcePlay(sound->source);
    return al.alGetError() == AL_NO_ERROR ? Result::Success : Result::InvalidOperation;
}

Result SoundStop(Sound* sound) {
    if (!sound || !sound->engine) return Result::InvalidArgument;
    if (!EngineMakeCurrent(sound->engine)) return Result::InvalidOperation;
    const OpenAlFunctions& al = Al();
    al.alGetError();
    al.alSourceStop(sound->source);
    // Rewinding puts the source back in its initial state, so the next SoundStart begins at the
    // first sample.
    al.alSourceRewind(sound->source);
    return al.alGetError() == AL_NO_ERROR ? Result::Success : Result::InvalidOperation;
}

bool SoundIsPlaying(const Sound* sound) {
    if (!sound || !sound->engine || !EngineMakeCurrent(sound->engine)) return false;
    // The preset value makes a failed query count as not playing.
    ALint state = AL_STOPPED;
    Al().alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace audio
