/*
 * Builds a random UUID from two 64-bit draws, with the version and variant bits set over the
 * random ones.
 */
#include "power/findings.h"

#include <QRandomGenerator>

namespace zr::power {

QUuid freshId() {
    QRandomGenerator* random = QRandomGenerator::global();
    const quint64 high = random->generate64();
    const quint64 low = random->generate64();
    const auto byte = [&](int i) { return uchar(low >> (8 * i)); };
    // For example, 0xABCD becomes 0x4BCD in the third group.
    return QUuid(uint(high >> 32), ushort(high >> 16),
                 ushort((high & 0x0FFF) | 0x4000), // version 4
                 uchar((byte(7) & 0x3F) | 0x80),   // variant 10
                 byte(6), byte(5), byte(4), byte(3), byte(2), byte(1), byte(0));
}

} // namespace zr::power
