// The line each benchmark prints for the table of scripts/bench, beside its own report:
//   table-row <TAB> benchmark <TAB> ours <TAB> peer <TAB> ratio <TAB> target
// The ratio is ours over the peer's figure; the target says which way it must lie.
#pragma once

#include <cstdio>
#include <string>

// A figure with its unit, such as "12.3 ms".
inline std::string Figure(double value, const char* unit, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
    return text;
}

inline void TableRow(const std::string& benchmark, const std::string& ours, const std::string& peer, double ratio,
                     const char* target) {
    std::printf("table-row\t%s\t%s\t%s\t%.2f\t%s\n", benchmark.c_str(), ours.c_str(), peer.c_str(), ratio, target);
    std::fflush(stdout);
}
