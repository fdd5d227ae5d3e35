// The kind of audio told from a file's first bytes: a table of heads, whole,
// short and cut, against the kind and the count of channels; and the length
// of Ogg Vorbis told from its last page, against the bytes that end a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soundfile.h"

namespace {

// An Ogg page's head: "OggS", 22 bytes of version, flags, position, serial
// number, sequence number and checksum, the count of segments, then the
// table of segment lengths.
std::string page(const std::vector<int> &segments)
{
    std::string head = "OggS" + std::string(22, '\0');
    head += (char)segments.size();
    for (int length : segments)
        head += (char)length;
    return head;
}

// The first packet of Ogg Vorbis, as far as its count of channels and a
// little more.
std::string vorbis(int channels)
{
    return std::string("\x01vorbis") + std::string(4, '\0') + (char)channels
         + std::string("\x40\x1f\0\0", 4);
}

struct head {
    const char *label;
    std::string bytes;
    soundkind kind;
    int channels;
};

TEST(SoundFile, TheKindIsToldFromTheFirstBytes)
{
    const std::string id = vorbis(1) + std::string(14, '\0'); // 30 bytes
    const std::string rest(3000, 'x');
    const std::vector<head> cases = {
        {"nothing", "", emptyfile, 0},
        {"mono Vorbis", page({30, 255, 100}) + id + rest, oggvorbis, 1},
        {"stereo Vorbis", page({30}) + vorbis(2), oggvorbis, 2},
        {"six channels", page({30}) + vorbis(6), oggvorbis, 6},
        {"no channel", page({30}) + vorbis(0), oggvorbis, 0},
        {"255 channels", page({30}) + vorbis(255), oggvorbis, 255},
        {"Vorbis packet over two full segments", page({255, 255, 4}) + vorbis(2), oggvorbis, 2},
        {"Vorbis packet going on in the next page", page({255}) + vorbis(1), oggvorbis, 1},
        {"Vorbis after a segment table of 255", page(std::vector<int>(255, 255)) + vorbis(2),
         oggvorbis, 2},
        {"Vorbis head cut at the channel count", page({30}) + vorbis(1).substr(0, 11), otherkind, 0},
        {"Vorbis head just long enough", page({30}) + vorbis(1).substr(0, 12), oggvorbis, 1},
        {"first packet shorter than its head", page({11, 30}) + vorbis(2), otherkind, 0},
        {"first packet empty", page({0, 30}) + vorbis(2), otherkind, 0},
        {"no segment", page({}) + vorbis(2), otherkind, 0},
        {"page header cut", page({30}).substr(0, 26), otherkind, 0},
        {"segment table cut", page({30, 30, 30}).substr(0, 28), otherkind, 0},
        {"capture pattern alone", "OggS", otherkind, 0},
        {"Vorbis comment packet first", page({30}) + "\x03vorbis" + std::string(23, '\0'),
         otherkind, 0},
        {"Opus", page({19}) + "OpusHead\x01\x01\x38\x01" + std::string(7, '\0'), oggopus, 0},
        {"Opus head cut", page({19}) + "OpusHea", otherkind, 0},
        {"Ogg FLAC", page({51}) + "\x7f" "FLAC\x01" + std::string(45, '\0'), oggflac, 0},
        {"Ogg Speex", page({80}) + "Speex   1.2" + std::string(69, '\0'), oggspeex, 0},
        {"Speex without its blanks", page({80}) + "Speex1.2" + std::string(72, '\0'), otherkind, 0},
        {"Ogg Theora", page({42}) + "\x80theora" + std::string(35, '\0'), otherkind, 0},
        {"WAV", std::string("RIFF\x24\x06\0\0WAVEfmt ", 16), wavaudio, 0},
        {"RIFF of another kind", std::string("RIFF\x24\x06\0\0AVI LIST", 16), otherkind, 0},
        {"RIFF cut", "RIFF\x24\x06", otherkind, 0},
        {"FLAC", "fLaC\0\0\0\x22", flacaudio, 0},
        {"MP3 with an ID3 tag", "ID3\x03", mp3audio, 0},
        {"MP3 frame", "\xff\xfb\x90\x64", mp3audio, 0},
        {"MP3 frame of MPEG 2.5", "\xff\xe3", mp3audio, 0},
        {"0xFF then too few bits", "\xff\xd8\xff\xe0", otherkind, 0},
        {"0xFF alone", "\xff", otherkind, 0},
        {"text", "{\"project\": 1}", otherkind, 0},
        {"a NUL byte", std::string(1, '\0'), otherkind, 0},
    };
    for (const head &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_LE(c.bytes.size(), (size_t)headmax);
        int channels = -1;
        soundkind kind = headkind(reinterpret_cast<const unsigned char *>(c.bytes.data()),
                                  (int)c.bytes.size(), &channels);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(channels, c.channels);
    }
}

// An Ogg page whole: its header with the granule position and the serial
// number, the table of segment lengths, and the segments' bytes.
std::string wholepage(unsigned long long granule, unsigned serial,
                      const std::vector<int> &segments)
{
    std::string text = "OggS" + std::string(1, '\0') + std::string(1, '\x04');
    for (int i = 0; i < 8; i++)
        text += (char)(granule >> (8 * i));
    for (int i = 0; i < 4; i++)
        text += (char)(serial >> (8 * i));
    text += std::string(8, '\0');
    text += (char)segments.size();
    size_t body = 0;
    for (int length : segments) {
        text += (char)length;
        body += length;
    }
    return text + std::string(body, 'd');
}

// The first page of Ogg Vorbis of serial number 7 at rate samples a second.
std::string firstpage(unsigned rate)
{
    // The packet as far as its count of channels, then the rate.
    std::string id = vorbis(1).substr(0, 12);
    for (int i = 0; i < 4; i++)
        id += (char)(rate >> (8 * i));
    id += std::string(30 - id.size(), '\0');
    std::string page = wholepage(0, 7, {30});
    return page.substr(0, page.size() - 30) + id;
}

TEST(SoundFile, TheLengthIsToldFromTheLastPageOverTheSampleRate)
{
    const std::string head = firstpage(8000) + std::string(headmax, 'h');
    const std::string last = wholepage(96000, 7, {255, 255, 10});
    const struct {
        const char *label;
        std::string head; // the first bytes, headmax at most
        std::string tail; // the last bytes; "" where the head is the whole file
        int seconds;
    } cases[] = {
        {"12 seconds", head.substr(0, headmax), std::string(100, 'x') + last, 12},
        {"rounded down", head.substr(0, headmax), wholepage(84000, 7, {4}), 11},
        {"rounded up", head.substr(0, headmax), wholepage(83999, 7, {4}), 10},
        {"at 44100 a second", firstpage(44100), wholepage(44100ull * 185, 7, {200}), 185},
        {"the head the whole file", firstpage(8000) + last, "", 12},
        {"the last page the largest there is, whole", head.substr(0, headmax),
         wholepage(160000, 7, std::vector<int>(255, 255)), 20},
        {"OggS within the last page's data",
         head.substr(0, headmax), wholepage(96000, 7, {40}).substr(0, 50) + "OggS" +
         wholepage(1000000, 7, {1}).substr(4, 23) + std::string(1, '\0') + "xxx", 0},
        {"bytes after the last page", head.substr(0, headmax), last + "x", 0},
        {"the last page cut", head.substr(0, headmax), last.substr(0, last.size() - 1), 0},
        {"the last page's start not among the bytes", head.substr(0, headmax), last.substr(1),
         0},
        {"a page of another stream", head.substr(0, headmax), wholepage(96000, 8, {10}), 0},
        {"a page that finishes no packet", head.substr(0, headmax),
         wholepage(~0ull, 7, {255}), 0},
        {"a rate of 0", firstpage(0), wholepage(96000, 7, {10}), 0},
        {"not Vorbis", page({19}) + "OpusHead\x01\x01\x38\x01" + std::string(7, '\0'),
         wholepage(96000, 7, {10}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_LE(c.head.size(), (size_t)headmax);
        ASSERT_LE(c.tail.size(), (size_t)tailmax);
        EXPECT_EQ(oggseconds(reinterpret_cast<const unsigned char *>(c.head.data()),
                             (int)c.head.size(),
                             reinterpret_cast<const unsigned char *>(c.tail.data()),
                             (int)c.tail.size()),
                  c.seconds);
    }
}

} // namespace
