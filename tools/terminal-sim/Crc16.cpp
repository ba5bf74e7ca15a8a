/*
 * Computes a 16-bit CRC of the buffer: polynomial 0x1021, starting at 0, most significant bit
 * first, with no final XOR.
 */
#include "Crc16.h"

namespace termsim {

std::uint16_t crc16(const std::uint8_t *data, std::size_t size)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte goes into the high half of the CRC, and the eight shifts below divide it out.
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    // An empty buffer returns 0.
    return crc;
}

} // namespace termsim
