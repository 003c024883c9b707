#include "ByteCountFormat.h"

#include <array>
#include <cmath>

namespace {

struct Unit {
    const char* name;
    int decimals;
};

// Decimal (powers of 1000) units, as file sizes are shown on disk.
constexpr std::array<Unit, 6> units { { { "KB", 0 }, { "MB", 1 }, { "GB", 2 }, { "TB", 2 }, { "PB", 2 },
    { "EB", 2 } } };

QString formatMagnitude(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString formatByteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // Work in unsigned space so the most negative count has a magnitude too.
    const quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    if (magnitude == 1)
        return sign + QStringLiteral("1 byte");
    if (magnitude < 1000)
        return sign + QStringLiteral("%1 bytes").arg(magnitude);

    double value = double(magnitude) / 1000.0;
    for (std::size_t index = 0; index < units.size(); ++index) {
        const Unit& unit = units[index];
        const double scale = std::pow(10.0, unit.decimals);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes rounds to 1000 KB: show it in the next unit up instead.
        if (rounded < 1000.0 || index + 1 == units.size())
            return sign + formatMagnitude(rounded, unit.decimals) + QLatin1Char(' ') + QLatin1String(unit.name);
        value /= 1000.0;
    }
    Q_UNREACHABLE();
}
