/*
 * Feeds the audio decoders with files built in memory and compares the samples that come out. WAV
 * input is either assembled byte by byte, to reach odd formats and damage, or written by
 * encode_wav16 for an exact round trip. Ogg Vorbis input comes from the libvorbis helper and is
 * compared by error energy, since the codec is lossy. The last test writes files to a temporary
 * directory and loads them through the resource layer, before and after a pack is mounted over
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ogg_encoder.h"
#include "platform/audio/audio_sample.h"
#include "platform/res/resources.h"
#include "platform/sys/files.h"
#include "sys/temp_dir.h"
#include "sys/zip_builder.h"

namespace zibble {
namespace {

AudioSample tone(int rate, int channels, int frames, double hz = 440.0, double amp = 12000.0) {
    AudioSample s;
    s.sample_rate = rate;
    s.channels = channels;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Adding c shifts each channel by one radian, so left and right differ and swapped or
            // merged channels would show up.
            const double v = amp * std::sin(2.0 * 3.14159265358979 * hz * i / rate + c);
            s.pcm.push_back(static_cast<int16_t>(v));
        }
    }
    return s;
}

// A WAV file of any format, written by hand.
std::string wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                const std::string& data, const std::string& extra_chunks = "") {
    std::string out;
    // WAV numbers are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
    auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    // Bytes per frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    out += "RIFF";
    put32(0);  // readers must not trust it
    out += "WAVEfmt ";
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    put32(rate * block);
    put16(block);
    put16(bits);
    // Lands between the format and the data. The caller supplies whole chunks, each with its own
    // id and size.
    out += extra_chunks;
    out += "data";
    put32(static_cast<uint32_t>(data.size()));
    out += data;
    return out;
}

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(WavDecoder, SampleFormatsBecomeSixteenBit) {
    struct Case {
        const char* name;
        uint16_t format;
        uint16_t bits;
        std::string data;
        std::vector<int16_t> expected;
    };
    float f[3] = {0.5f, -1.0f, 2.0f};
    std::string floats(reinterpret_cast<const char*>(f), sizeof f);
    // Eight-bit samples are unsigned around 0x80, so 0xff gives (255 - 128) * 256. Wider integers
    // keep their top two bytes: 99 34 12 becomes 0x1234 and the 0x99 is dropped. Floats are scaled
    // by 32768, so 0.5 gives 16384, and 2.0 is clamped to 32767 instead of wrapping round.
    const Case cases[] = {
        {"8-bit", 1, 8, bytes({0x80, 0xff, 0x00}), {0, 127 * 256, -32768}},
        {"16-bit", 1, 16, bytes({0x34, 0x12, 0x00, 0x80}), {0x1234, -32768}},
        {"24-bit", 1, 24, bytes({0x99, 0x34, 0x12, 0x00, 0x00, 0xff}), {0x1234, -256}},
        {"32-bit", 1, 32, bytes({0, 0, 0x34, 0x12}), {0x1234}},
        {"float", 3, 32, floats, {16384, -32768, 32767}},
    };
    for (const Case& c : cases) {
        std::string err;
        auto s = decode_wav(wav(c.format, 1, 22050, c.bits, c.data), &err);
        ASSERT_TRUE(s) << c.name << ": " << err;
        EXPECT_EQ(s->pcm, c.expected) << c.name;
        EXPECT_EQ(s->sample_rate, 22050);
        EXPECT_FALSE(s->looping);
    }
}

TEST(WavDecoder, RoundTripsStereoAndReadsLoopPoints) {
    AudioSample st = tone(44100, 2, 1000);
    auto back = decode_wav(encode_wav16(st));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pcm, st.pcm);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->frames(), 1000);

    // A "smpl" chunk with one forward loop over samples 10..19 (inclusive end).
    std::string smpl = "smpl" + bytes({60, 0, 0, 0}) + std::string(28, '\0') + bytes({1, 0, 0, 0}) +
                       bytes({0, 0, 0, 0}) + std::string(4, '\0') + bytes({0, 0, 0, 0}) +
                       bytes({10, 0, 0, 0}) + bytes({19, 0, 0, 0}) + std::string(8, '\0');
    // The chunk's size of 60 is 36 bytes of header, ending in the loop count and an empty extra
    // size, plus 24 bytes for the one loop. The 200 data bytes are 100 mono frames, so the loop
    // lies inside the sound.
    auto looped = decode_wav(wav(1, 1, 8000, 16, std::string(200, '\0'), smpl));
    ASSERT_TRUE(looped);
    EXPECT_TRUE(looped->looping);
    EXPECT_EQ(looped->loop_begin, 10);
    // AudioSample keeps an exclusive end, so the file's last looped frame 19 becomes 20.
    EXPECT_EQ(looped->loop_end, 20);
}

TEST(WavDecoder, DamagedOrUnsupportedFilesAreRefusedWithAReason) {
    const std::string pcm(8, '\0');
    std::string cut = wav(1, 1, 8000, 16, pcm);
    cut.resize(cut.size() - 3);  // the data chunk ends early: what is there counts
    auto partial = decode_wav(cut);
    ASSERT_TRUE(partial);
    // Five of the eight data bytes are left, which is two whole 16-bit frames. The odd byte is
    // dropped.
    EXPECT_EQ(partial->frames(), 2);

    std::string no_data = wav(1, 1, 8000, 16, "");
    // With an empty payload the last 8 bytes are just the id and size of the data chunk, so this
    // removes the chunk entirely.
    no_data.resize(no_data.size() - 8);
    // The short fmt entry is built with an explicit length of 22, because its zero bytes would
    // otherwise end the string early. It announces 16 bytes of format and holds only 2.
    const std::pair<const char*, std::string> bad[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + std::string(40, '\0')},
        {"three channels", wav(1, 3, 8000, 16, std::string(12, '\0'))},
        {"12-bit", wav(1, 1, 8000, 12, pcm)},
        {"compressed", wav(2, 1, 8000, 16, pcm)},
        {"rate 0", wav(1, 1, 0, 16, pcm)},
        {"no data", no_data},
        {"short fmt", std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22)},
    };
    for (const auto& [name, file] : bad) {
        std::string err;
        EXPECT_FALSE(decode_wav(file, &err)) << name;
        EXPECT_FALSE(err.empty()) << name;
    }
}

TEST(OggDecoder, DecodesVorbisCloseToTheOriginal) {
    for (int channels : {1, 2}) {
        AudioSample src = tone(44100, channels, 22050);
        const std::string ogg = testing_support::encode_ogg_vorbis(src);
        ASSERT_FALSE(ogg.empty());
        std::string err;
        auto got = decode_audio(ogg, &err);  // told apart from WAV by its first bytes
        ASSERT_TRUE(got) << err;
        EXPECT_EQ(got->channels, channels);
        EXPECT_EQ(got->sample_rate, 44100);
        // 22050 frames do not fill a whole number of codec blocks, so equality shows that the
        // padding at the end is cut off.
        EXPECT_EQ(got->frames(), src.frames());
        double err_sum = 0.0, sig_sum = 0.0;
        for (std::size_t i = 0; i < src.pcm.size(); ++i) {
            const double d = static_cast<double>(got->pcm[i]) - src.pcm[i];
            err_sum += d * d;
            // Dividing by the signal's own energy makes the limit independent of how loud the tone
            // is.
            sig_sum += static_cast<double>(src.pcm[i]) * src.pcm[i];
        }
        EXPECT_LT(err_sum / sig_sum, 0.01) << channels << " channels";  // better than 20 dB
    }
    std::string err;
    // The first four bytes are those of a real Ogg page, so the failure has to come from reading
    // further.
    EXPECT_FALSE(decode_ogg_vorbis("OggS not really", &err));
    EXPECT_FALSE(err.empty());
}

TEST(AudioResource, SoundsComeThroughTheResourceLayerSoAPackReplacesThem) {
    testing_support::TempDir game;
    ASSERT_TRUE(make_dirs(path_join(game.path(), "assets/sfx")));
    ASSERT_TRUE(
        write_file_atomic(game.file("assets/sfx/eat.wav"), encode_wav16(tone(8000, 1, 100))));
    // This file exists but holds no audio, unlike none.wav below, which is absent. Both must fail
    // with a reason.
    ASSERT_TRUE(write_file_atomic(game.file("assets/sfx/bad.wav"), "not a sound"));
    ASSERT_TRUE(res::start(game.path()));
    auto packaged = load_audio_resource("assets/sfx/eat.wav");
    ASSERT_TRUE(packaged);
    EXPECT_EQ(packaged->frames(), 100);

    const std::string pack = game.file("patch.pck");
    ASSERT_TRUE(
        write_file_atomic(pack, testing_support::ZipBuilder()
                                    .add("assets/sfx/eat.wav", encode_wav16(tone(8000, 2, 300)))
                                    .build()));
    // The pack holds a sound at the same path with other dimensions, 300 stereo frames against 100
    // mono ones, so the next load shows which file was read.
    ASSERT_TRUE(res::mount_pack(pack));
    auto patched = load_audio_resource("assets/sfx/eat.wav");
    ASSERT_TRUE(patched);
    EXPECT_EQ(patched->frames(), 300);
    EXPECT_EQ(patched->channels, 2);

    std::string why;
    EXPECT_FALSE(load_audio_resource("assets/sfx/none.wav", &why));
    EXPECT_NE(why.find("assets/sfx/none.wav"), std::string::npos);
    // Cleared so that the text checked below can only come from the second failure.
    why.clear();
    EXPECT_FALSE(load_audio_resource("assets/sfx/bad.wav", &why));
    EXPECT_FALSE(why.empty());
    // The resource layer is shared by the whole process, so it is stopped here before another test
    // needs it.
    res::stop();
}

}  // namespace
}  // namespace zibble
