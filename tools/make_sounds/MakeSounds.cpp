// make_sounds synthesises the sample data set's sound effects and music into a game folder: engines,
// guns, explosions, fire, water, the coast's ambient loops, seagulls and wind, music loops and the
// interface sounds, all made here from oscillators, noise and envelopes. Usage: make_sounds <game folder>
#include "platform/ByteWriter.h"
#include "tools/common/WaveEncoding.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A deterministic noise source, so every build writes the same files.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
    double Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_state;
};

// One-pole low-pass filter.
class LowPass {
public:
    LowPass(double cutoff, int rate) : m_a(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}
    double operator()(double x) { return m_y += m_a * (x - m_y); }

private:
    double m_a;
    double m_y = 0;
};

struct Signal {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    // Interleaved samples in -1..1.
    std::vector<double> samples;
};

bool WriteWave(const std::filesystem::path& path, const Signal& signal) {
    ByteWriter data;
    for (double s : signal.samples) {
        s = std::max(-1.0, std::min(1.0, s));
        if (signal.bits == 8)
            data.WriteU8(static_cast<uint8_t>(std::lround(s * 127.0) + 128));
        else
            data.WriteU16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0))));
    }
    std::filesystem::create_directories(path.parent_path());
    return tools::WriteWave(path.string(), signal.rate, signal.channels, signal.bits, data.Bytes());
}

// A mono signal of the given length from a function of time in seconds.
Signal Mono(double seconds, const std::function<double(double)>& f, int rate = 22050) {
    Signal s;
    s.rate = rate;
    size_t n = static_cast<size_t>(seconds * rate);
    s.samples.resize(n);
    for (size_t i = 0; i < n; ++i)
        s.samples[i] = f(static_cast<double>(i) / rate);
    return s;
}

double Envelope(double t, double attack, double length) {
    if (t < attack)
        return t / attack;
    return std::max(0.0, 1.0 - (t - attack) / (length - attack));
}

// A looping engine: a pulse train at the firing rate with harmonics and filtered noise. The firing rate
// divides the loop length, so the loop joins without a click.
Signal Engine(double loopSeconds, double firing, double rough, uint32_t seed) {
    Noise noise(seed);
    LowPass body(firing * 4, 22050);
    double cycles = std::round(firing * loopSeconds);
    double f = cycles / loopSeconds;
    return Mono(loopSeconds, [=, &noise, &body](double t) mutable {
        double phase = std::fmod(t * f, 1.0);
        double pulse = std::exp(-phase * 9.0) - 0.2;
        double hum = 0.35 * std::sin(2 * kPi * f * 2 * t) + 0.2 * std::sin(2 * kPi * f * 3 * t);
        return 0.45 * (pulse + hum) + rough * body(noise.Next());
    });
}

// A diving airplane's siren: a wailing tone whose pitch climbs by up to 35 % and falls back twice over the
// loop. The phase is the integral of that pitch; with pitch x loop x 1.175 whole cycles the loop joins
// without a click.
Signal Siren(double loopSeconds, double pitch) {
    return Mono(loopSeconds, [=](double t) {
        double w = 4 * kPi / loopSeconds;
        double phase = pitch * (t + 0.175 * (t - std::sin(w * t) / w));
        return 0.4 * std::sin(2 * kPi * phase) + 0.15 * std::sin(4 * kPi * phase);
    });
}

// A shot: a noise burst with a falling body tone.
Signal Shot(double seconds, double tone, double decay, double noiseShare, uint32_t seed) {
    Noise noise(seed);
    LowPass crack(4000, 22050);
    return Mono(seconds, [=, &noise, &crack](double t) mutable {
        double env = std::exp(-t * decay);
        double body = std::sin(2 * kPi * tone * t * (1.0 - 0.4 * t / seconds));
        return 0.9 * env * (noiseShare * crack(noise.Next()) + (1 - noiseShare) * body);
    });
}

Signal Explosion(double seconds, double cutoff, uint32_t seed) {
    Noise noise(seed);
    LowPass rumble(cutoff, 22050), deep(cutoff / 4, 22050);
    return Mono(seconds, [=, &noise, &rumble, &deep](double t) mutable {
        double env = std::min(1.0, t * 200.0) * std::exp(-t * 3.0 / seconds);
        double n = noise.Next();
        return env * (1.1 * rumble(n) + 1.7 * deep(n));
    });
}

// Water: filtered noise swelling in slow waves; whole swells per loop.
Signal Water(double seconds, uint32_t seed) {
    Noise noise(seed);
    LowPass hiss(1200, 22050);
    return Mono(seconds, [=, &noise, &hiss](double t) mutable {
        double swell = 0.55 + 0.45 * std::sin(2 * kPi * t * 2.0 / seconds);
        return 0.7 * swell * hiss(noise.Next());
    });
}

// Bubbles: short rising blips at random moments over a quiet hiss.
Signal Bubbling(double seconds, uint32_t seed) {
    Noise noise(seed);
    LowPass hiss(600, 22050);
    std::vector<std::pair<double, double>> bubbles; // start, base frequency
    Noise pick(seed + 1);
    for (double t = 0.02; t < seconds - 0.1; t += 0.04 + 0.1 * (pick.Next() + 1) * 0.5)
        bubbles.push_back({t, 300 + 250 * (pick.Next() + 1)});
    return Mono(seconds, [=, &noise, &hiss](double t) mutable {
        double v = 0.15 * hiss(noise.Next());
        for (const auto& [start, f] : bubbles) {
            double local = t - start;
            if (local < 0 || local > 0.08)
                continue;
            v += 0.35 * std::exp(-local * 40) * std::sin(2 * kPi * f * (1 + 6 * local) * local);
        }
        return v;
    });
}

// A ship's hull under strain: a low tone that wavers and grinds, swelling and dying away.
Signal Creak(double seconds, uint32_t seed) {
    Noise noise(seed);
    LowPass grit(900, 22050);
    return Mono(seconds, [=, &noise, &grit](double t) mutable {
        double f = 70 + 25 * std::sin(2 * kPi * 1.3 * t) + 10 * std::sin(2 * kPi * 7 * t);
        double phase = std::fmod(t * f, 1.0);
        double saw = 2 * phase - 1;
        double env = std::sin(kPi * t / seconds);
        return 0.5 * env * (0.7 * saw + 0.5 * grit(noise.Next()));
    });
}

// A gull's cry: a falling then rising call with harmonics and a quick vibrato, a few times over.
Signal Seagull(double seconds, double pitch, int calls) {
    return Mono(seconds, [=](double t) {
        double span = seconds / calls;
        double local = std::fmod(t, span);
        double shape = local / span;
        double f =
            pitch * (1.2 - 0.5 * shape + 0.6 * shape * shape) * (1 + 0.03 * std::sin(2 * kPi * 30 * t));
        double env = std::sin(kPi * std::min(1.0, shape * 1.15));
        return 0.35 * env *
               (std::sin(2 * kPi * f * t) + 0.4 * std::sin(4 * kPi * f * t) +
                0.2 * std::sin(6 * kPi * f * t));
    });
}

// Wind: low-passed noise in gusts, rising and falling once over the sound.
Signal Wind(double seconds, uint32_t seed) {
    Noise noise(seed);
    LowPass body(350, 22050), whistle(1400, 22050);
    return Mono(seconds, [=, &noise, &body, &whistle](double t) mutable {
        double gust = std::pow(std::sin(kPi * t / seconds), 2) * (0.8 + 0.2 * std::sin(2 * kPi * 0.7 * t));
        double n = noise.Next();
        return gust * (1.6 * body(n) + 0.3 * whistle(n));
    });
}

// Fire: a low roar of noise with crackles, whole swells per loop.
Signal Fire(double seconds, double roar, uint32_t seed) {
    Noise noise(seed), crackle(seed + 7);
    LowPass body(roar, 22050);
    return Mono(seconds, [=, &noise, &crackle, &body](double t) mutable {
        double swell = 0.75 + 0.25 * std::sin(2 * kPi * t * 3.0 / seconds);
        double pop = crackle.Next() > 0.995 ? crackle.Next() : 0.0;
        return swell * (1.4 * body(noise.Next())) + 0.6 * pop;
    });
}

// The coast while a mission runs: surf in slow swells, by day with a brighter hiss, by night deeper and
// calmer with a soft hum under it. Whole swells per loop.
Signal Coast(double seconds, bool day, uint32_t seed) {
    Noise noise(seed);
    LowPass surf(day ? 900 : 450, 22050), air(day ? 3000 : 1200, 22050);
    return Mono(seconds, [=, &noise, &surf, &air](double t) mutable {
        double swell = 0.5 + 0.5 * std::pow(std::sin(kPi * t * 3.0 / seconds), 2);
        double n = noise.Next();
        double hum = day ? 0.0 : 0.05 * std::sin(2 * kPi * 55 * t);
        return 0.55 * swell * surf(n) + (day ? 0.08 : 0.04) * air(n) + hum;
    });
}

double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Music: a chord progression with a bass line and a melody, in stereo, one bar per chord.
Signal Music(double barSeconds, const std::vector<std::vector<int>>& chords, const std::vector<int>& melody,
             double brightness) {
    Signal s;
    s.channels = 2;
    int rate = s.rate;
    size_t bars = chords.size();
    size_t n = static_cast<size_t>(barSeconds * bars * rate);
    s.samples.resize(2 * n);
    double step = barSeconds * bars / melody.size();
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        size_t bar = static_cast<size_t>(t / barSeconds) % bars;
        double inBar = std::fmod(t, barSeconds);
        double pad = 0;
        for (int note : chords[bar])
            pad += std::sin(2 * kPi * Note(note) * t) + brightness * std::sin(4 * kPi * Note(note) * t);
        pad *= 0.12 * std::min(1.0, inBar * 8) * std::min(1.0, (barSeconds - inBar) * 8);
        double bass = 0.3 * std::sin(2 * kPi * Note(chords[bar][0] - 12) * t) * std::exp(-inBar * 2.0);
        size_t m = static_cast<size_t>(t / step) % melody.size();
        double inNote = std::fmod(t, step);
        double lead = 0;
        if (melody[m] != 0) {
            double f = Note(melody[m]);
            lead = 0.22 * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(6 * kPi * f * t)) *
                   std::min(1.0, inNote * 40) * std::exp(-inNote * 3.0) * std::min(1.0, (step - inNote) * 40);
        }
        s.samples[2 * i] = pad + bass + 0.8 * lead;
        s.samples[2 * i + 1] = pad + bass * 0.9 + 1.1 * lead;
    }
    return s;
}

// A short tune of notes (0 = rest) with a decaying tone each.
Signal Jingle(const std::vector<int>& notes, double noteSeconds, double decay) {
    return Mono(noteSeconds * notes.size() + 0.5, [=](double t) {
        size_t k = static_cast<size_t>(t / noteSeconds);
        double v = 0;
        for (size_t back = 0; back < 3 && back <= k; ++back) {
            size_t index = k - back;
            if (index >= notes.size() || notes[index] == 0)
                continue;
            double local = t - index * noteSeconds;
            double f = Note(notes[index]);
            v += 0.35 * std::exp(-local * decay) *
                 (std::sin(2 * kPi * f * t) + 0.4 * std::sin(4 * kPi * f * t));
        }
        return v;
    });
}

struct SoundFile {
    const char* name;
    std::function<Signal()> make;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <game folder>\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    const std::vector<int> major = {0, 4, 7}, minor = {0, 3, 7};
    auto chord = [](const std::vector<int>& shape, int tonic) {
        std::vector<int> notes;
        for (int n : shape)
            notes.push_back(n + tonic);
        return notes;
    };
    const std::vector<SoundFile> files = {
        // Interface. The click is an 8-bit file, as some of the interface sounds are.
        {"Sounds/click.wav",
         [] {
             Signal s = Mono(
                 0.05, [](double t) { return 0.8 * std::exp(-t * 120) * std::sin(2 * kPi * 1800 * t); },
                 11025);
             s.bits = 8;
             return s;
         }},
        {"Sounds/rollover.wav",
         [] {
             return Mono(0.08, [](double t) {
                 return 0.4 * Envelope(t, 0.005, 0.08) * std::sin(2 * kPi * 1200 * t);
             });
         }},
        {"Sounds/InterfaceBang.wav", [] { return Shot(0.6, 90, 7, 0.5, 3); }},
        {"Sounds/UI Music.wav",
         [&] {
             return Music(2.0, {chord(major, -9), chord(minor, -5), chord(major, -7), chord(major, -2)},
                          {3, 0, 7, 5, 3, 0, 2, 3, 5, 0, 3, 2, 0, -2, 0, 0}, 0.3);
         }},
        {"Sounds/ScoreScreenMusic.wav",
         [&] {
             return Music(1.5, {chord(major, -9), chord(major, -4), chord(major, -2), chord(major, -9)},
                          {3, 7, 10, 7, 8, 12, 10, 7, 5, 8, 7, 3, 3, 0, 3, 0}, 0.5);
         }},
        {"Sounds/WarMap Loop.wav",
         [&] {
             return Music(3.0, {chord(minor, -12), chord(minor, -7), chord(major, -8), chord(minor, -12)},
                          {0, 0, 3, 0, 2, 0, -2, 0}, 0.2);
         }},
        {"Sounds/Celebration.wav",
         [&] {
             return Music(1.0,
                          {chord(major, -9), chord(major, -4), chord(major, -2), chord(major, -9),
                           chord(major, -4), chord(major, -2), chord(major, -9), chord(major, -9)},
                          {3, 7, 10, 15, 12, 10, 15, 0}, 0.6);
         }},
        {"Sounds/WarMap.wav",
         [] {
             return Jingle({-2, 3, 7}, 0.15, 6);
         }},
        {"Sounds/WarMap Explode.wav", [] { return Explosion(2.0, 500, 21); }},
        {"Sounds/MissionComplete.wav",
         [] {
             return Jingle({3, 7, 10, 15, 0, 15, 15}, 0.25, 3);
         }},
        {"Sounds/MissionFailed.wav",
         [] {
             return Jingle({10, 7, 3, -2, 0, -5}, 0.35, 2);
         }},
        {"Sounds/NewspaperSplash.wav", [] { return Shot(1.5, 60, 3, 0.7, 5); }},
        {"Sounds/DateSplash1.wav", [] { return Shot(0.7, 140, 9, 0.4, 6); }},
        {"Sounds/DateSplash2.wav", [] { return Shot(0.7, 120, 9, 0.4, 7); }},
        {"Sounds/DateSplash3.wav", [] { return Shot(0.9, 100, 7, 0.4, 8); }},
        // Engines: whole loops.
        {"Sounds/Engines/PropEngine.wav", [] { return Engine(2.0, 38, 0.25, 11); }},
        {"Sounds/Engines/HeavyPropEngine.wav", [] { return Engine(2.0, 22, 0.35, 12); }},
        {"Sounds/Engines/PulseJet.wav", [] { return Engine(2.0, 47, 0.15, 13); }},
        {"Sounds/Engines/BoatEngine.wav", [] { return Engine(2.0, 16, 0.3, 14); }},
        {"Sounds/Engines/ShipEngine.wav", [] { return Engine(3.0, 7, 0.4, 15); }},
        {"Sounds/Engines/TankEngine.wav", [] { return Engine(2.0, 12, 0.5, 16); }},
        {"Sounds/Engines/Rumble.wav", [] { return Engine(2.0, 5, 0.8, 17); }},
        {"Sounds/Engines/Sputter.wav", [] { return Engine(2.0, 9, 0.9, 18); }},
        {"Sounds/Engines/DiveSiren.wav", [] { return Siren(2.0, 500); }},
        // Guns.
        {"Sounds/Guns/MachineGun.wav", [] { return Shot(0.18, 300, 30, 0.8, 31); }},
        {"Sounds/Guns/HeavyMachineGun.wav", [] { return Shot(0.25, 180, 20, 0.7, 32); }},
        {"Sounds/Guns/Rifle.wav", [] { return Shot(0.3, 400, 18, 0.85, 33); }},
        {"Sounds/Guns/Cannon.wav", [] { return Shot(0.8, 90, 6, 0.6, 34); }},
        {"Sounds/Guns/Artillery.wav", [] { return Shot(1.4, 55, 3.5, 0.55, 35); }},
        {"Sounds/Guns/Flak.wav", [] { return Shot(0.6, 120, 8, 0.7, 36); }},
        {"Sounds/Guns/Bazooka.wav", [] { return Shot(0.9, 200, 4, 0.9, 37); }},
        {"Sounds/Guns/Mortar.wav", [] { return Shot(0.7, 150, 8, 0.5, 38); }},
        {"Sounds/Guns/Reload.wav",
         [] {
             Noise n(39);
             return Mono(0.5, [&n](double t) {
                 double a = std::exp(-t * 60) + (t > 0.3 ? std::exp(-(t - 0.3) * 60) : 0);
                 return 0.6 * a * n.Next();
             });
         }},
        {"Sounds/Guns/BeltRattle.wav",
         [] {
             Noise n(40);
             return Mono(0.12, [&n](double t) {
                 double a = std::exp(-std::fmod(t, 0.03) * 200);
                 return 0.25 * a * n.Next();
             });
         }},
        {"Sounds/Guns/EmptyClick.wav",
         [] {
             return Mono(0.08,
                         [](double t) { return 0.5 * std::exp(-t * 120) * std::sin(2 * kPi * 1800 * t); });
         }},
        {"Sounds/Guns/ShellCasing.wav",
         [] {
             return Mono(0.3,
                         [](double t) { return 0.3 * std::exp(-t * 25) * std::sin(2 * kPi * 3100 * t); });
         }},
        {"Sounds/Guns/BombWhistle.wav",
         [] {
             return Mono(2.5, [](double t) {
                 double f = 1600 - 500 * t;
                 return 0.3 * std::min(1.0, t * 4) * std::sin(2 * kPi * f * t);
             });
         }},
        // Explosions, impacts and water.
        {"Sounds/Explosions/ExplosionSmall.wav", [] { return Explosion(1.2, 1500, 41); }},
        {"Sounds/Explosions/ExplosionLarge.wav", [] { return Explosion(3.0, 700, 42); }},
        {"Sounds/Explosions/ExplosionWater.wav", [] { return Explosion(2.0, 2500, 43); }},
        {"Sounds/Explosions/ImpactGround.wav", [] { return Explosion(0.4, 900, 44); }},
        {"Sounds/Explosions/ImpactMetal.wav",
         [] {
             return Mono(0.6, [](double t) {
                 return 0.5 * std::exp(-t * 9) * (std::sin(2 * kPi * 730 * t) + std::sin(2 * kPi * 1130 * t));
             });
         }},
        {"Sounds/Explosions/Ricochet.wav",
         [] {
             return Mono(0.5, [](double t) {
                 return 0.4 * std::exp(-t * 6) * std::sin(2 * kPi * (2600 - 1800 * t) * t);
             });
         }},
        {"Sounds/Water/Splash.wav", [] { return Explosion(0.9, 3500, 51); }},
        {"Sounds/Water/Waves.wav", [] { return Water(8.0, 52); }},
        {"Sounds/Water/Wake.wav", [] { return Water(4.0, 53); }},
        {"Sounds/Water/Bubbling.wav", [] { return Bubbling(4.0, 54); }},
        {"Sounds/Water/Creak.wav", [] { return Creak(1.4, 55); }},
        {"Sounds/Explosions/ImpactFlesh.wav",
         [] {
             Noise n(46);
             LowPass thud(300, 22050);
             return Mono(0.3, [&n, &thud](double t) {
                 return std::exp(-t * 18) * (0.8 * std::sin(2 * kPi * 110 * t) + 1.5 * thud(n.Next()));
             });
         }},
        // Soldiers: a scream falling away, and a body reaching the ground after a shot (soft) or thrown by
        // a blast (hard).
        {"Sounds/Infantry/Scream.wav",
         [] {
             Noise n(71);
             return Mono(0.9, [&n](double t) {
                 double f = 520 - 260 * t + 25 * std::sin(2 * kPi * 7 * t);
                 double voice = std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * 2 * f * t);
                 return 0.45 * Envelope(t, 0.04, 0.9) * (voice + 0.3 * n.Next());
             });
         }},
        {"Sounds/Infantry/SoftThud.wav",
         [] {
             Noise n(72);
             LowPass thud(220, 22050);
             return Mono(0.35, [&n, &thud](double t) { return 2.2 * std::exp(-t * 22) * thud(n.Next()); });
         }},
        {"Sounds/Infantry/HardThud.wav",
         [] {
             Noise n(73);
             LowPass thud(500, 22050);
             return Mono(0.5, [&n, &thud](double t) {
                 return std::exp(-t * 14) * (0.6 * std::sin(2 * kPi * 70 * t) + 2.0 * thud(n.Next()));
             });
         }},
        {"Sounds/Explosions/FireLoop.wav", [] { return Fire(3.0, 700, 47); }},
        {"Sounds/Explosions/FireLarge.wav", [] { return Fire(4.0, 400, 48); }},
        // The coast: seagulls, wind and the streamed day and night loops.
        {"Sounds/Seagull1.wav", [] { return Seagull(1.2, 1500, 2); }},
        {"Sounds/Seagull2.wav", [] { return Seagull(1.6, 1250, 3); }},
        {"Sounds/Wind.wav", [] { return Wind(6.0, 61); }},
        {"Sounds/AmbientDay.wav", [] { return Coast(12.0, true, 62); }},
        {"Sounds/AmbientNight.wav", [] { return Coast(12.0, false, 63); }},
    };
    for (const SoundFile& file : files) {
        if (!WriteWave(root / file.name, file.make())) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", (root / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
