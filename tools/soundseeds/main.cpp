// soundseeds: writes the seed files of the sound-file fuzz target: a few small WAV files in
// each encoding the game's WAV reader decodes, and two small standard MIDI files.
//
//   soundseeds <out-dir>
//
// The committed seeds in tests/fuzz/seeds/sound_file/ were written by
//   build/tools/soundseeds/soundseeds tests/fuzz/seeds/sound_file
// The samples are a fixed tone, so the same program writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void P8(Bytes& b, int v) { b.push_back(uint8_t(v)); }
void P16(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void P24(Bytes& b, int v) {
  P16(b, v);
  b.push_back(uint8_t(v >> 16));
}
void P32(Bytes& b, uint32_t v) {
  P16(b, int(v & 0xFFFF));
  P16(b, int(v >> 16));
}
void PTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}
void PBe16(Bytes& b, int v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void PBe32(Bytes& b, uint32_t v) {
  PBe16(b, int(v >> 16));
  PBe16(b, int(v & 0xFFFF));
}

// Sample `i` of channel `c` of the tone, -1..1.
double Tone(int i, int c) { return 0.6 * std::sin(0.37 * i + 1.3 * c) + 0.25 * std::sin(0.051 * i); }
int Tone16(int i, int c) { return int(std::lround(Tone(i, c) * 32767.0)); }

// A RIFF chunk, padded to an even size.
void Chunk(Bytes& b, const char* tag, const Bytes& body) {
  PTag(b, tag);
  P32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
}

struct Format {
  int tag = 1;  // 1 PCM, 2 MS ADPCM, 3 float, 6 A-law, 7 mu-law, 0x11 IMA ADPCM, 0xFFFE extensible
  int channels = 1, rate = 22050, bits = 16, blockAlign = 0;
  Bytes extra;  // after cbSize; cbSize is written when `withCbSize`
  bool withCbSize = false;
};

Bytes Fmt(const Format& f) {
  Bytes b;
  P16(b, f.tag);
  P16(b, f.channels);
  P32(b, uint32_t(f.rate));
  const int align = f.blockAlign ? f.blockAlign : f.channels * f.bits / 8;
  P32(b, uint32_t(f.rate) * uint32_t(align));  // for ADPCM close enough: no reader needs it exact
  P16(b, align);
  P16(b, f.bits);
  if (f.withCbSize) {
    P16(b, int(f.extra.size()));
    b.insert(b.end(), f.extra.begin(), f.extra.end());
  }
  return b;
}

// A WAV file: "fmt ", then the chunks before the data (LIST, fact...), then "data".
Bytes Wav(const Format& f, const Bytes& data, const std::vector<std::pair<const char*, Bytes>>& before = {}) {
  Bytes body;
  PTag(body, "WAVE");
  Chunk(body, "fmt ", Fmt(f));
  for (const auto& [tag, chunk] : before) Chunk(body, tag, chunk);
  Chunk(body, "data", data);
  Bytes file;
  PTag(file, "RIFF");
  P32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes Fact(uint32_t frames) {
  Bytes b;
  P32(b, frames);
  return b;
}

Bytes Pcm(int channels, int bits, int frames) {
  Bytes d;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const int s = Tone16(i, c);
      if (bits == 8) P8(d, (s >> 8) + 128);
      else if (bits == 16) P16(d, s);
      else if (bits == 24) P24(d, s * 256);
      else P32(d, uint32_t(s) << 16);
    }
  return d;
}

Bytes Float32(int frames) {
  Bytes d;
  for (int i = 0; i < frames; ++i) {
    const float v = float(Tone(i, 0));
    uint32_t u;
    std::memcpy(&u, &v, 4);
    P32(d, u);
  }
  return d;
}

// G.711 companding of a 16-bit sample.
int ALaw(int s) {
  int sign = s < 0 ? 0 : 0x80;
  if (s < 0) s = -s - 1;
  s >>= 3;  // 13 bits
  int seg = 0;
  for (int v = s >> 5; v; v >>= 1) ++seg;
  const int mant = seg ? (s >> seg) & 0x0F : (s >> 1) & 0x0F;
  return (sign | (seg << 4) | mant) ^ 0x55;
}
int MuLaw(int s) {
  const int sign = s < 0 ? 0x80 : 0;
  if (s < 0) s = -s;
  s = std::min(s, 32635) + 0x84;
  int seg = 0;
  for (int v = s >> 8; v > 1; v >>= 1) ++seg;
  return ~(sign | (seg << 4) | ((s >> (seg + 3)) & 0x0F)) & 0xFF;
}
Bytes Companded(int (*law)(int), int frames) {
  Bytes d;
  for (int i = 0; i < frames; ++i) P8(d, law(Tone16(i, 0)));
  return d;
}

// IMA ADPCM: a header of 4 bytes per channel, then groups of 4 bytes (8 samples) per channel.
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
const int kImaStep[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                          25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                          88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                          307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                          1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                          3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                          12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
struct ImaState {
  int predictor = 0, index = 0;
  int Encode(int sample) {
    const int step = kImaStep[index];
    int diff = sample - predictor, code = 0;
    if (diff < 0) code = 8, diff = -diff;
    int delta = step >> 3;
    if (diff >= step) code |= 4, diff -= step, delta += step;
    if (diff >= step / 2) code |= 2, diff -= step / 2, delta += step / 2;
    if (diff >= step / 4) code |= 1, delta += step / 4;
    predictor = std::max(-32768, std::min(32767, predictor + (code & 8 ? -delta : delta)));
    index = std::max(0, std::min(88, index + kImaIndex[code]));
    return code;
  }
};
Bytes ImaAdpcm(int channels, int groups, int blocks, int* samplesPerBlock) {
  *samplesPerBlock = 1 + 8 * groups;
  Bytes d;
  int i = 0;
  std::vector<ImaState> st(static_cast<size_t>(channels));
  for (int block = 0; block < blocks; ++block) {
    for (int c = 0; c < channels; ++c) {
      st[size_t(c)].predictor = Tone16(i, c);
      P16(d, st[size_t(c)].predictor);
      P8(d, st[size_t(c)].index);
      P8(d, 0);
    }
    for (int g = 0; g < groups; ++g)
      for (int c = 0; c < channels; ++c)
        for (int k = 0; k < 8; k += 2) {
          const int lo = st[size_t(c)].Encode(Tone16(i + 1 + g * 8 + k, c));
          const int hi = st[size_t(c)].Encode(Tone16(i + 2 + g * 8 + k, c));
          P8(d, lo | (hi << 4));
        }
    i += *samplesPerBlock;
  }
  return d;
}

// MS ADPCM with the seven standard coefficient pairs: a 7-byte header per channel (mono
// here), then nibbles that a plain adaptive coder chose.
const int kMsCoef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
const int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
Bytes MsAdpcm(int nibbleBytes, int blocks, int* samplesPerBlock) {
  *samplesPerBlock = 2 + nibbleBytes * 2;
  Bytes d;
  int i = 0;
  for (int block = 0; block < blocks; ++block) {
    int delta = 16, s1 = Tone16(i + 1, 0), s2 = Tone16(i, 0);
    P8(d, 0);  // predictor 0: coefficients 256, 0
    P16(d, delta);
    P16(d, s1);
    P16(d, s2);
    auto encode = [&](int sample) {
      const int predicted = (s1 * kMsCoef[0][0] + s2 * kMsCoef[0][1]) / 256;
      int code = (sample - predicted) / delta;
      code = std::max(-8, std::min(7, code));
      const int decoded = std::max(-32768, std::min(32767, predicted + code * delta));
      s2 = s1;
      s1 = decoded;
      const int nibble = code & 0x0F;
      delta = std::max(16, kMsAdapt[nibble] * delta / 256);
      return nibble;
    };
    for (int k = 0; k < nibbleBytes; ++k) {
      const int hi = encode(Tone16(i + 2 + 2 * k, 0));
      const int lo = encode(Tone16(i + 3 + 2 * k, 0));
      P8(d, (hi << 4) | lo);
    }
    i += *samplesPerBlock;
  }
  return d;
}

// A standard MIDI file of the given format and tracks.
Bytes Midi(int format, int division, const std::vector<Bytes>& tracks) {
  Bytes b;
  PTag(b, "MThd");
  PBe32(b, 6);
  PBe16(b, format);
  PBe16(b, int(tracks.size()));
  PBe16(b, division);
  for (const Bytes& t : tracks) {
    PTag(b, "MTrk");
    PBe32(b, uint32_t(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

bool Write(const std::string& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "soundseeds: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundseeds <out-dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  auto wav = [&](const char* name, const Bytes& bytes) { ok = Write(dir, name, bytes) && ok; };

  // The game's own effects: 16-bit mono PCM at 22050 Hz.
  wav("pcm16-mono-22050.wav", Wav(Format{}, Pcm(1, 16, 48)));
  Format f;
  f.rate = 11025, f.bits = 8;
  wav("pcm8-mono-11025.wav", Wav(f, Pcm(1, 8, 63)));  // odd data size: a pad byte follows
  f = Format{};
  f.channels = 2, f.rate = 44100;
  Bytes info;
  PTag(info, "INFO");
  Chunk(info, "INAM", Bytes{'s', 'e', 'e', 'd', 0});
  wav("pcm16-stereo-44100-list.wav", Wav(f, Pcm(2, 16, 32), {{"LIST", info}}));
  f = Format{};
  f.bits = 24;
  wav("pcm24-mono.wav", Wav(f, Pcm(1, 24, 32)));
  f = Format{};
  f.channels = 2, f.bits = 32;
  wav("pcm32-stereo.wav", Wav(f, Pcm(2, 32, 16)));
  f = Format{};
  f.tag = 3, f.bits = 32, f.withCbSize = true;
  wav("float32-mono.wav", Wav(f, Float32(32), {{"fact", Fact(32)}}));
  f = Format{};
  f.tag = 6, f.bits = 8, f.rate = 8000, f.withCbSize = true;
  wav("alaw-mono-8000.wav", Wav(f, Companded(ALaw, 64), {{"fact", Fact(64)}}));
  f.tag = 7;
  wav("mulaw-mono-8000.wav", Wav(f, Companded(MuLaw, 64), {{"fact", Fact(64)}}));
  for (int channels : {1, 2}) {
    int perBlock = 0;
    const Bytes data = ImaAdpcm(channels, 4, 2, &perBlock);
    f = Format{};
    f.tag = 0x11, f.channels = channels, f.bits = 4, f.blockAlign = channels * (4 + 4 * 4), f.withCbSize = true;
    f.extra.clear();
    P16(f.extra, perBlock);
    wav(channels == 1 ? "ima-adpcm-mono.wav" : "ima-adpcm-stereo.wav",
        Wav(f, data, {{"fact", Fact(uint32_t(2 * perBlock))}}));
  }
  {
    int perBlock = 0;
    const Bytes data = MsAdpcm(16, 2, &perBlock);
    f = Format{};
    f.tag = 2, f.bits = 4, f.blockAlign = 7 + 16, f.withCbSize = true;
    P16(f.extra, perBlock);
    P16(f.extra, 7);
    for (const auto& pair : kMsCoef) P16(f.extra, pair[0]), P16(f.extra, pair[1]);
    wav("ms-adpcm-mono.wav", Wav(f, data, {{"fact", Fact(uint32_t(2 * perBlock))}}));
  }
  {
    // WAVE_FORMAT_EXTENSIBLE: valid bits, channel mask and the PCM sub-format's GUID.
    f = Format{};
    f.tag = 0xFFFE, f.channels = 2, f.withCbSize = true;
    P16(f.extra, 16);
    P32(f.extra, 0x3);
    for (uint8_t g : {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
      P8(f.extra, g);
    wav("extensible-pcm16-stereo.wav", Wav(f, Pcm(2, 16, 24)));
  }

  // Format 0: one track with a tempo, a text, a system-exclusive message, a program, a
  // controller, notes under running status, a pitch bend and channel pressure.
  const Bytes single = {
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                    // tempo 500000 us
      0x00, 0xFF, 0x01, 0x04, 's',  'e',  'e',  'd',               // text
      0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,              // GM system on
      0x00, 0xC0, 0x05,                                            // program 6
      0x00, 0xB0, 0x07, 0x64,                                      // volume
      0x00, 0x90, 0x3C, 0x50, 0x00, 0x40, 0x50, 0x00, 0x43, 0x50,  // a chord, running status
      0x30, 0xE0, 0x00, 0x48,                                      // pitch bend
      0x10, 0xD0, 0x30,                                            // channel pressure
      0x20, 0x80, 0x3C, 0x40, 0x00, 0x40, 0x40, 0x00, 0x43, 0x40,  // notes off
      0x00, 0xFF, 0x2F, 0x00};
  ok = Write(dir, "format0.mid", Midi(0, 96, {single})) && ok;
  // Format 1, as the game's music is written: a tempo track, a melody and a drum track, note
  // offs as note ons of velocity 0.
  const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
                       0x00, 0xFF, 0x2F, 0x00};
  const Bytes melody = {0x00, 0xFF, 0x03, 0x04, 'l',  'e',  'a',  'd',  0x00, 0xC1, 0x50, 0x00, 0xB1, 0x0A, 0x20,
                        0x00, 0x91, 0x48, 0x60, 0x83, 0x60, 0x48, 0x00, 0x00, 0x4A, 0x60, 0x83, 0x60, 0x4A, 0x00,
                        0x00, 0xFF, 0x2F, 0x00};
  const Bytes drums = {0x00, 0x99, 0x24, 0x70, 0x81, 0x70, 0x24, 0x00, 0x00, 0x26, 0x70, 0x81,
                       0x70, 0x26, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  ok = Write(dir, "format1.mid", Midi(1, 480, {tempo, melody, drums})) && ok;
  return ok ? 0 : 1;
}
