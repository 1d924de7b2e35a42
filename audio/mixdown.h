// Mixing sounds with more channels than the output has a buffer format for down to stereo.
#pragma once

#include <vector>

namespace audio {

// Where a channel of the file plays: left, right or both (centre and every other position).
enum class Side { Left, Right, Both };

// The sides of a file's channels from libsndfile's channel map (its SF_CHANNEL_MAP_ values), or,
// without a map (empty), the usual order: L R C for three channels, L R C Ls Rs for five, and
// otherwise alternately left and right with an odd last channel on both.
std::vector<Side> ChannelSides(int channels, const std::vector<int>& map);

// Interleaved 16-bit frames of the given sides to interleaved stereo frames. Centre channels go
// to both sides at -3 dB; each side is scaled down by its total gain when that exceeds one, so
// the mix never clips.
std::vector<short> MixDownToStereo(const std::vector<short>& samples, const std::vector<Side>& sides);

}  // namespace audio
