/*
 * Turns SVG path data into a QPainterPath in one pass over the characters. Digits, signs and dots
 * gather in a text buffer, each finished number joins a list, and a command is carried out only
 * when the next letter or the end of the data shows that its numbers are complete. The drawing
 * helpers share the current point, the subpath's start and the last cubic control point, so
 * relative and smooth commands build on what came before. Each call of parse uses a new reader, so
 * nothing carries over between paths.
 */
#include "design/symbols/SVGPath.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace pennafor::SVGPath {

namespace {

class Reader {
public:
    QPainterPath read(QStringView data)
    {
        for (const QChar c : data) {
            const char16_t u = c.unicode();
            if (u >= u'0' && u <= u'9') {
                m_number.push_back(char(u));
            } else if (u == u'.') {
                // A second dot starts a new number, since path data may leave separators out:
                // "1.5.5" reads as 1.5 and 0.5.
                if (m_number.find('.') != std::string::npos)
                    emitNumber();
                m_number.push_back('.');
            } else if (u == u'-' || u == u'+') {
                // A sign ends the number before it unless it belongs to an exponent: "10-5" gives
                // 10 and -5, while "1e-5" stays one number.
                if (!m_number.empty() && m_number.back() != 'e' && m_number.back() != 'E')
                    emitNumber();
                m_number.push_back(char(u));
            } else if (u == u'e' || u == u'E') {
                m_number.push_back(char(u));
            } else if (u == u' ' || u == u',' || u == u'\n' || u == u'\t' || u == u'\r') {
                emitNumber();
            } else {
                emitNumber();
                // The letter stored earlier runs with the numbers gathered since, before the new
                // letter replaces it.
                execute();
                m_command = c;
                // Z takes no numbers, so it runs at once. It runs again at the next letter or the
                // end, which closes nothing twice because the first run cleared m_open.
                if (u == u'Z' || u == u'z')
                    execute();
            }
        }
        emitNumber();
        execute();
        return m_path;
    }

private:
    void emitNumber()
    {
        // C-locale reading without allocation; the whole text must be one finite number.
        if (!m_number.empty()) {
            const char* begin = m_number.data();
            const char* end = begin + m_number.size();
            // std::from_chars accepts a leading minus but not a plus.
            if (*begin == '+')
                ++begin;
            double value = 0;
            const auto [stop, error] = std::from_chars(begin, end, value);
            if (error == std::errc() && stop == end && std::isfinite(value))
                m_numbers.append(value);
        }
        m_number.clear();
    }

    void execute()
    {
        // Taking the list also empties it, so the numbers of a skipped command cannot leak into
        // the next one.
        const QList<double> n = std::exchange(m_numbers, {});
        const char16_t command = m_command.unicode();
        const bool relative = m_command.isLower();
        if (n.isEmpty() && command != u'Z' && command != u'z')
            return;
        auto at = [&n](qsizetype i) { return i < n.size() ? n[i] : 0.0; };
        // Relative points count from m_current as it stands at the call. A curve works out all its
        // points before cubicTo moves the pen, so they share one origin, and the next group counts
        // from the new end.
        auto point = [&](double x, double y) { return relative ? m_current + QPointF(x, y) : QPointF(x, y); };

        switch (QChar::toUpper(command)) {
        case u'M':
            for (qsizetype i = 0; i < n.size(); i += 2) {
                const QPointF p = point(at(i), at(i + 1));
                // Further pairs after a move are lines: "m1 1 2 2" from the origin moves to (1,
                // 1), then draws to (3, 3).
                if (i == 0)
                    moveTo(p);
                else
                    lineTo(p);
            }
            m_lastControl.reset();
            break;
        case u'L':
            for (qsizetype i = 0; i < n.size(); i += 2)
                lineTo(point(at(i), at(i + 1)));
            m_lastControl.reset();
            break;
        case u'H':
            for (const double x : n)
                lineTo(QPointF(relative ? m_current.x() + x : x, m_current.y()));
            m_lastControl.reset();
            break;
        case u'V':
            for (const double y : n)
                lineTo(QPointF(m_current.x(), relative ? m_current.y() + y : y));
            m_lastControl.reset();
            break;
        case u'C':
            for (qsizetype i = 0; i + 6 <= n.size(); i += 6) {
                const QPointF c1 = point(n[i], n[i + 1]);
                const QPointF c2 = point(n[i + 2], n[i + 3]);
                const QPointF end = point(n[i + 4], n[i + 5]);
                cubicTo(c1, c2, end);
            }
            break;
        case u'S':
            for (qsizetype i = 0; i + 4 <= n.size(); i += 4) {
                // The first control point mirrors the previous one through the current point: with
                // the pen at (10, 10) and the last control at (8, 6) it is (12, 14). Without a
                // previous one it is the pen itself.
                const QPointF c1 = m_lastControl ? 2 * m_current - *m_lastControl : m_current;
                const QPointF c2 = point(n[i], n[i + 1]);
                const QPointF end = point(n[i + 2], n[i + 3]);
                cubicTo(c1, c2, end);
            }
            break;
        case u'Q':
            for (qsizetype i = 0; i + 4 <= n.size(); i += 4) {
                const QPointF c = point(n[i], n[i + 1]);
                const QPointF end = point(n[i + 2], n[i + 3]);
                ensureStarted();
                m_path.quadTo(c, end);
                m_current = end;
                m_open = true;
            }
            m_lastControl.reset();
            break;
        case u'Z':
            if (m_open)
                m_path.closeSubpath();
            m_open = false;
            // The pen goes back to the subpath's start, and a following segment begins there: in
            // "M1 1 L9 1 L9 9 Z L5 5" the last line runs from (1, 1).
            m_needsMove = true;
            m_current = m_start;
            m_lastControl.reset();
            break;
        default:
            // Arcs, smooth quadratics and unknown letters draw nothing and leave the pen where it was.
            break;
        }
    }

    void moveTo(const QPointF& p)
    {
        m_path.moveTo(p);
        m_current = m_start = p;
        m_open = false;
        m_needsMove = false;
    }

    // A segment after a close (or at the very start) continues from the current point.
    void ensureStarted()
    {
        if (m_needsMove) {
            m_path.moveTo(m_current);
            m_start = m_current;
            m_needsMove = false;
        }
    }

    void lineTo(const QPointF& p)
    {
        ensureStarted();
        m_path.lineTo(p);
        m_current = p;
        m_open = true;
    }

    void cubicTo(const QPointF& c1, const QPointF& c2, const QPointF& end)
    {
        ensureStarted();
        m_path.cubicTo(c1, c2, end);
        m_current = end;
        m_lastControl = c2;
        m_open = true;
    }

    QPainterPath m_path;
    QList<double> m_numbers;
    std::string m_number;
    // Numbers that come before any letter are read as an absolute move.
    QChar m_command = u'M';
    QPointF m_current;
    QPointF m_start;
    std::optional<QPointF> m_lastControl;
    bool m_needsMove = true; // at the start and after a close, the next segment opens a subpath
    bool m_open = false; // a segment was drawn since the last move or close
};

} // namespace

QPainterPath parse(QStringView data)
{
    return Reader().read(data);
}

} // namespace pennafor::SVGPath
