/*
 * Turns interleaved multichannel samples into stereo in two steps. ChannelSides gives one side per
 * channel, and MixDownToStereo takes the length of that list as the channel count, so the list
 * must describe the very samples passed with it.
 */
#include "audio/mixdown.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

Side SideOf(int position) {
    switch (position) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT: return Side::Left;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return Side::Right;
        default: return Side::Both;
    }
}

}  // namespace

std::vector<Side> ChannelSides(int channels, const std::vector<int>& map) {
    std::vector<Side> sides;
    if (channels <= 0) return sides;
    // A map of another length cannot be matched to the channels and is ignored like an empty one.
    if (map.size() == static_cast<size_t>(channels)) {
        for (int position : map) sides.push_back(SideOf(position));
        return sides;
    }
    // The loop below would put the third of five channels on the left; with three channels it
    // already yields L, R, Both.
    if (channels == 5) return {Side::Left, Side::Right, Side::Both, Side::Left, Side::Right};
    for (int c = 0; c < channels; ++c)
        sides.push_back(c == channels - 1 && channels % 2 == 1 ? Side::Both : c % 2 == 0 ? Side::Left : Side::Right);
    return sides;
}

std::vector<short> MixDownToStereo(const std::vector<short>& samples, const std::vector<Side>& sides) {
    const size_t channels = sides.size();
    if (channels == 0) return {};
    constexpr float kCentre = 0.70710678f;
    std::vector<float> left(channels), right(channels);
    float leftTotal = 0, rightTotal = 0;
    for (size_t c = 0; c < channels; ++c) {
        left[c] = sides[c] == Side::Left ? 1.0f : sides[c] == Side::Both ? kCentre : 0.0f;
        right[c] = sides[c] == Side::Right ? 1.0f : sides[c] == Side::Both ? kCentre : 0.0f;
        leftTotal += left[c];
        rightTotal += right[c];
    }
    // One scale serves both sides, which keeps their balance. For L R C Ls Rs each side totals
    // 2.707, so the scale is about 0.369: with 10000 in L, C and Ls the left comes out at 10000
    // and the right at 2612.
    const float scale = 1.0f / std::max({1.0f, leftTotal, rightTotal});
    // The division drops an incomplete last frame.
    const size_t frames = samples.size() / channels;
    std::vector<short> stereo(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const short* in = &samples[f * channels];
        float l = 0, r = 0;
        for (size_t c = 0; c < channels; ++c) {
            l += left[c] * in[c];
            r += right[c] * in[c];
        }
        // The clamp catches float rounding that lands just past the short range.
        stereo[2 * f] = static_cast<short>(std::lround(std::clamp(l * scale, -32768.0f, 32767.0f)));
        stereo[2 * f + 1] = static_cast<short>(std::lround(std::clamp(r * scale, -32768.0f, 32767.0f)));
    }
    return stereo;
}

}  // namespace audio
