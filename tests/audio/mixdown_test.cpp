#include "audio/mixdown.h"

#include <gtest/gtest.h>
#include <sndfile.h>

using audio::Side;

TEST(MixDown, ChannelSidesFollowTheMapOrTheUsualOrder) {
    const struct {
        int channels;
        std::vector<int> map;
        std::vector<Side> sides;
    } cases[] = {
        {3, {}, {Side::Left, Side::Right, Side::Both}},
        {5, {}, {Side::Left, Side::Right, Side::Both, Side::Left, Side::Right}},
        {9, {}, {Side::Left, Side::Right, Side::Left, Side::Right, Side::Left, Side::Right, Side::Left, Side::Right,
                 Side::Both}},
        {3, {SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT, SF_CHANNEL_MAP_LFE},
         {Side::Left, Side::Right, Side::Both}},
        {5,
         {SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_SIDE_RIGHT, SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_MONO,
          SF_CHANNEL_MAP_TOP_FRONT_RIGHT},
         {Side::Both, Side::Right, Side::Left, Side::Both, Side::Right}},
        // A map of the wrong length is ignored.
        {3, {SF_CHANNEL_MAP_RIGHT}, {Side::Left, Side::Right, Side::Both}},
        {0, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(audio::ChannelSides(c.channels, c.map), c.sides) << c.channels;
}

TEST(MixDown, SidesKeepTheirPlaceAndLoudMixesDoNotClip) {
    const std::vector<Side> lrc{Side::Left, Side::Right, Side::Both};
    // Left only, right only, centre only, then all three at full scale.
    const std::vector<short> in{1000, 0, 0, 0, 1000, 0, 0, 0, 1000, 32767, 32767, 32767, -32768, -32768, -32768};
    const std::vector<short> out = audio::MixDownToStereo(in, lrc);
    ASSERT_EQ(out.size(), 10u);
    // Each side gathers 1 + 0.707 of gain, so everything is scaled by 1 / 1.707.
    EXPECT_EQ(out[0], 586);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 586);
    EXPECT_EQ(out[4], 414);
    EXPECT_EQ(out[5], 414);
    EXPECT_EQ(out[6], 32767);
    EXPECT_EQ(out[7], 32767);
    EXPECT_EQ(out[8], -32768);
    EXPECT_EQ(out[9], -32768);
    // A trailing partial frame is dropped; no sides give nothing.
    EXPECT_EQ(audio::MixDownToStereo({1, 2, 3, 4}, lrc).size(), 2u);
    EXPECT_TRUE(audio::MixDownToStereo({1, 2}, {}).empty());
}
