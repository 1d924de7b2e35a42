// A benchmark's figures and its peer's, measured in turns (the peer, then ours, again and again)
// so that a busy moment of the machine falls on both sides; each side is the median of its runs,
// printed with its spread (lowest and highest run).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct Spread {
    double median = 0, low = 0, high = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

struct Turns {
    std::vector<double> ours, peer;

    Spread Ours() const { return SpreadOf(ours); }
    Spread Peer() const { return SpreadOf(peer); }
    // Ours over the peer's, of the medians.
    double Ratio() const { return Ours().median / Peer().median; }
    // The spread of the ratios of single turns.
    Spread Ratios() const {
        std::vector<double> r;
        for (size_t i = 0; i < ours.size() && i < peer.size(); ++i) r.push_back(ours[i] / peer[i]);
        return SpreadOf(r);
    }
};

// Runs measure() of each side runs times in turns; each call gives one figure.
template <class Ours, class Peer>
Turns InTurns(int runs, Ours&& ours, Peer&& peer) {
    Turns t;
    for (int i = 0; i < runs; ++i) {
        t.peer.push_back(peer());
        t.ours.push_back(ours());
    }
    return t;
}

// A table cell: "12.3 ms (11.9-12.8)", the median with the lowest and highest run.
inline std::string Cell(const Spread& s, const char* unit, int decimals = 1) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f %s (%.*f-%.*f)", decimals, s.median, unit, decimals, s.low, decimals,
                  s.high);
    return text;
}

// The benchmark's own report line for one comparison.
inline void PrintTurns(const std::string& what, const Turns& t, const char* unit, int decimals = 1) {
    const Spread r = t.Ratios();
    std::printf("%s: ours %s, peer %s, ratio %.2f (single turns %.2f-%.2f), medians of %zu runs in turns\n",
                what.c_str(), Cell(t.Ours(), unit, decimals).c_str(), Cell(t.Peer(), unit, decimals).c_str(),
                t.Ratio(), r.low, r.high, t.ours.size());
    std::fflush(stdout);
}
