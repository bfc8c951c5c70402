#pragma once

#include <QFont>

// The Song-style (Ming) face of the screens and of printing: AR PL UMing, which the program installs with itself,
// else 宋体. Its glyphs each carry one code point, so the text of an exported PDF reads back as the characters
// printed (faces that share glyphs between radicals and ideographs write the radicals into the PDF).
QFont SongFont(double pointSize);
