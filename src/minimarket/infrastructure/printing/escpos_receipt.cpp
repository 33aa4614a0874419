/*
 * Builds the byte stream of an ESC/POS job in memory; sending it is left to the caller. Text goes
 * through encodeCp858, which yields one byte per character and so keeps padded columns aligned,
 * while commands are appended as raw bytes around it. The order of the commands matters, since the
 * printer acts on them as they arrive.
 */
#include "minimarket/infrastructure/printing/escpos_receipt.h"

#include <array>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
// Lines fed after the text: a thermal head sits a few lines above its cutter.
constexpr char feedLines = 4;

// Code page 858, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> cp858High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Control characters and 0x7F fall through to "?", so a line's text cannot carry a printer command
// or an extra line break. A character in the table becomes 0x80 plus its index: é (0x00E9) stands
// at index 2 and gives 0x82.
char cp858Byte(char32_t character) {
    if (character >= 0x20 && character < 0x7F) {
        return static_cast<char>(character);
    }
    for (std::size_t i = 0; i < cp858High.size(); ++i) {
        if (cp858High[i] == character) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// ESC p 0 t1 t2: a pulse on pin 2, 50 ms on and 500 ms off.
void appendDrawerKick(QByteArray& job) {
    // The printer counts both times in units of 2 ms: 25 gives 50 ms and 250 gives 500 ms. The
    // cast is needed because 250 does not fit a signed char.
    job.append(ESC).append('p').append(char{0}).append(char{25}).append(static_cast<char>(250));
}

} // namespace

QByteArray encodeCp858(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Composing first turns an "e" followed by a combining accent into the single é of the table.
    // Going through UCS-4 makes a surrogate pair one character, hence one "?" and not two.
    for (const char32_t character : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        bytes.append(cp858Byte(character));
    }
    return bytes;
}

QByteArray escPosReceipt(const QStringList& lines, const EscPosOptions& options) {
    QByteArray job;
    job.reserve(64 + lines.size() * 49);
    // The reset comes first because it also undoes an earlier choice of code page.
    job.append(ESC).append('@');
    job.append(ESC).append('t').append(static_cast<char>(options.codePage));
    for (const QString& line : lines) {
        job.append(encodeCp858(line)).append('\n');
    }
    job.append(ESC).append('d').append(feedLines);
    if (options.cut) {
        // GS V 66 0: a partial cut where the paper stands.
        job.append(GS).append('V').append(char{66}).append(char{0});
    }
    if (options.drawerKick) {
        appendDrawerKick(job);
    }
    return job;
}

QByteArray escPosDrawerKick() {
    QByteArray job;
    job.append(ESC).append('@');
    appendDrawerKick(job);
    return job;
}
