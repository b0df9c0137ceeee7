#pragma once

// Ranges of thirds (or of any whole numbers), asked whether any of them overlaps a given range.
// Once prepared, the ranges are in order of their start, each with the furthest end reached so far:
// a range overlaps one of them exactly when the last that starts no later than its end reaches past
// its start. Both ends are inclusive.

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <vector>

namespace zr {

class Spans {
public:
    void add(qint64 start, qint64 end) { m_spans.push_back({start, end}); }

    void prepare() {
        std::sort(m_spans.begin(), m_spans.end());
        qint64 reach = std::numeric_limits<qint64>::min();
        for (Span& s : m_spans) {
            reach = std::max(reach, s.end);
            s.end = reach;
        }
    }

    bool overlaps(qint64 first, qint64 last) const {
        const auto after = std::upper_bound(m_spans.begin(), m_spans.end(), last,
                                            [](qint64 v, const Span& s) { return v < s.start; });
        return after != m_spans.begin() && std::prev(after)->end >= first;
    }

private:
    struct Span {
        qint64 start;
        qint64 end;
        friend bool operator<(const Span& x, const Span& y) {
            return x.start != y.start ? x.start < y.start : x.end < y.end;
        }
    };
    std::vector<Span> m_spans;
};

} // namespace zr
