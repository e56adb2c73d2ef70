// sfxgen: synthesises the game's sound effects as 16-bit mono PCM WAV files, 22050 Hz.
//
//   sfxgen <out-SE-dir>
//
// Writes Hit1.wav, Laser1.wav, MissileEx.wav, Explosion.wav, AppearMoney.wav, GetMoney.wav.
// Noise comes from a fixed generator, so the same program writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each effect is a lambda from time and sample index to a raw amplitude. Render calls it once per
// sample in ascending order, then fades and normalises the clip; main renders the whole set into
// memory before WriteWav stores the first one. Noise, LowPass and the laser's phase are captured
// by reference and carry state from sample to sample, so the order of calls shapes the sound.
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

// Linear congruential generator that relies on 32-bit wraparound. The weak low 8 bits are dropped,
// and the remaining 24 map to -1 up to just below 1. Instances share one starting state, so each
// repeats the same sequence.
struct Noise {
  uint32_t s = 22222;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
  }
};

// One-pole low-pass filter.
struct LowPass {
  float y = 0;
  float Run(float x, float cutoff) {
    // For a positive cutoff a lies between 0 and 1, so y moves toward x without overshoot: 3000 Hz
    // gives about 0.57, 180 Hz about 0.05. Low cutoffs therefore shrink noise strongly, which the
    // callers offset with gains such as 6 or 8.
    float a = 1.0f - std::exp(-2.0f * kPi * cutoff / float(kRate));
    y += a * (x - y);
    return y;
  }
};

// The sample count truncates: 0.25 s gives 5512. Because of the final scaling, only the relative
// levels inside f matter.
std::vector<float> Render(float seconds, const std::function<float(float, int)>& f) {
  std::vector<float> s(size_t(seconds * float(kRate)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = f(float(i) / float(kRate), int(i));
  // Short fade at both ends against clicks, then normalise to -1 dB.
  size_t fade = kRate / 200;
  for (size_t i = 0; i < fade && i < s.size(); ++i) {
    s[i] *= float(i) / float(fade);
    s[s.size() - 1 - i] *= float(i) / float(fade);
  }
  // The small floor keeps a silent clip from dividing by zero.
  float peak = 1e-6f;
  for (float v : s) peak = std::fmax(peak, std::fabs(v));
  for (float& v : s) v *= 0.89f / peak;
  return s;
}

bool WriteWav(const std::string& path, const std::vector<float>& s) {
  std::vector<uint8_t> b;
  auto P32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto P16 = [&](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  uint32_t data = uint32_t(s.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 5512 samples make 11024 data bytes, 11060 here
  // and a file of 11068.
  P32(36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  P32(16);
  P16(1);
  P16(1);
  P32(kRate);
  P32(kRate * 2);
  P16(2);
  P16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  P32(data);
  // Clamping first keeps the rounded value within 16 bits; a peak of 0.89 becomes 29163.
  for (float v : s) P16(uint16_t(int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767.0f))));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first so that it runs even after a short write, and its result counts because
  // buffered bytes may fail only on the flush.
  return std::fclose(f) == 0 && ok;
}

// Linear rise to 1 at attack, then a fall to 1/e every decay seconds. With attack 0 and t from 0
// up, the division is never reached.
float Env(float t, float attack, float decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfxgen <out-SE-dir>\n");
    return 2;
  }
  std::string dir = argv[1];
  struct Effect {
    const char* file;
    std::vector<float> samples;
  };
  std::vector<Effect> effects;

  {  // A shot striking armour: a metallic clank over a noise crack.
    Noise n;
    LowPass lp;
    effects.push_back({"Hit1.wav", Render(0.25f, [&](float t, int) {
                         float ring = std::sin(2 * kPi * 870 * t) * 0.5f + std::sin(2 * kPi * 1310 * t) * 0.35f +
                                      std::sin(2 * kPi * 2170 * t) * 0.2f;
                         return ring * Env(t, 0.002f, 0.06f) + lp.Run(n.Next(), 3000) * 2.5f * Env(t, 0.001f, 0.025f);
                       })});
  }
  {  // Laser: a falling sweep with a fast vibrato and a faint octave.
    float phase = 0;
    effects.push_back({"Laser1.wav", Render(0.4f, [&](float t, int) {
                         float f = 300 + 1900 * std::exp(-t * 9) + 40 * std::sin(2 * kPi * 35 * t);
                         // Phase is summed step by step because f changes; the sweep falls from
                         // 2200 Hz toward 300.
                         phase += 2 * kPi * f / float(kRate);
                         float v = std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.15f * (std::sin(phase) > 0 ? 1.0f : -1.0f);
                         return v * Env(t, 0.005f, 0.15f);
                       })});
  }
  {  // Missile launch: a thump and a rising rush of air.
    Noise n;
    LowPass lp, thump;
    effects.push_back({"MissileEx.wav", Render(0.7f, [&](float t, int) {
                         float rush = lp.Run(n.Next(), 400 + 3500 * t) * Env(t, 0.08f, 0.25f);
                         float boom = thump.Run(n.Next(), 180) * 6 * Env(t, 0.003f, 0.08f) +
                                      std::sin(2 * kPi * (70 - 30 * t) * t) * 0.6f * Env(t, 0.003f, 0.1f);
                         return rush * 1.5f + boom;
                       })});
  }
  {  // Explosion: low rumbling noise with a long tail and a few crackles.
    Noise n, c;
    LowPass a, b, cr;
    effects.push_back({"Explosion.wav", Render(1.6f, [&](float t, int) {
                         float body = a.Run(b.Run(n.Next(), 600 - 300 * std::fmin(t, 1.0f)), 400) * 8;
                         float sub = std::sin(2 * kPi * (55 - 20 * t) * t) * 0.8f;
                         float crack = c.Next();
                         // Keeps roughly 1.5% of the samples as isolated clicks, which cr then
                         // softens.
                         crack = std::fabs(crack) > 0.985f ? crack * 1.5f : 0.0f;
                         return (body + sub) * Env(t, 0.01f, 0.45f) + cr.Run(crack, 2500) * Env(t, 0.0f, 0.3f) * 4;
                       })});
  }
  {  // Money appears: a rising three-note chime.
    effects.push_back({"AppearMoney.wav", Render(0.5f, [&](float t, int) {
                         const float notes[3] = {1046.5f, 1318.5f, 1568.0f};
                         float v = 0;
                         for (int k = 0; k < 3; ++k) {
                           // Time since this note's own start (0, 0.07 or 0.14 s); a negative
                           // value would make Env negative.
                           float st = t - 0.07f * float(k);
                           if (st < 0) continue;
                           v += (std::sin(2 * kPi * notes[k] * st) + 0.3f * std::sin(4 * kPi * notes[k] * st)) *
                                Env(st, 0.003f, 0.12f);
                         }
                         return v;
                       })});
  }
  {  // Money picked up: the classic two-step coin ding.
    effects.push_back({"GetMoney.wav", Render(0.35f, [&](float t, int) {
                         float f = t < 0.06f ? 987.8f : 1318.5f;
                         float sq = std::sin(2 * kPi * f * t) > 0 ? 0.5f : -0.5f;
                         // The second tone's envelope restarts from zero at 0.06 s, hiding the
                         // jump in pitch.
                         return (sq * 0.6f + std::sin(2 * kPi * f * t)) * (t < 0.06f ? 1.0f : Env(t - 0.06f, 0.001f, 0.09f));
                       })});
  }
  for (const Effect& e : effects)
    if (!WriteWav(dir + "/" + e.file, e.samples)) {
      std::fprintf(stderr, "sfxgen: cannot write %s/%s\n", dir.c_str(), e.file);
      return 1;
    }
  return 0;
}
