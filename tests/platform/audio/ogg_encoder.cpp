/*
 * Turns 16-bit samples into a complete Ogg Vorbis file in a string. Samples go into libvorbis in
 * blocks, the packets that come out go into an Ogg stream, and finished pages are appended to the
 * result.
 */
#include "ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>

namespace zibble::testing_support {

std::string encode_ogg_vorbis(const AudioSample& s, float quality) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // An empty string tells the caller that libvorbis refuses this rate, channel count or quality.
    if (vorbis_encode_init_vbr(&vi, s.channels, s.sample_rate, quality) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);

    auto flush_pages = [&](bool force) {
        ogg_page og;
        while ((force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) != 0) {
            out.append(reinterpret_cast<const char*>(og.header), og.header_len);
            out.append(reinterpret_cast<const char*>(og.body), og.body_len);
        }
    };
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    // Forced out so that the first audio packet starts on a fresh page, as Vorbis in Ogg requires.
    flush_pages(true);

    const long frames = static_cast<long>(s.frames());
    long done = 0;
    for (;;) {
        // For 22050 frames this gives 21 blocks of 1024, one of 546 and then 0, which ends the
        // input.
        const long n = std::min(1024L, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                for (int c = 0; c < s.channels; ++c) {
                    buf[c][i] = static_cast<float>(s.pcm[(done + i) * s.channels + c]) / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Writing zero frames marks the end of the stream. The loop below must still run once
            // more to collect the last blocks, so the exit test comes after it.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush_pages(false);
            }
        }
        if (n <= 0) break;
    }
    flush_pages(true);
    // Cleared in reverse order of setup, because the block refers to the analysis state and that
    // refers to the info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace zibble::testing_support
