// midigen: turns a note list into a Standard MIDI File (format 1, 480 ticks per quarter).
//
//   midigen <tune.txt> <out.mid>
//
// Note-list format (words separated by white space; a word starting with "#" opens a comment
// to the line end):
//   tempo <bpm>            beats per minute (quarter notes)
//   bars <n>               length of the piece in 4/4 bars; every track's pattern repeats to
//                          fill it and is cut at the end, so the piece loops seamlessly
//   track <name> ch=<1-16> prog=<1-128> vol=<0-127> [pan=<0-127>] [vel=<1-127>] [shift=<semitones>]
//     ... events ...
//   end
// Events: a note C4/4 (name A-G, optional # or b, octave; /length as 1 2 4 8 16 32, a "." after
// the length makes it dotted, "t" before the length makes a triplet: C4/t8), a rest r/4, a chord
// [C4,E4,G4]/2, a drum key by number 36/8 (use ch=10), and v=<velocity> to change the loudness
// of the following notes. Program numbers are General MIDI, counted from 1.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPpq = 480;

struct Note {
  int start, length, key, velocity;
};
struct Track {
  std::string name;
  int channel = 0, program = 0, volume = 100, pan = 64, velocity = 90, shift = 0;
  std::vector<Note> notes;  // one pass of the pattern
  int patternLength = 0;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  std::cerr << file << ":" << line << ": " << what << "\n";
  std::exit(1);
}

int Length(const std::string& s, const std::string& file, int line) {
  bool triplet = !s.empty() && s[0] == 't';
  std::string d = triplet ? s.substr(1) : s;
  bool dotted = !d.empty() && d.back() == '.';
  if (dotted) d.pop_back();
  int den = std::atoi(d.c_str());
  if (den != 1 && den != 2 && den != 4 && den != 8 && den != 16 && den != 32) Fail(file, line, "bad length /" + s);
  int t = kPpq * 4 / den;
  if (dotted) t += t / 2;
  if (triplet) t = t * 2 / 3;
  return t;
}

int Key(const std::string& s, const std::string& file, int line) {
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) return std::atoi(s.c_str());
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.empty() || s[0] < 'A' || s[0] > 'G') Fail(file, line, "bad note " + s);
  int k = base[s[0] - 'A'];
  size_t i = 1;
  if (i < s.size() && s[i] == '#') ++k, ++i;
  else if (i < s.size() && s[i] == 'b') --k, ++i;
  if (i >= s.size()) Fail(file, line, "note without octave " + s);
  int octave = std::atoi(s.c_str() + i);
  return (octave + 1) * 12 + k;
}

void PutVar(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = uint8_t(v & 0x7F);
  while (v >>= 7) tmp[n++] = uint8_t((v & 0x7F) | 0x80);
  while (n) b.push_back(tmp[--n]);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

struct Event {
  int tick, order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(id, id + 4);
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<uint8_t> TrackBytes(std::vector<Event> ev, int endTick) {
  std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> d;
  int now = 0;
  for (const Event& e : ev) {
    PutVar(d, uint32_t(e.tick - now));
    now = e.tick;
    d.insert(d.end(), e.bytes.begin(), e.bytes.end());
  }
  PutVar(d, uint32_t(endTick - now));
  d.insert(d.end(), {0xFF, 0x2F, 0x00});
  return Chunk("MTrk", d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: midigen <tune.txt> <out.mid>\n";
    return 2;
  }
  std::string file = argv[1];
  std::ifstream in(file);
  if (!in) Fail(file, 0, "cannot read");
  int tempo = 120, bars = 0;
  std::vector<Track> tracks;
  Track* cur = nullptr;
  int pos = 0, velocity = 90;
  std::string lineText;
  int line = 0;
  while (std::getline(in, lineText)) {
    ++line;
    for (size_t h = 0; h < lineText.size(); ++h)  // a word starting with "#" opens a comment
      if (lineText[h] == '#' && (h == 0 || std::isspace(static_cast<unsigned char>(lineText[h - 1])))) {
        lineText.resize(h);
        break;
      }
    std::istringstream ws(lineText);
    std::string w;
    while (ws >> w) {
      if (!cur) {
        if (w == "tempo") ws >> tempo;
        else if (w == "bars") ws >> bars;
        else if (w == "track") {
          tracks.emplace_back();
          cur = &tracks.back();
          ws >> cur->name;
          std::string opt;
          while (ws >> opt) {
            size_t eq = opt.find('=');
            if (eq == std::string::npos) Fail(file, line, "bad track option " + opt);
            std::string k = opt.substr(0, eq);
            int v = std::atoi(opt.c_str() + eq + 1);
            if (k == "ch") cur->channel = v - 1;
            else if (k == "prog") cur->program = v - 1;
            else if (k == "vol") cur->volume = v;
            else if (k == "pan") cur->pan = v;
            else if (k == "vel") cur->velocity = v;
            else if (k == "shift") cur->shift = v;
            else Fail(file, line, "unknown track option " + k);
          }
          if (cur->channel < 0 || cur->channel > 15 || cur->program < 0 || cur->program > 127)
            Fail(file, line, "channel or program out of range");
          pos = 0;
          velocity = cur->velocity;
        } else Fail(file, line, "unknown word " + w);
        continue;
      }
      if (w == "end") {
        cur->patternLength = pos;
        cur = nullptr;
        continue;
      }
      if (w.rfind("v=", 0) == 0) {
        velocity = std::atoi(w.c_str() + 2);
        continue;
      }
      size_t slash = w.rfind('/');
      if (slash == std::string::npos) Fail(file, line, "event without length: " + w);
      int len = Length(w.substr(slash + 1), file, line);
      std::string what = w.substr(0, slash);
      if (what != "r") {
        std::vector<std::string> keys;
        if (what.front() == '[' && what.back() == ']') {
          std::string inner = what.substr(1, what.size() - 2);
          std::stringstream ks(inner);
          std::string k;
          while (std::getline(ks, k, ',')) keys.push_back(k);
        } else keys.push_back(what);
        for (const std::string& k : keys) {
          int key = Key(k, file, line) + (cur->channel == 9 ? 0 : cur->shift);
          if (key < 0 || key > 127) Fail(file, line, "note out of range " + k);
          // Notes sound slightly shorter than their value so repeated notes re-strike.
          cur->notes.push_back({pos, std::max(1, len - len / 16), key, velocity});
        }
      }
      pos += len;
    }
  }
  if (cur) Fail(file, line, "track " + cur->name + " has no end");
  if (bars <= 0 || tracks.empty()) Fail(file, line, "a tune needs bars and at least one track");
  int endTick = bars * 4 * kPpq;

  std::vector<uint8_t> smf;
  std::vector<uint8_t> header = {0, 1};  // format 1
  header.push_back(uint8_t((tracks.size() + 1) >> 8));
  header.push_back(uint8_t(tracks.size() + 1));
  header.push_back(uint8_t(kPpq >> 8));
  header.push_back(uint8_t(kPpq & 0xFF));
  auto h = Chunk("MThd", header);
  smf.insert(smf.end(), h.begin(), h.end());

  {  // Conductor track: tempo and 4/4.
    uint32_t us = uint32_t(60000000 / tempo);
    std::vector<Event> ev;
    ev.push_back({0, 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
    ev.push_back({0, 1, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});
    auto t = TrackBytes(ev, endTick);
    smf.insert(smf.end(), t.begin(), t.end());
  }
  for (const Track& tr : tracks) {
    if (tr.patternLength <= 0) Fail(file, line, "track " + tr.name + " is empty");
    std::vector<Event> ev;
    uint8_t ch = uint8_t(tr.channel);
    std::vector<uint8_t> name = {0xFF, 0x03, uint8_t(tr.name.size())};
    name.insert(name.end(), tr.name.begin(), tr.name.end());
    ev.push_back({0, 0, name});
    if (tr.channel != 9) ev.push_back({0, 1, {uint8_t(0xC0 | ch), uint8_t(tr.program)}});
    ev.push_back({0, 2, {uint8_t(0xB0 | ch), 7, uint8_t(tr.volume)}});
    ev.push_back({0, 3, {uint8_t(0xB0 | ch), 10, uint8_t(tr.pan)}});
    for (int base = 0; base < endTick; base += tr.patternLength)
      for (const Note& n : tr.notes) {
        int on = base + n.start;
        if (on >= endTick) continue;
        int off = std::min(on + n.length, endTick);
        ev.push_back({on, 5, {uint8_t(0x90 | ch), uint8_t(n.key), uint8_t(n.velocity)}});
        ev.push_back({off, 4, {uint8_t(0x80 | ch), uint8_t(n.key), 0}});
      }
    auto t = TrackBytes(ev, endTick);
    smf.insert(smf.end(), t.begin(), t.end());
  }
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(smf.data(), 1, smf.size(), f) != smf.size()) {
    std::cerr << "midigen: cannot write " << argv[2] << "\n";
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  return 0;
}
